/*
 * Runs sessions against real shared libraries and a registry kept in a temporary folder, and
 * judges the outcome by the command line's German text, the list of loaded modules and the command
 * table. Registry keys, menu files and set-up scripts are written before the session that reads
 * them is created. Some tests hand a script to MakeSession and work it off with run(); others call
 * the module manager, command() or the start-up functions directly. Because a process can hold
 * just one session, a test that needs several ends one before it creates the next.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "cadhost/editor/installation.h"
#include "cadhost/editor/session.h"
#include "test_support.h"

namespace {

using cadtest::Contains;
using cadtest::MakeSession;
using cadtest::TempFolder;

// The test module reads its folder from the registry and queues the loading
// of "test.cuix" in it.
void InstallTestModuleFolder(const TempFolder& folder) {
    // The tests ask for the group by the name TEST_MENU, so the name here and the one in the
    // checks have to change together.
    folder.write("test.cuix", "cadhost-menu 1\ngroup TEST_MENU\nmenu \"Test\"\nitem \"Hallo\" \"TESTHELLO\"\nend\n");
    cad::Registry registry(folder.path() / "registry");
    cad::RegistryKey key = registry.createKey(cad::Hive::LocalMachine, "Software\\Testmodule");
    // A fatal assertion leaves only this helper and not the calling test, which then goes on and
    // fails at its own checks.
    ASSERT_TRUE(key) << registry.message();
    ASSERT_TRUE(key.writeString("InstallPath", folder.path().string()));
}

TEST(Modules, LoadRunAndUnloadThroughTheHostCommands) {
    TempFolder folder;
    InstallTestModuleFolder(folder);
    // The path stands in quotes so that a blank in it does not split it into two answers. The
    // steps build on each other: load, use, try to unload from within a command, unload from
    // outside, and use again.
    auto session = MakeSession(folder, std::string("APPLOAD \"") + TEST_MODULE +
                                           "\"\nTESTHELLO Welt\nTESTUNLOADSELF\nAPPUNLOAD TestModule.arx\nTESTHELLO\n");
    EXPECT_FALSE(session->run()) << "the last TESTHELLO is unknown";
    const std::string& text = session->commandLine().text();
    EXPECT_TRUE(Contains(text, "\n** Testmodul geladen (" + folder.path().string() + ") **")) << text;
    EXPECT_TRUE(Contains(text, "\n[testmodule] Nachricht 3")) << "the drawing-load message follows initialisation";
    EXPECT_TRUE(session->isMenuGroupLoaded("TEST_MENU")) << "the queued CUILOAD ran after loading";
    // Both messages stand in one growing text, so comparing their offsets proves the order: the
    // menu file is loaded only after the module has reported itself.
    EXPECT_LT(text.find("Testmodul geladen"), text.find("\"TEST_MENU\" erfolgreich geladen"));
    EXPECT_TRUE(Contains(text, "\nHallo Welt, CMDECHO=1"));
    EXPECT_TRUE(
        Contains(text, "TestModule.arx: einer ihrer Befehle läuft; sie kann jetzt nicht entladen werden\nnoch da"))
        << "a module is not unloaded under its own running command";
    EXPECT_TRUE(Contains(text, "\n[testmodule] Nachricht 4\n** Testmodul entladen **"));
    EXPECT_TRUE(Contains(text, "\nUnbekannter Befehl \"TESTHELLO\".  Drücken Sie F1 für Hilfe."))
        << "the unloaded module's command is gone";
    // The refused attempt from within the module's own command did not spoil the later APPUNLOAD,
    // which runs once that command has returned.
    EXPECT_TRUE(session->modules().modules().empty());
}

TEST(Modules, LoadFailuresLeaveNothingLoaded) {
    TempFolder folder;
    // This file exists but holds plain text, which tells NotAModule apart from NotFound, the
    // answer for the path that was never written.
    std::filesystem::path notAModule = folder.write("Broken.arx", "not a shared library");
    auto session = MakeSession(folder);
    struct Case {
        std::string path;
        cad::LoadStatus status;
        std::string message;
    };
    // The cases fail at different stages: the file is missing, it is no library, its version does
    // not match (0x160000 against 0x170000), or its initialisation answers 3. The session is
    // shared, so something left behind by one case would show up in the next.
    const Case cases[] = {
        {OLD_TEST_MODULE, cad::LoadStatus::WrongApiVersion,
         "für eine andere Version des Programms erstellt (0x160000, dieses Programm ist 0x170000)"},
        {FAILING_TEST_MODULE, cad::LoadStatus::InitialisationFailed, "Initialisierung fehlgeschlagen (Antwort 3)"},
        {notAModule.string(), cad::LoadStatus::NotAModule, "keine Anwendung"},
        {(folder.path() / "Missing.arx").string(), cad::LoadStatus::NotFound, "Datei nicht gefunden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string message;
        EXPECT_EQ(session->modules().load(c.path, message), c.status);
        // rfind with position 0 can match only at the very start, so this demands that the message
        // begins with the path exactly as it was passed in.
        EXPECT_EQ(message.rfind(c.path + ": ", 0), 0u) << message;
        EXPECT_TRUE(Contains(message, c.message)) << message;
        EXPECT_TRUE(session->modules().modules().empty());
    }
    // The failing module must not leave a command behind, since its entry would refer to code that
    // is no longer loaded.
    EXPECT_EQ(session->commands().find("TESTHELLO"), nullptr);
    EXPECT_FALSE(Contains(session->commandLine().text(), "Testmodul entladen"))
        << "a module that failed its initialisation gets no unload message";
}

TEST(Modules, DynamicLinkerRefusesToUnloadALockedModule) {
    TempFolder folder;
    auto session = MakeSession(folder);
    std::string message;
    ASSERT_EQ(session->modules().load(LOCKED_TEST_MODULE, message), cad::LoadStatus::Ok) << message;
    // Loading the same file again is answered with a status of its own and does not add a second
    // module.
    EXPECT_EQ(session->modules().load(LOCKED_TEST_MODULE, message), cad::LoadStatus::AlreadyLoaded);
    // The lookup ignores case: this spelling and the one used for the unload below both reach the
    // same module.
    cad::Module* module = session->modules().find("lockedtestmodule.arx");
    ASSERT_NE(module, nullptr);
    // These two are not opposites, since both hold for this module. Being unlocked does not make
    // the unload below succeed; it is still answered with Locked.
    EXPECT_TRUE(module->isUnlocked());
    EXPECT_TRUE(module->isLocked());
    EXPECT_TRUE(module->isMdiAware());
    EXPECT_NE(module->id(), 0u);
    EXPECT_EQ(module->apiVersion(), cad::kHostApiVersion);

    EXPECT_EQ(session->modules().unload("LockedTestModule.arx", message), cad::UnloadStatus::Locked);
    EXPECT_TRUE(Contains(message, "gesperrt"));
    EXPECT_NE(session->commands().find("TESTHELLO"), nullptr) << "its commands stay";
    // A name that is not loaded gives NotLoaded, so a caller can tell a wrong name from a module
    // that refuses to go.
    EXPECT_EQ(session->modules().unload("Other.arx", message), cad::UnloadStatus::NotLoaded);

    // At the end of the session even a locked module is told and closed.
    session.reset();
}

TEST(Modules, PlacementJigAndExplodeThroughACommandCall) {
    TempFolder folder;
    auto session = MakeSession(folder, std::string("APPLOAD \"") + TEST_MODULE +
                                           "\"\n"
                                           "TESTPLACE\nnonsense\n0,0\n"  // no change at the start position
                                           "TESTPLACE *Cancel*\n"
                                           "TESTPLACE 100,50\n");
    ASSERT_TRUE(session->run());
    const std::string& text = session->commandLine().text();
    EXPECT_TRUE(Contains(text, "\nPunkt erforderlich (x,y oder x,y,z): \"nonsense\" in test.scr:3")) << text;
    // The answer equals the start position, so the jig has nothing to update. The placement at
    // 100,50 further down counts one update.
    EXPECT_TRUE(Contains(text, "\nPlatziert bei 0,0,0 nach 0 Aktualisierung(en)"));
    EXPECT_TRUE(Contains(text, "*Abbruch*\nPlatzierung abgebrochen"));
    EXPECT_TRUE(Contains(text, "\nPlatziert bei 100,50,0 nach 1 Aktualisierung(en)"));
    EXPECT_FALSE(Contains(text, "Objekte wählen")) << "CMDECHO 0 keeps the explode's prompts off";
    // The module turns CMDECHO off around its command call. If it did not put the 1 back, later
    // commands of the user would run without echo.
    EXPECT_EQ(session->variables().getShort("CMDECHO"), 1) << "restored";

    cad::Database& db = session->drawing();
    std::vector<cad::Entity*> entities = db.modelSpace().entities();
    // The placements at 0,0 and 100,50 give two lines each, and the cancelled one in between adds
    // none: 2 + 0 + 2 = 4.
    ASSERT_EQ(entities.size(), 4u) << "two placements of two lines each, no block reference";
    cad::ObjectId layer = db.layers().lookup("TESTLAYER");
    for (cad::Entity* entity : entities) {
        // The fatal check on each entity is what makes the static_cast below valid.
        ASSERT_NE(dynamic_cast<cad::Line*>(entity), nullptr);
        EXPECT_EQ(entity->layerId(), layer);
        EXPECT_EQ(entity->colorIndex(), cad::kColorByLayer);
    }
    // Entities keep the order in which they were appended, so index 2 is the first line of the
    // second placement. Its x values of 100 and 110 are the block's 0 and 10 moved by 100.
    auto* moved = static_cast<cad::Line*>(entities[2]);
    EXPECT_DOUBLE_EQ(moved->startPoint().x, 100.0);
    EXPECT_DOUBLE_EQ(moved->endPoint().x, 110.0);
    EXPECT_DOUBLE_EQ(moved->startPoint().y, 50.0);
    EXPECT_EQ(db.blocks().find("TEST_BLOCK"), nullptr) << "the placed blocks were erased";
}

TEST(Modules, CommandCallEchoFollowsCmdecho) {
    TempFolder folder;
    auto session = MakeSession(folder);
    ASSERT_EQ(session->variables().setShort("DIMZIN", 0), cad::VariableStatus::Ok);
    // The arguments answer the prompts in order, and a number may stand where a script would have
    // text. The echoed prompt shows the old value 0 in angle brackets, followed by the answer 8.
    session->command({std::string("SETVAR"), std::string("DIMZIN"), std::int16_t{8}});
    EXPECT_TRUE(Contains(session->commandLine().text(), "Neuen Wert für DIMZIN eingeben <0>: 8"))
        << session->commandLine().text();
    EXPECT_EQ(session->variables().getShort("DIMZIN"), 8);
    // The text is emptied here so that the check for an empty command line below covers just the
    // calls made with CMDECHO 0.
    session->commandLine().clear();
    session->variables().setShort("CMDECHO", 0);
    // The prefix "_." is accepted in front of a command name and does not count as part of it.
    EXPECT_EQ(session->command({std::string("_.SETVAR"), std::string("LTSCALE"), 0.5}), cad::CommandCallStatus::Ok);
    EXPECT_DOUBLE_EQ(session->drawing().ltscale(), 0.5);
    EXPECT_EQ(session->commandLine().text(), "");
    EXPECT_EQ(session->command({std::string("SETVAR"), std::string("DIMZIN")}), cad::CommandCallStatus::Cancelled)
        << "a prompt beyond the arguments sees the end of input";
    EXPECT_EQ(session->command({std::string("NOSUCH")}), cad::CommandCallStatus::UnknownCommand);
    // The first argument has to be a text that names the command. A number there is refused before
    // any command is looked up, unlike NOSUCH, which is looked up and not found.
    EXPECT_EQ(session->command({std::int16_t{1}}), cad::CommandCallStatus::Refused);
}

// The per-user set-up a package leaves in the machine's registry: a script
// that notes each run with the registry it was given, and ends with `status`.
void AddUserSetup(const TempFolder& folder, const std::string& version, int status) {
    // The script appends one line for each run, so the file's content gives both the number of
    // runs and what each was handed. Its first argument and the two environment variables make up
    // the line.
    folder.write("setup.sh", "#!/bin/sh\necho \"$1 $CADHOST_REGISTRY $CADHOST_MACHINE_REGISTRY\" >> '" +
                                 (folder.path() / "runs.txt").string() + "'\nexit " + std::to_string(status) + "\n");
    // Without the execute permission the program could not be started, and the test would see a
    // start error instead of the exit status.
    std::filesystem::permissions(folder.path() / "setup.sh", std::filesystem::perms::owner_all);
    cad::Registry machine(folder.path() / "machine", {});
    cad::RegistryKey key = machine.createKey(cad::Hive::LocalMachine, std::string(cad::kUserSetupKey) + "\\Product");
    ASSERT_TRUE(key);
    key.writeString("Program", (folder.path() / "setup.sh").string());
    // This becomes $1 of the script and therefore the "D" at the start of each noted line.
    key.writeString("Arguments", "D");
    key.writeString("Version", version);
}

// While runs.txt does not exist, nothing is copied and the result is an empty string, so "no run
// yet" needs no case of its own.
std::string Runs(const TempFolder& folder) {
    std::ifstream in(folder.path() / "runs.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Modules, PerUserSetUpRunsOncePerVersionOnTheSessionsRegistry) {
    TempFolder folder;
    ::setenv("CADHOST_MACHINE_REGISTRY", (folder.path() / "machine").c_str(), 1);
    // The line the script writes in one run. Repeating this string n times is how the checks below
    // state that there were n runs.
    const std::string run =
        "D " + (folder.path() / "registry").string() + " " + (folder.path() / "machine").string() + "\n";
    AddUserSetup(folder, "1.0", 0);
    // The temporary session lives until the end of this statement and is gone before the next one
    // is created. The returned number counts failed set-ups, so 0 covers both "ran well" and
    // "nothing to do".
    EXPECT_EQ(cad::RunUserSetups(*MakeSession(folder)), 0);
    EXPECT_EQ(Runs(folder), run);
    EXPECT_EQ(cad::RunUserSetups(*MakeSession(folder)), 0);
    EXPECT_EQ(Runs(folder), run) << "done for this version";

    // A new version runs again; one that fails is reported and tried again.
    AddUserSetup(folder, "2.0", 3);
    auto session = MakeSession(folder);
    EXPECT_EQ(cad::RunUserSetups(*session), 1);
    EXPECT_TRUE(Contains(session->commandLine().text(), "Einrichtung \"Product\" für diesen Benutzer fehlgeschlagen: " +
                                                            (folder.path() / "setup.sh").string() +
                                                            " endete mit Status 3."))
        << session->commandLine().text();
    session.reset();
    // Status 3 kept version 2.0 from being recorded as done, so a new session tries it again.
    EXPECT_EQ(cad::RunUserSetups(*MakeSession(folder)), 1);
    // One run for 1.0 and two for 2.0. The skipped call for 1.0 left no line.
    EXPECT_EQ(Runs(folder), run + run + run);

    // A program that cannot be started is reported with the reason.
    std::filesystem::remove(folder.path() / "setup.sh");
    // The old session must end before the new one is created. A plain assignment would build the
    // new session first, and a second session in the process is refused with an exception.
    session.reset();
    session = MakeSession(folder);
    EXPECT_EQ(cad::RunUserSetups(*session), 1);
    EXPECT_TRUE(Contains(session->commandLine().text(), "No such file or directory")) << session->commandLine().text();

    // A session on a registry held in memory runs none: a set-up program
    // could only reach the user's registry files.
    AddUserSetup(folder, "3.0", 0);
    session.reset();
    cad::SessionOptions inMemory;
    inMemory.registryFolder = folder.path() / "registry";
    inMemory.registryInMemory = true;
    session = std::make_unique<cad::Session>(std::move(inMemory));
    // Version 3.0 is due, so the 0 alone could mean that it ran well. The unchanged runs.txt in
    // the next check shows that it was not started.
    EXPECT_EQ(cad::RunUserSetups(*session), 0);
    EXPECT_EQ(Runs(folder), run + run + run);
    ::unsetenv("CADHOST_MACHINE_REGISTRY");
}

TEST(Modules, DemandLoadingAtStartFromTheRegistrarsKeys) {
    TempFolder folder;
    cad::Registry registry(folder.path() / "registry");
    const std::string applications = cad::InstallationKeyPath() + "\\Applications\\";
    struct Entry {
        const char* name;
        std::uint32_t flags;
        std::string loader;
    };
    // The flags select when a module is loaded: 2 loads it now, 4 on a command and 8 on request.
    // 0x12 is 2 together with the bit 0x10, and that entry is passed over without a message in
    // spite of the 2.
    const Entry entries[] = {
        {"TestModule", 2, TEST_MODULE},
        {"OnCommand", 4, TEST_MODULE},
        {"OnRequest", 8, TEST_MODULE},
        {"Disabled", 0x12, TEST_MODULE},
        {"Gone", 2, (folder.path() / "Gone.arx").string()},
    };
    for (const Entry& entry : entries) {
        cad::RegistryKey key = registry.createKey(cad::Hive::CurrentUser, applications + entry.name);
        ASSERT_TRUE(key) << registry.message();
        key.writeString("DESCRIPTION", entry.name);
        key.writeDword("LOADCTRLS", entry.flags);
        key.writeString("LOADER", entry.loader);
    }
    auto session = MakeSession(folder);
    // The number returned counts modules that were really loaded. "Gone" also asks for loading at
    // the start, but its file is missing, so it adds a message and not a 1.
    EXPECT_EQ(cad::LoadStartupModules(*session), 1);
    const std::string& text = session->commandLine().text();
    ASSERT_EQ(session->modules().modules().size(), 1u);
    EXPECT_EQ(session->modules().modules()[0]->name(), "TestModule.arx");
    EXPECT_TRUE(Contains(text, "\"OnRequest\": Laden bei Bedarf (LOADCTRLS 8) wird nicht unterstützt")) << text;
    EXPECT_TRUE(Contains(text, "\"OnCommand\": Laden beim Befehlsaufruf ohne Befehle"));
    EXPECT_FALSE(Contains(text, "\"Disabled\""));
    EXPECT_TRUE(
        Contains(text, "\"Gone\" nicht geladen: " + (folder.path() / "Gone.arx").string() + ": Datei nicht gefunden"));
}

TEST(Modules, DemandLoadingOnTheFirstUseOfACommand) {
    TempFolder folder;
    cad::Registry registry(folder.path() / "registry");
    const std::string key = cad::InstallationKeyPath() + "\\Applications\\Lazy";
    cad::RegistryKey writer = registry.createKey(cad::Hive::CurrentUser, key);
    ASSERT_TRUE(writer) << registry.message();
    writer.writeDword("LOADCTRLS", 4);
    writer.writeString("LOADER", TEST_MODULE);
    writer = registry.createKey(cad::Hive::CurrentUser, key + "\\Commands");
    ASSERT_TRUE(writer) << registry.message();
    // The value pairs the module's own command name, TESTHELLO, with the word typed in the script,
    // HALLO. They differ on purpose, so that the first script line can succeed only through this
    // entry.
    writer.writeString("TESTHELLO", "HALLO");

    auto session = MakeSession(folder, "HALLO Welt\nTESTHELLO again\n");
    // Flag 4 with a command listed only prepares the loading, so no module counts as loaded yet.
    EXPECT_EQ(cad::LoadStartupModules(*session), 0);
    EXPECT_TRUE(session->modules().modules().empty()) << "nothing is loaded before the command is used";
    ASSERT_TRUE(session->run());
    const std::string& text = session->commandLine().text();
    EXPECT_TRUE(Contains(text, "** Testmodul geladen")) << text;
    // The answer "Welt" was still waiting in the input when the module was loaded, and it reaches
    // the real command afterwards. Loading must not use up the rest of the line.
    EXPECT_TRUE(Contains(text, "\nHallo Welt, CMDECHO=1"));
    EXPECT_TRUE(Contains(text, "\nHallo again, CMDECHO=1")) << "afterwards the module's own command runs";
    EXPECT_EQ(session->modules().modules().size(), 1u);
    // Once the module is loaded, the group named after its registry key has to be gone, so that
    // the module's own commands answer.
    EXPECT_FALSE(session->commands().hasGroup("DEMANDLOAD Lazy"));
}

}  // namespace
