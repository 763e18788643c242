/*
 * Loads the built plug-in module into a headless CAD host session and checks what it leaves there:
 * banner, message boxes, command, command group and menu. The installation path reaches the
 * plug-in through a registry folder on disk, so a test writes it first, then starts the session,
 * then loads the module. Loading merely queues the menu expression; the menu group appears once
 * the session evaluates its queue. The last test checks the text of that expression without a
 * session.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "cadhost/editor/session.h"
#include "cadhost/registry/registry.h"
#include "shell/rinnwerk_app.h"
#include "support/hive_text.h"

namespace {

namespace fs = std::filesystem;

// A fresh registry folder and session per test; the real module is loaded
// from the build tree.
class LoadedPlugin : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side apart. Tests within one process
        // share the name, so the folder is emptied here, which also clears what an aborted run
        // left behind.
        registryFolder = fs::path(testing::TempDir()) / ("shell_registry_" + std::to_string(::getpid()));
        fs::remove_all(registryFolder);
        installFolder = fs::path(TIEFMARK_SOURCE_DIR) / "examples" / "installation";
    }
    void TearDown() override {
        session.reset();
        fs::remove_all(registryFolder);
    }

    // A failing ASSERT in here returns from this helper alone; the calling test runs on with the
    // failure recorded.
    void writeInstallPath(const std::string& path) {
        cad::Registry registry(registryFolder);
        cad::RegistryKey key = registry.createKey(cad::Hive::LocalMachine, chvt::kInstallKeyPath);
        ASSERT_TRUE(key) << registry.message();
        ASSERT_TRUE(key.writeString(chvt::kInstallPathValue, path));
    }

    void startSession() {
        cad::SessionOptions options;
        options.registryFolder = registryFolder;
        auto frontEnd = std::make_unique<cad::HeadlessFrontEnd>();
        // The pointer is taken before ownership moves on with the options; it must not be used
        // once the session is gone.
        headless = frontEnd.get();
        options.frontEnd = std::move(frontEnd);
        session = std::make_unique<cad::Session>(std::move(options));
    }

    cad::LoadStatus load() {
        std::string message;
        return session->modules().load(TIEFMARK_MODULE_PATH, message);
    }

    fs::path registryFolder;
    fs::path installFolder;
    std::unique_ptr<cad::Session> session;
    cad::HeadlessFrontEnd* headless = nullptr;
};

TEST_F(LoadedPlugin, PrintsTheBannerRegistersTheCommandAndLoadsTheMenu) {
    writeInstallPath(installFolder.string());
    startSession();
    ASSERT_EQ(load(), cad::LoadStatus::Ok);

    const std::string stars(72, '*');
    const std::string banner =
        "\n" + stars + "\n** CHVT Tiefmark 5.0 wurde erfolgreich geladen                       ***";
    const std::string& printed = session->commandLine().text();
    EXPECT_NE(printed.find(banner), std::string::npos) << printed;
    EXPECT_NE(
        printed.find("\n** Befehl CHVTTIEFMARK zum Erzeugen eines Wasserbauprofiles eingeben ***\n" + stars + "\n"),
        std::string::npos)
        << printed;
    // Every framed line closes at column 72, counted in characters.
    auto characters = [](const std::string& text) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted: ö is C3 B6,
        // and B6 & C0 gives 80, so it counts once.
        return std::count_if(text.begin(), text.end(),
                             [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    };
    int framed = 0;
    for (const std::string& line : session->commandLine().lines()) {
        // rfind at position 0 tests the start of the line. The rows of stars have a third star
        // where this prefix has a blank, so they are skipped.
        if (line.rfind("** ", 0) != 0) continue;
        ++framed;
        EXPECT_EQ(characters(line), 72) << line;
        EXPECT_EQ(line.substr(line.size() - 3), "***") << line;
    }
    // Without this count the checks in the loop would also pass if no framed line had been
    // printed.
    EXPECT_EQ(framed, 3);
    EXPECT_TRUE(headless->messageBoxes().empty());

    EXPECT_NE(session->commands().find("CHVTTIEFMARK"), nullptr);
    EXPECT_TRUE(session->commands().hasGroup("CHVTTOOLS"));

    EXPECT_FALSE(session->isMenuGroupLoaded(chvt::kMenuGroupName));
    session->evaluateQueuedExpressions();
    EXPECT_TRUE(session->isMenuGroupLoaded(chvt::kMenuGroupName));
}

TEST_F(LoadedPlugin, UnloadRemovesTheCommandAndASecondLoadQueuesNoMenu) {
    writeInstallPath(installFolder.string());
    startSession();
    ASSERT_EQ(load(), cad::LoadStatus::Ok);
    session->evaluateQueuedExpressions();
    ASSERT_TRUE(session->isMenuGroupLoaded(chvt::kMenuGroupName));

    // The plug-in locks itself while loaded: the host's request is refused.
    std::string message;
    EXPECT_EQ(session->modules().unload("CHVTRinnwerk.arx", message), cad::UnloadStatus::Locked);
    session->modules().unloadAll();
    EXPECT_EQ(session->commands().find("CHVTTIEFMARK"), nullptr);
    EXPECT_FALSE(session->commands().hasGroup("CHVTTOOLS"));
    EXPECT_EQ(session->execute("CHVTTIEFMARK"), cad::CommandCallStatus::UnknownCommand);

    session->commandLine().clear();
    ASSERT_EQ(load(), cad::LoadStatus::Ok);
    // This has to be a copy, since it is compared with the command line after the queue has run;
    // the clear above limits it to the second load.
    const std::string printed = session->commandLine().text();
    session->evaluateQueuedExpressions();
    // Nothing queued: the menu group stays the one loaded before and no
    // load is reported.
    EXPECT_EQ(session->commandLine().text(), printed);
}

TEST_F(LoadedPlugin, MissingInstallationKeyIsShownAndTheBannerGoesOn) {
    startSession();
    // The load still reports Ok without the key; the trouble shows in the message box.
    ASSERT_EQ(load(), cad::LoadStatus::Ok);
    ASSERT_EQ(headless->messageBoxes().size(), 1u);
    const cad::MessageBoxOptions& box = headless->messageBoxes()[0];
    EXPECT_EQ(box.caption, "CHVT Tiefmark 5.0");
    EXPECT_EQ(box.text, "Fehler beim Öffnen des Registrierungsschlüssels.");
    EXPECT_EQ(box.icon, cad::MessageBoxIcon::Stop);
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_NE(session->commandLine().text().find("wurde erfolgreich geladen"), std::string::npos);
}

TEST_F(LoadedPlugin, InstallPathTooLongForItsBufferIsShown) {
    // Key and value both exist here, so the message expected is the one for reading, not the one
    // for opening the key.
    writeInstallPath(std::string(261, 'x'));
    startSession();
    ASSERT_EQ(load(), cad::LoadStatus::Ok);
    ASSERT_EQ(headless->messageBoxes().size(), 1u);
    EXPECT_EQ(headless->messageBoxes()[0].text, "Fehler beim Einlesen des Registrierungsschlüssels.");
}

// The type of "InstallPath" plays no part: an expandable text is read with
// its environment references expanded, a multi-string by its first string.
TEST_F(LoadedPlugin, InstallPathOfAnyStringTypeIsRead) {
    ::setenv("TIEFMARK_SHELL_TEST_INSTALL", installFolder.string().c_str(), 1);
    for (const std::string& value : {testing_support::HexStringValue(2, {"%TIEFMARK_SHELL_TEST_INSTALL%"}),
                                     testing_support::HexStringValue(7, {installFolder.string(), "D:\\Anderswo"})}) {
        // SetUp removed the folder, and an ofstream creates no directories. The stream below is a
        // temporary, closed at the end of its statement, so the hive text is complete before the
        // session starts.
        fs::create_directories(registryFolder);
        std::ofstream(cad::Registry(registryFolder).hiveFile(cad::Hive::LocalMachine), std::ios::binary)
            << "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\" << chvt::kInstallKeyPath << "]\r\n\""
            << chvt::kInstallPathValue << "\"=" << value << "\r\n";
        startSession();
        ASSERT_EQ(load(), cad::LoadStatus::Ok);
        EXPECT_TRUE(headless->messageBoxes().empty()) << value;
        session->evaluateQueuedExpressions();
        EXPECT_TRUE(session->isMenuGroupLoaded(chvt::kMenuGroupName)) << session->commandLine().text();
        session->modules().unloadAll();
        // startSession builds the new session before its assignment destroys the old one, so
        // without this reset two would exist at once in the second round.
        session.reset();
    }
    ::unsetenv("TIEFMARK_SHELL_TEST_INSTALL");
}

TEST_F(LoadedPlugin, MenuOfAnInstallationWithQuotesInItsPathLoads) {
    // The installation path goes into the queued expression as a string.
    const fs::path folder = registryFolder.parent_path() / "Tief \"mark\" Installation";
    fs::create_directories(folder / "Menu");
    fs::copy_file(installFolder / "Menu" / "CHVT_Tiefmark_50.cuix", folder / "Menu" / "CHVT_Tiefmark_50.cuix",
                  fs::copy_options::overwrite_existing);
    writeInstallPath(folder.string());
    startSession();
    ASSERT_EQ(load(), cad::LoadStatus::Ok);
    session->evaluateQueuedExpressions();
    EXPECT_TRUE(session->isMenuGroupLoaded(chvt::kMenuGroupName)) << session->commandLine().text();
    fs::remove_all(folder);
}

TEST(MenuLoadExpression, PathIsMadeSafeForTheExpression) {
    struct Case {
        const char* folder;
        const char* expression;
    };
    // Backslashes in the path become slashes, and quotes get a backslash in front. The slashes
    // have to be done first, or the backslash added before a quote would be turned as well. An
    // empty folder leaves a path starting with /Menu.
    const Case cases[] = {
        {R"(C:\Programme\Tiefmark)", R"((command "_.CUILOAD" "C:/Programme/Tiefmark/Menu/CHVT_Tiefmark_50.cuix"))"},
        {"", R"((command "_.CUILOAD" "/Menu/CHVT_Tiefmark_50.cuix"))"},
        {R"(/opt/a "b")", R"((command "_.CUILOAD" "/opt/a \"b\"/Menu/CHVT_Tiefmark_50.cuix"))"},
    };
    for (const Case& c : cases) EXPECT_EQ(chvt::MenuLoadExpression(c.folder), c.expression) << c.folder;
}

}  // namespace
