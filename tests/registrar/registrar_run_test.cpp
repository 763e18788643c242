/*
 * Runs the whole registrar against a registry in memory, a configuration file in a temporary
 * folder and a dialog replaced by a function. The fixture installs one version of each host in the
 * machine hive; a run reads the file, finds these installations, lets the mode decide about the
 * dialog and writes application keys to the user hive. The tests compare the outcome, the keys
 * written, the number of creation attempts and what the dialog was shown.
 */
#include "veltrup/registrar_run.h"

#include <gtest/gtest.h>

#include "memory_registry.h"
#include "support/temp_folder.h"

namespace veltrup {
namespace {

using testing::MemoryRegistry;
using testing_support::TempFolder;
constexpr auto HKLM = RegistryHive::LocalMachine;
constexpr auto HKCU = RegistryHive::CurrentUser;

TEST(ModeFromArgumentTest, OnlyTheFirstCharacterCountsInEitherCase) {
    // An empty argument counts as normal mode. Leading dashes, slashes and blanks are not skipped,
    // so "-D" is not direct mode, and a first byte outside ASCII is also just another character.
    const std::pair<const char*, RunMode> cases[] = {
        {"", RunMode::Normal},     {"N", RunMode::Normal}, {"never", RunMode::Normal}, {"R", RunMode::Reselect},
        {"rD", RunMode::Reselect}, {"D", RunMode::Direct}, {"d", RunMode::Direct},     {"/R", RunMode::Other},
        {"-D", RunMode::Other},    {" D", RunMode::Other}, {"X", RunMode::Other},      {"\xC3\xA4", RunMode::Other},
    };
    for (const auto& [argument, mode] : cases) EXPECT_EQ(ModeFromArgument(argument), mode) << argument;
}

// The same path serves twice: under HKLM it describes the installation, under HKCU it is the
// parent of the application keys.
const std::string kAcad = "Software\\Autodesk\\AutoCAD\\R23.1\\ACAD-5101:407";
const std::string kBrics = "Software\\Bricsys\\Bricscad\\V20\\de_DE";

// The installed 20.1.08 meets the minimum of 1.0 given here for V20, while the 1.9 used in a later
// case is too high for it.
constexpr std::string_view kTwoApplications =
    "[Kaltor]\n[AUTOCAD]\nVersions=R23.1\n[BRICSCAD]\nVersions=V20*1.0\n[REGARX]\n"
    "ARXFileName=CHVTRinnwerk\nDescription=Tiefmark Profile\nLoadCtrls=2\nInstallPath=\n"
    "[REGDBX]\nARXFileName=CHVTObjects\nDescription=Objekte\nLoadCtrls=2\nInstallPath=\n";

// The members are public because the arrange functions further down reach them through a
// RegistrarRunTest reference, which protected access would not allow from a derived test class.
class RegistrarRunTest : public ::testing::Test {
public:
    RegistrarRunTest() { Reset(); }

    // Assigning a new registry also clears createCalls and the failing keys. The dialog's members,
    // dialogRuns among them, are left as they are.
    void Reset() {
        registry = MemoryRegistry{};
        registry.SetValue(HKLM, kAcad, "ProductName", std::string("AutoCAD 2020"));
        registry.SetValue(HKLM, kAcad, "Language", std::string("Deutsch"));
        registry.SetValue(HKLM, kBrics, "FullVersion", std::string("20.1.08"));
        folder.write("Kaltor.ini", kTwoApplications);
    }

    // The dialog: notes what it was shown, then answers with `answer` after
    // setting the list's selection to `choose` (when given).
    RunOutcome Run(std::string_view argument) {
        PlatformDialogRunner dialog = [this](RegistrarState& state) {
            ++dialogRuns;
            shown.clear();
            for (const HostInstallation& installation : state.installations) {
                shown.emplace_back(installation.displayName, installation.selected);
            }
            // Without a choice the preselected flags stand, so OK then confirms exactly what was
            // shown.
            if (answer == DialogResult::Ok && choose) StoreListSelection(state, *choose);
            return answer;
        };
        // The program itself need not exist; its path only has to lie in the folder that holds the
        // configuration file.
        return RunRegistrar(argument, (folder.path() / "Veltrup").string(), registry, dialog);
    }

    // Looks for the key alone. Tests that add such a key beforehand must check a value such as
    // LOADER to know whether it was written.
    bool Registered(const std::string& installation, const std::string& module) const {
        return registry.HasKey(HKCU, installation + "\\Applications\\" + module);
    }

    TempFolder folder;
    MemoryRegistry registry;
    DialogResult answer = DialogResult::Ok;
    std::optional<std::vector<bool>> choose;
    int dialogRuns = 0;
    std::vector<std::pair<std::string, bool>> shown;
};

TEST_F(RegistrarRunTest, DirectModeRegistersEveryInstallationWithoutDialog) {
    // A copy, because Contents returns a reference to the live hive.
    const MemoryRegistry::Hive machineBefore = registry.Contents(HKLM);
    EXPECT_EQ(Run("D"), RunOutcome::Registered);
    EXPECT_EQ(dialogRuns, 0);
    for (const auto& installation : {kAcad, kBrics}) {
        EXPECT_TRUE(Registered(installation, "CHVTRinnwerk"));
        EXPECT_TRUE(Registered(installation, "CHVTObjects"));
    }
    // The file says "Tiefmark Profile"; the blank is lost when the lines are read.
    EXPECT_EQ(*registry.Value(HKCU, kAcad + "\\Applications\\CHVTRinnwerk", "DESCRIPTION"),
              testing::RegistryValue(std::string("TiefmarkProfile")));
    EXPECT_EQ(*registry.Value(HKCU, kBrics + "\\Applications\\CHVTObjects", "LOADER"),
              testing::RegistryValue((folder.path() / "CHVTObjects.dbx").string()));
    // Nothing of the machine-wide hive changed.
    ASSERT_EQ(registry.Contents(HKLM).size(), machineBefore.size());
    for (const auto& [path, data] : machineBefore) {
        EXPECT_EQ(registry.Contents(HKLM).at(path).values, data.values) << path;
    }
}

TEST_F(RegistrarRunTest, NormalModePreselectsRegisteredAndWritesTheChosenOnes) {
    registry.AddKey(HKCU, kBrics + "\\Applications\\CHVTRinnwerk");
    // Preselection goes by the first application in the file only, so the AutoCAD installation is
    // shown unselected despite this key.
    registry.AddKey(HKCU, kAcad + "\\Applications\\CHVTObjects");  // not the first application
    choose = std::vector<bool>{true, false};
    EXPECT_EQ(Run(""), RunOutcome::Registered);
    ASSERT_EQ(dialogRuns, 1);
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, bool>>{{"AutoCAD 2020 - Deutsch", false},
                                                                {"Bricscad V20 - de_DE", true}}));
    EXPECT_TRUE(Registered(kAcad, "CHVTRinnwerk"));
    // The key was added above without values, so a missing LOADER shows that the installation left
    // out of the choice was not written.
    EXPECT_FALSE(registry.Value(HKCU, kBrics + "\\Applications\\CHVTRinnwerk", "LOADER"));
}

TEST_F(RegistrarRunTest, ReselectModeShowsEverythingSelected) {
    EXPECT_EQ(Run("r"), RunOutcome::Registered);
    // Nothing is registered beforehand, so the flags come from the mode and not from the registry.
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, bool>>{{"AutoCAD 2020 - Deutsch", true},
                                                                {"Bricscad V20 - de_DE", true}}));
    EXPECT_TRUE(Registered(kAcad, "CHVTObjects"));
    EXPECT_TRUE(Registered(kBrics, "CHVTObjects"));
}

TEST_F(RegistrarRunTest, CancelAndOtherModesWriteNothing) {
    answer = DialogResult::Cancel;
    EXPECT_EQ(Run("R"), RunOutcome::Cancelled);
    EXPECT_EQ(dialogRuns, 1);
    for (const char* argument : {"/R", "X", "-d"}) {
        EXPECT_EQ(Run(argument), RunOutcome::NothingToWrite) << argument;
    }
    // Still one, from the cancelled run: the other modes end without a dialog.
    EXPECT_EQ(dialogRuns, 1);
    EXPECT_EQ(registry.createCalls, 0);
    EXPECT_TRUE(registry.Contents(HKCU).empty());
}

TEST_F(RegistrarRunTest, EndsWithoutDialogOrWritingWhenSomethingIsMissing) {
    struct Case {
        const char* name;
        std::function<void(RegistrarRunTest&)> arrange;
        RunOutcome outcome;
    };
    // Each case spoils one thing in the state that Reset builds, in the order in which a run comes
    // to need it. The two application cases share an outcome, as no entry and an incomplete entry
    // are not told apart.
    const Case cases[] = {
        {"no configuration file", [](RegistrarRunTest& t) { std::filesystem::remove(t.folder.path() / "Kaltor.ini"); },
         RunOutcome::NoRegistrarFile},
        {"no second-host section",
         [](RegistrarRunTest& t) { t.folder.write("Kaltor.ini", "x\n[AUTOCAD]\nVersions=R23.1\n"); },
         RunOutcome::MalformedRegistrarFile},
        {"registry error while searching",
         [](RegistrarRunTest& t) { t.registry.FailKey(HKLM, "Software\\Bricsys\\Bricscad\\V20"); },
         RunOutcome::RegistryError},
        {"no installed version",
         [](RegistrarRunTest& t) {
             t.folder.write("Kaltor.ini",
                            "x\n[AUTOCAD]\nVersions=R24.0\n[BRICSCAD]\nVersions=V20*1.9\n[REGARX]\n"
                            "ARXFileName=M\nDescription=d\nLoadCtrls=2\nInstallPath=\n");
         },
         RunOutcome::NoInstallation},
        {"no application entry",
         [](RegistrarRunTest& t) {
             t.folder.write("Kaltor.ini", "x\n[AUTOCAD]\nVersions=R23.1\n[BRICSCAD]\n[REGARX]\n");
         },
         RunOutcome::NoApplication},
        {"incomplete application entry",
         [](RegistrarRunTest& t) {
             t.folder.write("Kaltor.ini",
                            "x\n[AUTOCAD]\nVersions=R23.1\n[BRICSCAD]\n[REGARX]\nARXFileName=M\n"
                            "Description=d\nInstallPath=\n");
         },
         RunOutcome::NoApplication},
    };
    for (const Case& c : cases) {
        for (const char* argument : {"", "R", "D"}) {
            // Needed before each run and not just each case, since arrange changes the file or the
            // registry and createCalls must start from zero.
            Reset();
            c.arrange(*this);
            EXPECT_EQ(Run(argument), c.outcome) << c.name << " in mode '" << argument << "'";
            EXPECT_EQ(registry.createCalls, 0) << c.name;
        }
    }
    // Reset does not touch this counter, so it covers all 18 runs, six cases in three modes.
    EXPECT_EQ(dialogRuns, 0);
}

TEST_F(RegistrarRunTest, AProgramPathWithoutFolderEndsTheRun) {
    // The path has no separator, so the program folder is empty. No dialog function is needed,
    // because the run ends before one could be called.
    EXPECT_EQ(RunRegistrar("D", "Veltrup", registry, {}), RunOutcome::NoRegistrarFile);
    EXPECT_EQ(registry.createCalls, 0);
}

TEST_F(RegistrarRunTest, KeysThatCannotBeCreatedAreReported) {
    // Only one key of one installation fails. The run goes on to the other installation and
    // reports the failure in its outcome.
    registry.FailKey(HKCU, kAcad + "\\Applications\\CHVTRinnwerk");
    EXPECT_EQ(Run("D"), RunOutcome::RegisteredWithFailures);
    EXPECT_TRUE(Registered(kBrics, "CHVTRinnwerk"));
}

}  // namespace
}  // namespace veltrup
