#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cadhost/editor/session.h"
#include "cadhost/registry/registry.h"
#include "cadhost/ui/backend.h"
#include "cadhost/ui/headless_backend.h"
#include "config/drawing_store.h"
#include "shell/rinnwerk_app.h"
#include "support/dxf_groups.h"

namespace {

namespace fs = std::filesystem;

const char* const kPluginLayers[] = {"CHVT_Profillinien",
                                     "CHVT_Vergleichsebene",
                                     "CHVT_Beschriftungsband",
                                     "CHVT_H\xC3\xB6henleiter",
                                     "CHVT_Hilfslinien_vert",
                                     "CHVT_Hilfslinien_horiz",
                                     "CHVT_\xC3\x9C"
                                     "berschrift",
                                     "CHVT_Nulllinie"};

// One host session with the plug-in loaded, on a registry and an
// installation of the test's own.
class ProfileCommand : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::path(testing::TempDir()) / ("command_" + std::to_string(::getpid()));
        fs::remove_all(root);
        install = root / "installation";
        fs::create_directories(root);
        fs::copy(fs::path(TIEFMARK_SOURCE_DIR) / "examples" / "installation", install, fs::copy_options::recursive);
        profile = (fs::path(TIEFMARK_SOURCE_DIR) / "examples" / "profiles" / "Lauter_km_12+450.txt").string();

        cad::Registry registry(root / "registry");
        cad::RegistryKey key = registry.createKey(cad::Hive::LocalMachine, chvt::kInstallKeyPath);
        ASSERT_TRUE(key) << registry.message();
        ASSERT_TRUE(key.writeString(chvt::kInstallPathValue, install.string()));

        auto input = std::make_unique<cad::LineQueueInput>("test-script");
        script = input.get();
        cad::SessionOptions options;
        options.registryFolder = root / "registry";
        options.input = std::move(input);
        options.stopAtFirstFailure = stopsAtFirstFailure();
        session = std::make_unique<cad::Session>(std::move(options));
        cad::RefusalFunction refused;
        if (stopsAtFirstFailure())
            refused = [this](std::string_view message) { session->failCommand(std::string(message)); };
        cad::SetCurrentDialogBackend(std::make_shared<cad::HeadlessBackend>(
            [this] { return session->input().nextLine(); }, [this](std::string_view text) { session->print(text); },
            [this] { return session->input().location(); }, refused));
        std::string message;
        ASSERT_EQ(session->modules().load(TIEFMARK_MODULE_PATH, message), cad::LoadStatus::Ok) << message;
    }

    void TearDown() override {
        session.reset();
        cad::SetCurrentDialogBackend(std::make_shared<cad::HeadlessBackend>([] { return std::optional<std::string>(); },
                                                                            [](std::string_view) {}));
        fs::remove_all(root);
    }

    // A user typing (the default), or a script that ends at its first failing
    // step, as cadhost and tiefmark run them.
    virtual bool stopsAtFirstFailure() const { return false; }

    // One run of the command with the given answers after the file choice.
    void run(const std::vector<std::string>& answers) {
        script->append("CHVTTIEFMARK");
        for (const std::string& answer : answers) script->append(answer);
        session->run();
    }
    std::vector<std::string> confirmAt(const std::string& point, std::vector<std::string> actions = {}) {
        std::vector<std::string> answers{"\"" + profile + "\""};
        answers.insert(answers.end(), actions.begin(), actions.end());
        answers.push_back("click 1");
        answers.push_back(point);
        return answers;
    }

    cad::Database& drawing() { return session->drawing(); }
    bool hasRecord(const char* name) {
        auto* applications = drawing().namedObjectsDictionary().getAt<cad::Dictionary>(chvt::kApplicationsDictionary);
        return applications && applications->getAt<cad::Xrecord>(name);
    }
    std::size_t entityCount() { return drawing().modelSpace().entityIds().size(); }

    fs::path root, install;
    std::string profile;
    cad::LineQueueInput* script = nullptr;
    std::unique_ptr<cad::Session> session;
};

TEST_F(ProfileCommand, CancelledFileChoiceStillLeavesLayersStylesAndDefinitions) {
    run({"*Cancel*"});
    for (const char* layer : kPluginLayers) EXPECT_TRUE(drawing().layers().has(layer)) << layer;
    EXPECT_TRUE(drawing().textStyles().has("CHVT_Bandwerte"));
    EXPECT_TRUE(drawing().textStyles().has("CHVT_Linienbeschriftung"));
    EXPECT_FALSE(drawing().textStyles().has("CHVT_Reserve"));
    EXPECT_TRUE(hasRecord(chvt::kDefinitionsRecord));
    EXPECT_FALSE(hasRecord(chvt::kSettingsRecord));
    EXPECT_EQ(entityCount(), 0u);
}

TEST_F(ProfileCommand, MissingSettingsFileEndsBeforeTheDrawingIsTouched) {
    fs::remove(install / "System" / "CHVTSettings.ini");
    run({"\"" + profile + "\""});
    for (const char* layer : kPluginLayers) EXPECT_FALSE(drawing().layers().has(layer)) << layer;
    EXPECT_FALSE(hasRecord(chvt::kDefinitionsRecord));
}

// Where each failing step ends the run: what is in the drawing by then, and
// whether the dialog came up (its dump shows the title field).
struct StepFailureCase {
    const char* what;
    const char* removedFile;  // of the installation's System folder, or null
    const char* profileText;  // written as the chosen profile file, or null for none
    bool layersAndDefinitions;
    bool dialogShown;
    const char* failedFile;  // the file the failure the command reports to the host names, or null for none
    bool failurePrinted;     // the command line shows it (only the profile check's message)
};

void PrintTo(const StepFailureCase& c, std::ostream* out) { *out << c.what; }

class FailingStep : public ProfileCommand, public ::testing::WithParamInterface<StepFailureCase> {};

TEST_P(FailingStep, EndsTheRunWhereItStands) {
    const StepFailureCase& c = GetParam();
    if (c.removedFile) fs::remove(install / "System" / c.removedFile);
    const fs::path chosen = root / "gewaehlt.txt";
    if (c.profileText) std::ofstream(chosen, std::ios::binary) << c.profileText;
    run({'"' + chosen.string() + '"', "dump", "cancel"});

    for (const char* layer : kPluginLayers) EXPECT_EQ(drawing().layers().has(layer), c.layersAndDefinitions) << layer;
    EXPECT_EQ(hasRecord(chvt::kDefinitionsRecord), c.layersAndDefinitions);
    EXPECT_FALSE(hasRecord(chvt::kSettingsRecord));
    EXPECT_EQ(session->commandLine().text().find("control 209 edit") != std::string::npos, c.dialogShown);
    EXPECT_EQ(entityCount(), 0u);
    // A reader's failure ends the run without a word, but the host learns of it.
    if (c.failedFile) {
        ASSERT_TRUE(session->failure().has_value());
        EXPECT_NE(session->failure()->reason.find(c.failedFile), std::string::npos) << session->failure()->reason;
        EXPECT_EQ(session->commandLine().text().find(session->failure()->reason) != std::string::npos,
                  c.failurePrinted);
    } else {
        EXPECT_FALSE(session->failure().has_value()) << session->failure()->reason;
    }
}

INSTANTIATE_TEST_SUITE_P(
    ProfileCommand, FailingStep,
    ::testing::Values(
        StepFailureCase{"SettingsMissing", "CHVTSettings.ini", "", false, false, "CHVTSettings.ini", false},
        StepFailureCase{"ElementDefinitionsMissing", "CHVTProfiles.ini", "", false, false, "CHVTProfiles.ini", false},
        StepFailureCase{"LineDefinitionsMissing", "CHVTLinedef.ini", "", true, false, "CHVTLinedef.ini", false},
        StepFailureCase{"ProfileNotOpenable", nullptr, nullptr, true, false, "gewaehlt.txt", false},
        // A file that reads but is plainly wrong ends the run there too, and says so.
        StepFailureCase{"ProfileOfAnotherLayout", nullptr, "Station;Hoehe\n12.5;47.1\n\n", true, false, "gewaehlt.txt",
                        true},
        // Anything else the reader takes opens the dialog.
        StepFailureCase{"ProfileOfOddFields", nullptr, "k,A\t#12,5\t47.1 m\t9\n", true, true, nullptr, false}),
    [](const ::testing::TestParamInfo<StepFailureCase>& info) { return std::string(info.param.what); });

TEST_F(ProfileCommand, PlainlyWrongProfileIsNamedWithLineAndReason) {
    const fs::path chosen = root / "ohne_leerzeichen.txt";
    std::ofstream(chosen, std::ios::binary) << "12+450,GOK\t 0.00\t248.37\r\n12+450,GOK\t12.50\t248.30\r\n"
                                               "12+450,GOK\t14.00\t248.10\r\n";
    run({'"' + chosen.string() + '"', "dump", "cancel"});
    const std::string text = session->commandLine().text();
    EXPECT_NE(text.find("\nFehler in der Profildatei \"" + chosen.string() +
                        "\", Zeile 2: nach dem Tabulator steht \"1\" statt eines Leerzeichens, die Station "
                        "\"12.50\" w\xC3\xBCrde als \"2.50\" gelesen. (1 weiterer Fehler)"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("control 209 edit"), std::string::npos) << text;
    EXPECT_EQ(entityCount(), 0u);
}

TEST_F(ProfileCommand, ConfirmedRunPlacesExplodedEntitiesAndRestoresTheVariables) {
    session->variables().setShort("CMDECHO", 1);
    session->variables().setShort("DIMZIN", 3);
    run(confirmAt("100,200"));

    EXPECT_GT(entityCount(), 100u);
    EXPECT_TRUE(drawing().blocks().lookup("CHVT_TEMP_PROFILE_BLOCK").isNull());
    for (cad::Entity* entity : drawing().modelSpace().entities())
        EXPECT_EQ(dynamic_cast<cad::BlockReference*>(entity), nullptr);
    EXPECT_TRUE(hasRecord(chvt::kSettingsRecord));
    EXPECT_EQ(session->variables().getShort("CMDECHO"), 1);
    EXPECT_EQ(session->variables().getShort("DIMZIN"), 3);
    // The explode ran without echoing its prompts.
    EXPECT_EQ(session->commandLine().text().find("Objekte w"), std::string::npos);
}

// The whole run (layers, styles, linetypes, the stored records, the
// temporary block and the exploded profile) is one step of the undo journal:
// undone, the site plan is written group for group as it was read; redone,
// as it was drawn; and the drawing counts as unchanged again.
TEST_F(ProfileCommand, UndoTakesTheWholeRunBackAndRedoDrawsItAgain) {
    ASSERT_TRUE(session->openDrawing(fs::path(TIEFMARK_SOURCE_DIR) / "examples" / "drawings" / "Lageplan_Lauter.dxf"));
    const std::string before = drawing().writeDxfText();
    const std::size_t entitiesBefore = entityCount();
    run(confirmAt("100,200"));
    const std::string drawn = drawing().writeDxfText();
    ASSERT_GT(entityCount(), entitiesBefore + 100);
    ASSERT_EQ(session->variables().getShort("DBMOD"), 1);

    const std::uint64_t counted = drawing().changeCount();
    script->append("UNDO \"\"");
    session->run();
    EXPECT_TRUE(testing_support::SameDxfGroups(before, drawing().writeDxfText()));
    EXPECT_EQ(entityCount(), entitiesBefore);
    EXPECT_GT(drawing().changeCount(), counted) << "undo is a change that views and indexes see";
    EXPECT_EQ(session->variables().getShort("DBMOD"), 0) << "back as opened";
    EXPECT_NE(session->commandLine().text().find("Zurückgenommen: CHVTTIEFMARK"), std::string::npos);

    script->append("REDO");
    session->run();
    EXPECT_TRUE(testing_support::SameDxfGroups(drawn, drawing().writeDxfText()));
    EXPECT_EQ(session->variables().getShort("DBMOD"), 1);

    // A second run after undo draws exactly what the first one drew.
    script->append("U");
    session->run();
    run(confirmAt("100,200"));
    EXPECT_TRUE(testing_support::SameDxfGroups(drawn, drawing().writeDxfText()));
}

TEST_F(ProfileCommand, SettingsAreStoredOnlyAfterConfirmingAndComeBackNextRun) {
    run(confirmAt("0,0", {"select 203 \"1:200\"", "type 209 \"Querprofil Nord\""}));
    // A cancelled dialog stores nothing: its edits are gone at the next run.
    run({"\"" + profile + "\"", "select 203 \"1:500\"", "type 209 \"verworfen\"", "cancel"});
    session->commandLine().clear();
    run({"\"" + profile + "\"", "dump", "cancel"});

    const std::string dump = session->commandLine().text();
    EXPECT_NE(dump.find("control 209 edit \"Querprofil Nord\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("control 220 static \"\xC3\x9C"
                        "berh\xC3\xB6hung: 4.00\""),
              std::string::npos)
        << dump;
}

TEST_F(ProfileCommand, RenamedLayerIsFollowedAndAPurgedOneMadeAgain) {
    run(confirmAt("0,0"));
    auto* band = drawing().get<cad::LayerRecord>(drawing().layers().lookup("CHVT_Beschriftungsband"));
    ASSERT_NE(band, nullptr);
    band->setName("Band_umbenannt");
    const cad::ObjectId bandId = band->id();
    auto* zeroLine = drawing().get<cad::LayerRecord>(drawing().layers().lookup("CHVT_Vergleichsebene"));
    ASSERT_NE(zeroLine, nullptr);
    // Purge: the layer goes, with what lay on it.
    for (cad::Entity* entity : drawing().modelSpace().entities())
        if (entity->layerId() == zeroLine->id()) entity->erase();
    zeroLine->erase();

    const std::size_t before = entityCount();
    run(confirmAt("0,-100"));
    EXPECT_FALSE(drawing().layers().has("CHVT_Beschriftungsband"));
    std::size_t onRenamed = 0;
    for (cad::Entity* entity : drawing().modelSpace().entities()) onRenamed += entity->layerId() == bandId;
    EXPECT_GT(onRenamed, 0u);
    EXPECT_GT(entityCount(), before);

    const cad::ObjectId madeAgain = drawing().layers().lookup("CHVT_Vergleichsebene");
    ASSERT_FALSE(madeAgain.isNull());
    chvt::ElementDefinitions stored;
    ASSERT_TRUE(chvt::ReadDefinitionsFromDrawing(drawing(), stored));
    EXPECT_EQ(stored.layers[1].layerId, madeAgain);
    EXPECT_EQ(stored.layers[2].name, "Band_umbenannt");
}

// The command as a step of a script that ends at its first failure, as
// cadhost and tiefmark run it.
class ProfileCommandInAScript : public ProfileCommand {
protected:
    bool stopsAtFirstFailure() const override { return true; }
};

TEST_F(ProfileCommandInAScript, ChoiceTheDialogDoesNotOfferEndsTheScriptWithWhatItOffers) {
    run(confirmAt("0,0", {"select 203 \"1:300\""}));
    ASSERT_TRUE(session->failure().has_value());
    const std::string expected =
        "Dialog 201, test-script:3: Steuerelement 203 hat keinen Eintrag \"1:300\"; angeboten: \"1:1\", \"1:2\", "
        "\"1:5\", \"1:10\", \"1:20\", \"1:25\", \"1:50\", \"1:75\", \"1:100\", \"1:150\", \"1:200\", \"1:250\", "
        "\"1:500\", \"1:750\", \"1:1000\", \"1:1500\", \"1:2000\", \"1:2500\", \"1:5000\", \"1:10000\"";
    EXPECT_EQ(session->failure()->reason, expected);
    EXPECT_NE(session->commandLine().text().find("\n" + session->failure()->reason), std::string::npos);
    EXPECT_EQ(entityCount(), 0u) << "nothing drawn at the scale the dialog had";
    EXPECT_FALSE(hasRecord(chvt::kSettingsRecord));
    EXPECT_TRUE(script->atEnd()) << "the rest of the script is not read";
}

TEST_F(ProfileCommandInAScript, MissingProfileFileEndsTheScriptNamingIt) {
    const std::string missing = (root / "fehlt.txt").string();
    script->append("CHVTTIEFMARK");
    script->append('"' + missing + '"');
    script->append("NEW");
    EXPECT_FALSE(session->run());
    ASSERT_TRUE(session->failure().has_value());
    EXPECT_TRUE(session->failure()->reason.starts_with(missing + ": ")) << session->failure()->reason;
    EXPECT_EQ(session->failure()->location, "test-script:2");
    EXPECT_EQ(session->commandLine().text().find("Befehl: NEW"), std::string::npos);
}

// Every reader's reason reaches the host in German, the host's language: a
// script running the command on a broken installation or profile file ends
// with "FILE:LINE: reason" (the profile check's with its message).
struct GermanReasonCase {
    const char* what;
    const char* systemFile;  // of the installation, changed or removed; null for none
    const char* from;        // the bytes replaced in it, null to remove the file
    const char* to;
    const char* profileText;  // the chosen profile file; null: it is a folder
    const char* reason;       // after "FILE:" or "FILE: "
    bool checked = false;     // the profile check's: its message names the file
};

void PrintTo(const GermanReasonCase& c, std::ostream* out) { *out << c.what; }

class GermanReason : public ProfileCommandInAScript, public ::testing::WithParamInterface<GermanReasonCase> {};

TEST_P(GermanReason, EndsTheScriptWithTheReasonInGerman) {
    const GermanReasonCase& c = GetParam();
    std::string place;
    if (c.systemFile) {
        const fs::path file = install / "System" / c.systemFile;
        place = file.string();
        if (c.from) {
            std::ifstream in(file, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            in.close();
            ASSERT_NE(bytes.find(c.from), std::string::npos) << c.from;
            bytes.replace(bytes.find(c.from), std::string_view(c.from).size(), c.to);
            std::ofstream(file, std::ios::binary) << bytes;
        } else {
            fs::remove(file);
        }
    }
    const fs::path chosen = root / "gewaehlt.txt";
    if (c.profileText) {
        std::ofstream(chosen, std::ios::binary) << c.profileText;
    } else {
        fs::create_directory(chosen);
    }
    if (!c.systemFile) place = chosen.string();
    run({'"' + chosen.string() + '"', "dump", "cancel"});
    ASSERT_TRUE(session->failure().has_value());
    const std::string expected = c.checked ? "Fehler in der Profildatei \"" + place + '"' + c.reason : place + c.reason;
    EXPECT_EQ(session->failure()->reason, expected);
}

INSTANTIATE_TEST_SUITE_P(
    ProfileCommand, GermanReason,
    ::testing::Values(
        GermanReasonCase{"SettingsWithoutScaleMarker", "CHVTSettings.ini", "*Maszst", "*Massst", "",
                         ":19: Eintrag 35 ist \"*Massst\xC3\xA4"
                         "be*\", wo \"*Maszst\xC3\xA4"
                         "be*\" stehen muss"},
        GermanReasonCase{"SettingsWithLengthScaleZero", "CHVTSettings.ini", "stab            100", "stab            0",
                         "",
                         ":2: der Nenner des L\xC3\xA4ngenma\xC3\x9F"
                         "stabs 0 ist nicht gr\xC3\xB6\xC3\x9F"
                         "er als 0"},
        GermanReasonCase{"ElementDefinitionsWithAnItemTooMany", "CHVTProfiles.ini", "EOF", "EOF X", "",
                         ":62: die Datei enth\xC3\xA4lt 191 Eintr\xC3\xA4ge, genau 190 sind n\xC3\xB6tig"},
        GermanReasonCase{"LineDefinitionsMissing", "CHVTLinedef.ini", nullptr, nullptr, "",
                         ": die Datei existiert nicht"},
        GermanReasonCase{"ProfileIsAFolder", nullptr, nullptr, nullptr, nullptr, ": das ist ein Ordner, keine Datei"},
        GermanReasonCase{"ProfileStationNotANumber", nullptr, nullptr, nullptr, "12+450,GOK\t x\t248.0\n",
                         ", Zeile 1: die Station \"x\" ist keine Zahl.", true}),
    [](const ::testing::TestParamInfo<GermanReasonCase>& info) { return std::string(info.param.what); });

}  // namespace
