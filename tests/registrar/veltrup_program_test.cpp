// The Linux program as a user runs it: next to its Kaltor.ini, on a registry
// folder given by CADHOST_REGISTRY in which a host installation is recorded.

#include <gtest/gtest.h>
#include "cadhost/registry/registry.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/temp_folder.h"

namespace veltrup {
namespace {

using testing_support::TempFolder;

// The same path is used for the host's record in the machine hive and, with Applications below it,
// for the registration in the user hive.
const std::string kInstallation = "Software\\Autodesk\\AutoCAD\\R23.1\\ACAD-5101:407";
const std::string kRegistration = kInstallation + "\\Applications\\CHVTRinnwerk";

// A file that cannot be opened gives an empty string, the same as an empty file. Binary mode keeps
// line ends as they are, which the byte comparisons of hive files need.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// The folder of each test holds app/ with the program and its Kaltor.ini, registry/ with the hive
// files, and the input and output of the last run. The fixture itself writes to the machine hive
// alone, so a user hive found later comes from the program or from the test's own body.
class VeltrupProgramTest : public ::testing::Test {
protected:
    VeltrupProgramTest() {
        std::filesystem::create_directories(app());
        // Copied rather than run in place, because the program looks for Kaltor.ini beside itself
        // and the LOADER path it writes points into its own folder.
        std::filesystem::copy_file(VELTRUP_PROGRAM, app() / "Veltrup");
        std::filesystem::copy_file(std::filesystem::path(TIEFMARK_SOURCE_DIR) / "examples" / "Kaltor.ini",
                                   app() / "Kaltor.ini");
        // As the host's installation records itself.
        cad::Registry registry(folder.path() / "registry");
        cad::RegistryKey key = registry.createKey(cad::Hive::LocalMachine, kInstallation);
        // EXPECT rather than ASSERT, since the ASSERT macros contain a return that a constructor
        // does not allow.
        EXPECT_TRUE(key) << registry.message();
        // Together these two values make the dialog's list entry "AutoCAD 2020 - Deutsch", which a
        // test below selects by that text.
        key.writeString("ProductName", "AutoCAD 2020");
        key.writeString("Language", "Deutsch");
    }

    std::filesystem::path app() const { return folder.path() / "app"; }

    // Runs the program with `argument` and the dialog actions on its input;
    // returns its exit code, its output in `output`.
    int Run(const std::string& argument, const std::string& actions = "") {
        folder.write("actions.txt", actions);
        // The relative names resolve in the test's folder because of the leading cd. The variables
        // apply to this one command and leave the test process's environment alone. The argument
        // reaches the shell unquoted, so "" passes none and "--version D" passes two.
        const std::string command = "cd '" + folder.path().string() + "' && CADHOST_REGISTRY=registry " +
                                    "VELTRUP_DIALOG=headless ./app/Veltrup " + argument +
                                    " < actions.txt > output.txt 2>&1";
        const int status = std::system(command.c_str());
        output = ReadFile(folder.path() / "output.txt");
        // system returns a wait status, not an exit code. -1 lies outside the exit codes 0 to 255
        // and so cannot be mistaken for one.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Opens the registry anew on each call, so it sees what the last run left on disk. A missing
    // key and a missing value both give nullopt.
    std::optional<std::string> Text(const std::string& path, const char* name) const {
        const cad::RegistryKey key = cad::Registry(folder.path() / "registry").openKey(cad::Hive::CurrentUser, path);
        return key ? key.readString(name) : std::nullopt;
    }

    std::optional<std::uint32_t> Dword(const std::string& path, const char* name) const {
        const cad::RegistryKey key = cad::Registry(folder.path() / "registry").openKey(cad::Hive::CurrentUser, path);
        return key ? key.readDword(name) : std::nullopt;
    }

    // Looks for the file itself, as a failed key lookup would not tell an absent hive from one
    // that lacks the key.
    bool UserHiveExists() const {
        return std::filesystem::exists(folder.path() / "registry" / "HKEY_CURRENT_USER.reg");
    }

    TempFolder folder;
    std::string output;
};

TEST_F(VeltrupProgramTest, DirectModeWritesTheDemandLoadKey) {
    const std::string machine = ReadFile(folder.path() / "registry" / "HKEY_LOCAL_MACHINE.reg");
    EXPECT_EQ(Run("D"), 0);
    EXPECT_EQ(output, "");
    EXPECT_EQ(Text(kRegistration, "DESCRIPTION"), "Tiefmark5.0-Wasserbauprofile");
    EXPECT_EQ(Dword(kRegistration, "LOADCTRLS"), 2u);
    // No test puts this module into app, so the path is registered without the file being there.
    EXPECT_EQ(Text(kRegistration, "LOADER"), (app() / "CHVTRinnwerk.arx").string());
    EXPECT_EQ(ReadFile(folder.path() / "registry" / "HKEY_LOCAL_MACHINE.reg"), machine);

    const std::string user = ReadFile(folder.path() / "registry" / "HKEY_CURRENT_USER.reg");
    EXPECT_EQ(Run("d"), 0);
    EXPECT_EQ(ReadFile(folder.path() / "registry" / "HKEY_CURRENT_USER.reg"), user);
}

TEST_F(VeltrupProgramTest, NormalModeWritesWhatTheUserChose) {
    EXPECT_EQ(Run("", "dump\nclick 1\n"), 0);
    EXPECT_NE(output.find("dialog 101 \"Lumar Kaltor 5 .0\""), std::string::npos) << output;
    EXPECT_NE(output.find("list-box \"\" enabled visible items=1 selected=none"), std::string::npos) << output;
    EXPECT_FALSE(Text(kRegistration, "LOADER"));

    // A choice in the list comes before button 1, which confirms; without the choice, as in the
    // run above, the same button registers nothing.
    EXPECT_EQ(Run("N", "select 1000 \"AutoCAD 2020 - Deutsch\"\nclick 1\n"), 0);
    EXPECT_TRUE(Text(kRegistration, "LOADER"));
    // Registered now, so preselected next time.
    EXPECT_EQ(Run("N", "dump\ncancel\n"), 0);
    // This run selects nothing itself and is cancelled, so the mark on entry 0 can only come from
    // the registry.
    EXPECT_NE(output.find("items=1 selected=#0"), std::string::npos) << output;
}

TEST_F(VeltrupProgramTest, CancelAndOtherArgumentsWriteNothing) {
    EXPECT_EQ(Run("R", "click 2\n"), 0);
    EXPECT_EQ(Run("/R"), 0);
    EXPECT_EQ(Run("X"), 0);
    // Each run replaces output, so this is about "X" alone; the hive check below covers all three
    // runs.
    EXPECT_EQ(output, "");
    EXPECT_FALSE(UserHiveExists());
}

TEST_F(VeltrupProgramTest, VersionIsPrintedAndRegistersNothing) {
    EXPECT_EQ(Run("--version"), 0);
    EXPECT_EQ(output, "Veltrup 5.0.0\n");
    // Anything else starting with a dash is no mode: silent, nothing written.
    for (const char* argument : {"--versions", "-version", "--version D"}) {
        // The last entry arrives as two arguments, and the D after --version must not start direct
        // mode.
        EXPECT_EQ(Run(argument), 0) << argument;
        EXPECT_EQ(output, "") << argument;
    }
    EXPECT_FALSE(UserHiveExists());
}

TEST_F(VeltrupProgramTest, LeavesAnUnreadableHiveAsItWas) {
    // The key line lacks its closing bracket, so the hive cannot be parsed.
    const std::string broken = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\n";
    folder.write("registry/HKEY_CURRENT_USER.reg", broken);
    EXPECT_EQ(Run("D"), 0);
    EXPECT_EQ(ReadFile(folder.path() / "registry" / "HKEY_CURRENT_USER.reg"), broken);

    folder.write("registry/HKEY_LOCAL_MACHINE.reg", broken);
    // The user hive has to be gone first, or the check below could not show that this run wrote
    // none.
    std::filesystem::remove(folder.path() / "registry" / "HKEY_CURRENT_USER.reg");
    EXPECT_EQ(Run("D"), 0);
    EXPECT_FALSE(UserHiveExists());
}

TEST_F(VeltrupProgramTest, EndsSilentlyWithoutItsFile) {
    std::filesystem::remove(app() / "Kaltor.ini");
    EXPECT_EQ(Run("D"), 0);
    EXPECT_EQ(output, "");
    EXPECT_FALSE(UserHiveExists());
}

}  // namespace
}  // namespace veltrup

#if defined(CADHOST_PROGRAM) && defined(TEST_MODULE)
namespace veltrup {
namespace {

// The whole way: the host records its installation, Veltrup registers a
// module lying next to it, and the host started afresh loads that module.
TEST(VeltrupHostChainTest, HostStartedAfterRegistrationLoadsTheModule) {
    TempFolder folder;
    const std::filesystem::path app = folder.path() / "app";
    std::filesystem::create_directories(app);
    std::filesystem::copy_file(VELTRUP_PROGRAM, app / "Veltrup");
    std::filesystem::copy_file(TEST_MODULE, app / "TestModule.arx");
    // InstallPath is empty and the module's name has no extension, while the file beside the
    // program is TestModule.arx.
    folder.write("app/Kaltor.ini",
                 "[Kaltor]\r\n[AUTOCAD]\r\nVersions=R23.1\r\n[BRICSCAD]\r\n[REGARX]\r\n"
                 "ARXFileName=TestModule\r\nDescription=Testmodul\r\nLoadCtrls=2\r\nInstallPath=\r\n");
    folder.write("script.scr", "TESTHELLO\nWelt\n");
    const std::string inFolder = "cd '" + folder.path().string() + "' && ";
    const std::string host = std::string("'") + CADHOST_PROGRAM + "' --headless --registry registry";

    // The first start records the installation that Veltrup needs to find, and shows that the
    // module does not load before it is registered. With /dev/null as input the host meets the end
    // of its input at once.
    ASSERT_EQ(std::system((inFolder + host + " < /dev/null > first.txt 2>&1").c_str()), 0);
    EXPECT_EQ(ReadFile(folder.path() / "first.txt").find("Testmodul geladen"), std::string::npos);

    ASSERT_EQ(std::system((inFolder + "CADHOST_REGISTRY=registry ./app/Veltrup D").c_str()), 0);

    ASSERT_EQ(std::system((inFolder + host + " --script script.scr > second.txt 2>&1").c_str()), 0);
    const std::string output = ReadFile(folder.path() / "second.txt");
    EXPECT_NE(output.find("** Testmodul geladen"), std::string::npos) << output;
    // The greeting comes from the script's command with the input Welt, so the module has not just
    // been loaded but also answers.
    EXPECT_NE(output.find("Hallo Welt"), std::string::npos) << output;
}

}  // namespace
}  // namespace veltrup
#endif
