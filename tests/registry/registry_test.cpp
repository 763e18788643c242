#include "cadhost/registry/registry.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using cad::Hive;
using cad::Registry;
using cad::RegistryKey;
using cad::RegistryStatus;

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("registry_test_" + std::to_string(::getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    static std::string ReadAll(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void WriteHiveText(Hive hive, const std::string& text) {
        fs::create_directories(folder_);
        std::ofstream(Registry(folder_).hiveFile(hive), std::ios::binary) << text;
    }

    fs::path folder_;
};

TEST_F(RegistryTest, ValuesWrittenByOneProcessAreReadByTheNext) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Registry registry(folder_);
        RegistryKey key;
        bool ok = registry.createKey(Hive::CurrentUser, "Software\\Host\\R23.1\\Applications\\Mod", key) ==
                      RegistryStatus::Ok &&
                  key.writeString("DESCRIPTION", "Quote \" and back\\slash, Umlaut \xC3\xA4") == RegistryStatus::Ok &&
                  key.writeDword("LOADCTRLS", 10) == RegistryStatus::Ok &&
                  key.writeString("LOADER", "C:\\Programme\\Mod.arx") == RegistryStatus::Ok;
        std::_Exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    Registry registry(folder_);
    RegistryKey key;
    ASSERT_EQ(registry.openKey(Hive::CurrentUser, "software\\HOST\\r23.1\\applications\\mod", key), RegistryStatus::Ok);
    EXPECT_EQ(key.path(), "Software\\Host\\R23.1\\Applications\\Mod");
    std::string text;
    std::uint32_t number = 0;
    EXPECT_EQ(key.readString("description", text), RegistryStatus::Ok);
    EXPECT_EQ(text, "Quote \" and back\\slash, Umlaut \xC3\xA4");
    EXPECT_EQ(key.readDword("LOADCTRLS", number), RegistryStatus::Ok);
    EXPECT_EQ(number, 10u);
    EXPECT_EQ(key.readString("LOADER", text), RegistryStatus::Ok);
    EXPECT_EQ(text, "C:\\Programme\\Mod.arx");

    std::string file = ReadAll(registry.hiveFile(Hive::CurrentUser));
    EXPECT_EQ(file.rfind("Windows Registry Editor Version 5.00\r\n", 0), 0u);
    EXPECT_NE(file.find("[HKEY_CURRENT_USER\\Software\\Host\\R23.1\\Applications\\Mod]"), std::string::npos);
    EXPECT_NE(file.find("\"LOADCTRLS\"=dword:0000000a"), std::string::npos);
    EXPECT_NE(file.find("\"LOADER\"=\"C:\\\\Programme\\\\Mod.arx\""), std::string::npos);
    EXPECT_FALSE(fs::exists(registry.hiveFile(Hive::LocalMachine))) << "the other hive is untouched";
}

TEST_F(RegistryTest, ReadingTellsMissingKeyValueTypeAndSizeApart) {
    Registry registry(folder_);
    RegistryKey key;
    EXPECT_EQ(registry.openKey(Hive::LocalMachine, "Software\\Nothing", key), RegistryStatus::NotFound)
        << "no hive file at all";
    EXPECT_FALSE(key.isOpen());

    ASSERT_EQ(registry.createKey(Hive::LocalMachine, "Software\\Vendor\\Product", key), RegistryStatus::Ok);
    ASSERT_EQ(key.writeString("InstallPath", std::string(260, 'x')), RegistryStatus::Ok);
    ASSERT_EQ(key.writeString("Long", std::string(261, 'x')), RegistryStatus::Ok);
    ASSERT_EQ(key.writeString("Wide", std::string(130, 'x') + "\xF0\x9F\x98\x80"), RegistryStatus::Ok);
    ASSERT_EQ(key.writeDword("Number", 7), RegistryStatus::Ok);

    RegistryKey reader;
    EXPECT_EQ(registry.openKey(Hive::LocalMachine, "Software\\Vendor\\Other", reader), RegistryStatus::NotFound);
    ASSERT_EQ(registry.openKey(Hive::LocalMachine, "Software\\Vendor\\Product", reader), RegistryStatus::Ok);
    std::string value = "untouched";
    EXPECT_EQ(reader.readString("Missing", value, 260), RegistryStatus::NotFound);
    EXPECT_EQ(reader.readString("Long", value, 260), RegistryStatus::TooLarge);
    EXPECT_EQ(reader.readString("Number", value, 260), RegistryStatus::WrongType);
    EXPECT_EQ(value, "untouched");
    EXPECT_EQ(reader.readString("Wide", value, 131), RegistryStatus::TooLarge) << "a surrogate pair counts twice";
    EXPECT_EQ(reader.readString("Wide", value, 132), RegistryStatus::Ok);
    EXPECT_EQ(reader.readString("InstallPath", value, 260), RegistryStatus::Ok);
    EXPECT_EQ(value.size(), 260u);
    EXPECT_EQ(reader.writeString("X", "y"), RegistryStatus::AccessDenied) << "opened for reading";
}

TEST_F(RegistryTest, SubKeysEnumerateInRegistryOrderUntilTheListEnds) {
    Registry registry(folder_);
    RegistryKey key;
    for (const char* name : {"R23.1\\ACAD-7101:409", "r22.0", "R24.0", "R23.1\\ACAD-7101:407"}) {
        ASSERT_EQ(registry.createKey(Hive::LocalMachine, std::string("Software\\Host\\") + name, key),
                  RegistryStatus::Ok);
    }
    ASSERT_EQ(registry.createKey(Hive::LocalMachine, "SOFTWARE\\HOST\\R23.1", key), RegistryStatus::Ok);
    EXPECT_EQ(key.path(), "Software\\Host\\R23.1") << "the case of the first creation stays";

    ASSERT_EQ(registry.openKey(Hive::LocalMachine, "Software\\Host", key), RegistryStatus::Ok);
    std::vector<std::string> names;
    std::string name;
    for (std::size_t i = 0; key.subKeyName(i, name) == RegistryStatus::Ok; ++i) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"r22.0", "R23.1", "R24.0"}));
    ASSERT_EQ(registry.openKey(Hive::LocalMachine, "Software\\Host\\R23.1", key), RegistryStatus::Ok);
    EXPECT_EQ(key.subKeyNames(), (std::vector<std::string>{"ACAD-7101:407", "ACAD-7101:409"}));
    ASSERT_EQ(registry.openKey(Hive::LocalMachine, "", key), RegistryStatus::Ok);
    EXPECT_EQ(key.subKeyNames(), (std::vector<std::string>{"Software"}));
}

TEST_F(RegistryTest, ConcurrentWritersLoseNothing) {
    constexpr int kWriters = 4;
    constexpr int kValues = 15;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Registry registry(folder_);
            RegistryKey key;
            bool ok = true;
            for (int v = 0; v < kValues && ok; ++v) {
                // Each writer also writes into its own key to change the file's shape.
                ok = registry.createKey(Hive::CurrentUser, "Software\\Shared", key) == RegistryStatus::Ok &&
                     key.writeDword('w' + std::to_string(w) + 'v' + std::to_string(v), static_cast<std::uint32_t>(v)) ==
                         RegistryStatus::Ok &&
                     registry.createKey(Hive::CurrentUser, "Software\\Own" + std::to_string(w), key) ==
                         RegistryStatus::Ok &&
                     key.writeString('v' + std::to_string(v), "x") == RegistryStatus::Ok;
            }
            std::_Exit(ok ? 0 : 1);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    Registry registry(folder_);
    RegistryKey key;
    ASSERT_EQ(registry.openKey(Hive::CurrentUser, "Software\\Shared", key), RegistryStatus::Ok);
    for (int w = 0; w < kWriters; ++w) {
        for (int v = 0; v < kValues; ++v) {
            std::uint32_t value = 99;
            EXPECT_EQ(key.readDword('w' + std::to_string(w) + 'v' + std::to_string(v), value), RegistryStatus::Ok);
            EXPECT_EQ(value, static_cast<std::uint32_t>(v));
        }
    }
    ASSERT_EQ(registry.openKey(Hive::CurrentUser, "Software", key), RegistryStatus::Ok);
    EXPECT_EQ(key.subKeyNames().size(), kWriters + 1u);
    for (const auto& entry : fs::directory_iterator(folder_)) {
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << "left behind: " << entry.path();
    }
}

TEST_F(RegistryTest, MalformedHiveFileNamesFileAndLineAndIsNeverOverwritten) {
    struct Case {
        std::string text;
        int line;
        const char* what;
    };
    std::string tooDeep = "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER";
    for (int level = 0; level < 513; ++level) tooDeep += "\\A";
    tooDeep += "]\n";
    const Case cases[] = {
        {"", 1, "leere Datei, erwartet wird die erste Zeile"},
        {"REGEDIT4\r\n", 1, "erwartet wird die erste Zeile"},
        {"Windows Registry Editor Version 5.00\r\n\r\n\"a\"=\"b\"\r\n", 3, "vor dem ersten Schlüssel"},
        {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"a\"=\"b\n", 3,
         "schließende Anführungszeichen"},
        {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"a\"=dword:xyz\n", 3, "Hexadezimalziffern"},
        {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A\n", 2, "schließende \"]\""},
        {"Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\A]\n", 2, "außerhalb von"},
        {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"a\"=\"b\\n\"\n", 3, "Escape-Folge"},
        {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"a\"=-\n", 3, "Löscheintrag"},
        {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"a\"=hex:01,\\\n", 3, "endet mit der Datei"},
        {tooDeep, 2, "tiefer als 512 Ebenen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 120));
        WriteHiveText(Hive::CurrentUser, c.text);
        Registry registry(folder_);
        std::string file = registry.hiveFile(Hive::CurrentUser).string();
        RegistryKey key;
        EXPECT_EQ(registry.openKey(Hive::CurrentUser, "A", key), RegistryStatus::Error);
        EXPECT_EQ(registry.message().rfind(file + ":" + std::to_string(c.line) + ": ", 0), 0u) << registry.message();
        EXPECT_NE(registry.message().find(c.what), std::string::npos) << registry.message();
        EXPECT_EQ(registry.createKey(Hive::CurrentUser, "B", key), RegistryStatus::Error);
        EXPECT_EQ(ReadAll(file), c.text) << "a malformed file stays as it was";
    }

    // A folder where the hive file belongs is named as such, not as an empty file.
    std::filesystem::remove(Registry(folder_).hiveFile(Hive::CurrentUser));
    std::filesystem::create_directory(Registry(folder_).hiveFile(Hive::CurrentUser));
    Registry registry(folder_);
    RegistryKey key;
    EXPECT_EQ(registry.openKey(Hive::CurrentUser, "A", key), RegistryStatus::Error);
    EXPECT_EQ(registry.message(),
              registry.hiveFile(Hive::CurrentUser).string() + ": ist ein Ordner, keine Registrierungsdatei");
    EXPECT_EQ(registry.createKey(Hive::CurrentUser, "B", key), RegistryStatus::Error);
}

TEST_F(RegistryTest, KeysGoAsDeepAsTheHiveFileCanHoldAndNoDeeper) {
    auto path = [](int levels) {
        std::string text = "Software";
        for (int level = 1; level < levels; ++level) text += "\\K";
        return text;
    };
    Registry registry(folder_);
    RegistryKey key;
    ASSERT_EQ(registry.createKey(Hive::CurrentUser, path(512), key), RegistryStatus::Ok);
    ASSERT_EQ(key.writeDword("Tief", 512), RegistryStatus::Ok);
    EXPECT_EQ(registry.createKey(Hive::CurrentUser, path(513), key), RegistryStatus::Error);
    EXPECT_NE(registry.message().find("tiefer als 512 Ebenen"), std::string::npos) << registry.message();
    ASSERT_EQ(registry.openKey(Hive::CurrentUser, path(512), key), RegistryStatus::Ok) << registry.message();
    std::uint32_t value = 0;
    EXPECT_EQ(key.readDword("Tief", value), RegistryStatus::Ok);
    EXPECT_EQ(value, 512u);
}

TEST_F(RegistryTest, ALaterLineOfAValueNameReplacesTheValueInItsPlace) {
    WriteHiveText(Hive::CurrentUser,
                  "Windows Registry Editor Version 5.00\r\n"
                  "[HKEY_CURRENT_USER\\A]\r\n\"x\"=\"1\"\r\n\"y\"=\"2\"\r\n"
                  "[HKEY_CURRENT_USER\\B]\r\n\"x\"=\"other key\"\r\n"
                  "[HKEY_CURRENT_USER\\a]\r\n\"X\"=dword:00000003\r\n\"z\"=\"4\"\r\n");
    Registry registry(folder_);
    RegistryKey key;
    ASSERT_EQ(registry.openKey(Hive::CurrentUser, "A", key), RegistryStatus::Ok) << registry.message();
    EXPECT_EQ(key.valueNames(), (std::vector<std::string>{"X", "y", "z"}));  // spelt as the later line
    std::uint32_t value = 0;
    EXPECT_EQ(key.readDword("x", value), RegistryStatus::Ok);
    EXPECT_EQ(value, 3u);
}

TEST_F(RegistryTest, WritingKeepsWhatItDoesNotUnderstand) {
    WriteHiveText(Hive::CurrentUser,
                  "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n"
                  "; a comment\r\n"
                  "[HKEY_CURRENT_USER\\Software\\Keep]\r\n"
                  "@=\"default\"\r\n"
                  "\"Binary\"=hex:01,02,\\\r\n"
                  "  03,04\r\n"
                  "\"Expand\"=hex(2):25,00,00,00\r\n");
    Registry registry(folder_);
    RegistryKey key;
    ASSERT_EQ(registry.createKey(Hive::CurrentUser, "Software\\Keep", key), RegistryStatus::Ok);
    ASSERT_EQ(key.writeString("New", "value"), RegistryStatus::Ok);
    std::string value;
    EXPECT_EQ(key.readString("", value), RegistryStatus::Ok);
    EXPECT_EQ(value, "default");
    EXPECT_EQ(key.valueNames(), (std::vector<std::string>{"", "Binary", "Expand", "New"}));
    EXPECT_EQ(key.readString("New", value), RegistryStatus::Ok);
    std::string file = ReadAll(registry.hiveFile(Hive::CurrentUser));
    EXPECT_NE(file.find("@=\"default\"\r\n\"Binary\"=hex:01,02,\\\r\n  03,04\r\n\"Expand\"=hex(2):25,00,00,00\r\n"
                        "\"New\"=\"value\"\r\n"),
              std::string::npos)
        << file;
    EXPECT_EQ(key.writeString("Bad", "two\nlines"), RegistryStatus::Error);
    EXPECT_EQ(ReadAll(registry.hiveFile(Hive::CurrentUser)), file);
}

TEST(DefaultRegistryFolder, EnvironmentBeforeConfigurationFolderBeforeHome) {
    auto restore = [](const char* name, const char* old) {
        if (old != nullptr)
            ::setenv(name, old, 1);
        else
            ::unsetenv(name);
    };
    std::string oldRegistry = std::getenv("CADHOST_REGISTRY") ? std::getenv("CADHOST_REGISTRY") : "";
    bool hadRegistry = std::getenv("CADHOST_REGISTRY") != nullptr;
    std::string oldConfig = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    bool hadConfig = std::getenv("XDG_CONFIG_HOME") != nullptr;
    std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";

    ::setenv("CADHOST_REGISTRY", "/r", 1);
    ::setenv("XDG_CONFIG_HOME", "/c", 1);
    ::setenv("HOME", "/h", 1);
    EXPECT_EQ(cad::DefaultRegistryFolder(), fs::path("/r"));
    ::unsetenv("CADHOST_REGISTRY");
    EXPECT_EQ(cad::DefaultRegistryFolder(), fs::path("/c/cadhost/registry"));
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(cad::DefaultRegistryFolder(), fs::path("/h/.config/cadhost/registry"));

    restore("CADHOST_REGISTRY", hadRegistry ? oldRegistry.c_str() : nullptr);
    restore("XDG_CONFIG_HOME", hadConfig ? oldConfig.c_str() : nullptr);
    ::setenv("HOME", oldHome.c_str(), 1);
}

}  // namespace
