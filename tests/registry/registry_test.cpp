/*
 * Exercises cad::Registry and cad::RegistryKey on real folders: keys and values go in through
 * createKey and the write methods, come back through openKey and the read methods, and the hive
 * file's text is compared where the format matters. Opening, creating and deleting keys report
 * through the registry's status and message, reading and writing values through the key's status.
 * RegistryTest gives each test its own folder, which WriteHiveText can fill with prepared text.
 * Later tests add a machine folder read below the user's own, copies held in memory, and the
 * environment variables that choose the default folders.
 */
#include "cadhost/registry/registry.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

#include "support/hive_text.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using cad::Hive;
using cad::Registry;
using cad::RegistryKey;
using cad::RegistryStatus;

class RegistryTest : public ::testing::Test {
protected:
    static std::string ReadAll(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Asks a Registry for the file's path instead of repeating the naming rule here. The stream is
    // a temporary and closes at the end of the statement, so the text is on disk before a test
    // opens the hive. Earlier content is replaced.
    void WriteHiveText(Hive hive, const std::string& text) {
        std::ofstream(Registry(folder_).hiveFile(hive), std::ios::binary) << text;
    }

    testing_support::TempFolder folder;
    // Initialised from `folder` and therefore declared after it: members are initialised in the
    // order of their declaration.
    const fs::path& folder_ = folder.path();
};

TEST_F(RegistryTest, ValuesWrittenByOneProcessAreReadByTheNext) {
    // A second process shares no memory with this one after the fork, so the values read below can
    // only have come through the file.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Registry registry(folder_);
        RegistryKey key = registry.createKey(Hive::CurrentUser, "Software\\Host\\R23.1\\Applications\\Mod");
        bool ok = key && key.writeString("DESCRIPTION", "Quote \" and back\\slash, Umlaut \xC3\xA4") &&
                  key.writeDword("LOADCTRLS", 10) && key.writeString("LOADER", "C:\\Programme\\Mod.arx");
        // _Exit runs no destructors. Leaving the test in the usual way, the child would remove the
        // folder the parent still needs and then go on with the remaining tests.
        std::_Exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    Registry registry(folder_);
    // The lookup ignores letter case, while path() answers in the spelling used at creation.
    RegistryKey key = registry.openKey(Hive::CurrentUser, "software\\HOST\\r23.1\\applications\\mod");
    ASSERT_TRUE(key) << registry.message();
    EXPECT_EQ(key.path(), "Software\\Host\\R23.1\\Applications\\Mod");
    EXPECT_EQ(key.readString("description"), "Quote \" and back\\slash, Umlaut \xC3\xA4");
    EXPECT_EQ(key.readDword("LOADCTRLS"), 10u);
    EXPECT_EQ(key.readString("LOADER"), "C:\\Programme\\Mod.arx");

    std::string file = ReadAll(registry.hiveFile(Hive::CurrentUser));
    // rfind from position 0 can match at the start alone, so this reads as "begins with".
    EXPECT_EQ(file.rfind("Windows Registry Editor Version 5.00\r\n", 0), 0u);
    EXPECT_NE(file.find("[HKEY_CURRENT_USER\\Software\\Host\\R23.1\\Applications\\Mod]"), std::string::npos);
    // The number 10 is stored as eight hexadecimal digits.
    EXPECT_NE(file.find("\"LOADCTRLS\"=dword:0000000a"), std::string::npos);
    // The file doubles each backslash and the C++ literal doubles it again, so four here are two
    // in the file and one in the value.
    EXPECT_NE(file.find("\"LOADER\"=\"C:\\\\Programme\\\\Mod.arx\""), std::string::npos);
    EXPECT_FALSE(fs::exists(registry.hiveFile(Hive::LocalMachine))) << "the other hive is untouched";
}

TEST_F(RegistryTest, ReadingTellsMissingKeyValueTypeAndSizeApart) {
    Registry registry(folder_);
    RegistryKey key = registry.openKey(Hive::LocalMachine, "Software\\Nothing");
    EXPECT_EQ(registry.status(), RegistryStatus::NotFound) << "no hive file at all";
    EXPECT_FALSE(key.isOpen());

    key = registry.createKey(Hive::LocalMachine, "Software\\Vendor\\Product");
    ASSERT_TRUE(key) << registry.message();
    // The lengths lie around the limit of 260 used below: InstallPath just fits and Long is one
    // over. Wide holds 130 letters and one character of four UTF-8 bytes that takes two UTF-16
    // units, so its length counts as 132, neither 131 characters nor 134 bytes.
    ASSERT_TRUE(key.writeString("InstallPath", std::string(260, 'x')));
    ASSERT_TRUE(key.writeString("Long", std::string(261, 'x')));
    ASSERT_TRUE(key.writeString("Wide", std::string(130, 'x') + "\xF0\x9F\x98\x80"));
    ASSERT_TRUE(key.writeDword("Number", 7));

    RegistryKey reader = registry.openKey(Hive::LocalMachine, "Software\\Vendor\\Other");
    EXPECT_FALSE(reader);
    EXPECT_EQ(registry.status(), RegistryStatus::NotFound);
    reader = registry.openKey(Hive::LocalMachine, "Software\\Vendor\\Product");
    ASSERT_TRUE(reader) << registry.message();
    EXPECT_EQ(registry.status(), RegistryStatus::Ok);
    const std::pair<std::string_view, RegistryStatus> absent[] = {{"Missing", RegistryStatus::NotFound},
                                                                  {"Long", RegistryStatus::TooLarge},
                                                                  {"Number", RegistryStatus::WrongType}};
    // All three reads give nullopt; the key's status is what tells a missing value, one that is
    // too long and one of another type apart.
    for (const auto& [name, status] : absent) {
        EXPECT_EQ(reader.readString(name, 260), std::nullopt) << name;
        EXPECT_EQ(reader.status(), status) << name;
    }
    EXPECT_EQ(reader.readDword("InstallPath"), std::nullopt);
    EXPECT_EQ(reader.status(), RegistryStatus::WrongType);
    EXPECT_EQ(reader.readString("Wide", 131), std::nullopt) << "a surrogate pair counts twice";
    EXPECT_EQ(reader.status(), RegistryStatus::TooLarge);
    EXPECT_TRUE(reader.readString("Wide", 132));
    // A read that succeeds sets the status back from the TooLarge of the read before.
    EXPECT_EQ(reader.status(), RegistryStatus::Ok);
    EXPECT_EQ(reader.readString("InstallPath", 260).value_or("").size(), 260u);
    // Access is fixed when the key is opened: openKey gives a key for reading, even though this
    // process has just written to the same key through createKey.
    EXPECT_FALSE(reader.writeString("X", "y"));
    EXPECT_EQ(reader.status(), RegistryStatus::AccessDenied) << "opened for reading";
}

TEST_F(RegistryTest, SubKeysEnumerateInRegistryOrderUntilTheListEnds) {
    Registry registry(folder_);
    // Created out of order, and with one lower-case name: comparing bytes would put r22.0 after
    // R24.0, because 'r' is greater than 'R'. The names with two parts also create their parent
    // R23.1, which is not listed by itself.
    for (const char* name : {"R23.1\\ACAD-7101:409", "r22.0", "R24.0", "R23.1\\ACAD-7101:407"}) {
        ASSERT_TRUE(registry.createKey(Hive::LocalMachine, std::string("Software\\Host\\") + name)) << name;
    }
    // Creating a key that exists opens it, and neither adds a second one nor renames it.
    RegistryKey key = registry.createKey(Hive::LocalMachine, "SOFTWARE\\HOST\\R23.1");
    ASSERT_TRUE(key) << registry.message();
    EXPECT_EQ(key.path(), "Software\\Host\\R23.1") << "the case of the first creation stays";

    key = registry.openKey(Hive::LocalMachine, "Software\\Host");
    ASSERT_TRUE(key) << registry.message();
    std::vector<std::string> names;
    // The index counts from 0 and grows until subKeyName gives nullopt. The status checked after
    // the loop then tells the end of the list from a failure.
    std::size_t index = 0;
    while (std::optional<std::string> name = key.subKeyName(index++)) names.push_back(*name);
    EXPECT_EQ(names, (std::vector<std::string>{"r22.0", "R23.1", "R24.0"}));
    EXPECT_EQ(key.status(), RegistryStatus::NotFound) << "the end of the list";
    key = registry.openKey(Hive::LocalMachine, "Software\\Host\\R23.1");
    ASSERT_TRUE(key) << registry.message();
    EXPECT_EQ(key.subKeyNames(), (std::vector<std::string>{"ACAD-7101:407", "ACAD-7101:409"}));
    // The empty path stands for the root of the hive. Software appears there once, although it was
    // also addressed as SOFTWARE.
    key = registry.openKey(Hive::LocalMachine, "");
    ASSERT_TRUE(key) << registry.message();
    EXPECT_EQ(key.subKeyNames(), (std::vector<std::string>{"Software"}));
}

TEST_F(RegistryTest, ConcurrentWritersLoseNothing) {
    // Four processes with 15 rounds of two values each make 120 writes to one hive file. A writer
    // that put back a state read before another's change would drop that change, and a value would
    // be missing below.
    constexpr int kWriters = 4;
    constexpr int kValues = 15;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Registry registry(folder_);
            bool ok = true;
            for (int v = 0; v < kValues && ok; ++v) {
                // Each writer also writes into its own key to change the file's shape.
                RegistryKey shared = registry.createKey(Hive::CurrentUser, "Software\\Shared");
                // The names differ by writer and round, from w0v0 to w3v14, so no writer
                // overwrites another's value and a missing one is a lost write.
                ok = shared && shared.writeDword('w' + std::to_string(w) + 'v' + std::to_string(v),
                                                 static_cast<std::uint32_t>(v));
                RegistryKey own = registry.createKey(Hive::CurrentUser, "Software\\Own" + std::to_string(w));
                ok = ok && own && own.writeString('v' + std::to_string(v), "x");
            }
            // Again _Exit, so that no child removes the folder while the others are writing. The
            // exit code is the one way the child's result reaches the parent.
            std::_Exit(ok ? 0 : 1);
        }
        children.push_back(child);
    }
    // All writers have to be finished before the result is read, or a value could be missing just
    // because it was not written yet.
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    Registry registry(folder_);
    RegistryKey key = registry.openKey(Hive::CurrentUser, "Software\\Shared");
    ASSERT_TRUE(key) << registry.message();
    for (int w = 0; w < kWriters; ++w) {
        for (int v = 0; v < kValues; ++v) {
            EXPECT_EQ(key.readDword('w' + std::to_string(w) + 'v' + std::to_string(v)), static_cast<std::uint32_t>(v));
        }
    }
    key = registry.openKey(Hive::CurrentUser, "Software");
    ASSERT_TRUE(key) << registry.message();
    // Shared and one Own key per writer: 4 + 1 = 5.
    EXPECT_EQ(key.subKeyNames().size(), kWriters + 1u);
    // A file with .tmp in its path would be an interim file that some write did not clear away.
    for (const auto& entry : fs::directory_iterator(folder_)) {
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << "left behind: " << entry.path();
    }
}

TEST_F(RegistryTest, MalformedHiveFileNamesFileAndLineAndIsNeverOverwritten) {
    // `line` is the line the message has to name, counted from 1, and `what` is a part of its
    // German text.
    struct Case {
        std::string text;
        int line;
        const char* what;
    };
    std::string tooDeep = "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER";
    // 513 parts below the root's name are one more than the 512 levels allowed; the root itself
    // does not count as a level.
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
        // The text that is too deep runs to over a thousand characters, so the trace shows the
        // beginning alone.
        SCOPED_TRACE(c.text.substr(0, 120));
        WriteHiveText(Hive::CurrentUser, c.text);
        Registry registry(folder_);
        std::string file = registry.hiveFile(Hive::CurrentUser).string();
        EXPECT_FALSE(registry.openKey(Hive::CurrentUser, "A"));
        EXPECT_EQ(registry.status(), RegistryStatus::Error);
        // The message begins with the file and the line, as in "file:3: ", and this must be at
        // position 0.
        EXPECT_EQ(registry.message().rfind(file + ":" + std::to_string(c.line) + ": ", 0), 0u) << registry.message();
        EXPECT_NE(registry.message().find(c.what), std::string::npos) << registry.message();
        // Creating a key means writing the whole hive back, and the parts that could not be read
        // would be lost. So createKey has to fail as openKey does, even for a key that has nothing
        // to do with the bad line.
        EXPECT_FALSE(registry.createKey(Hive::CurrentUser, "B"));
        EXPECT_EQ(registry.status(), RegistryStatus::Error);
        EXPECT_EQ(ReadAll(file), c.text) << "a malformed file stays as it was";
    }

    // A folder where the hive file belongs is named as such, not as an empty file.
    std::filesystem::remove(Registry(folder_).hiveFile(Hive::CurrentUser));
    // create_directory needs the name to be free, hence the removal of the last case's file before
    // it.
    std::filesystem::create_directory(Registry(folder_).hiveFile(Hive::CurrentUser));
    Registry registry(folder_);
    EXPECT_FALSE(registry.openKey(Hive::CurrentUser, "A"));
    EXPECT_EQ(registry.status(), RegistryStatus::Error);
    // No line number here, as there is no text to count lines in.
    EXPECT_EQ(registry.message(),
              registry.hiveFile(Hive::CurrentUser).string() + ": ist ein Ordner, keine Registrierungsdatei");
    EXPECT_FALSE(registry.createKey(Hive::CurrentUser, "B"));
}

TEST_F(RegistryTest, KeysGoAsDeepAsTheHiveFileCanHoldAndNoDeeper) {
    // Gives Software and levels - 1 further parts, so path(3) is Software\K\K, three levels below
    // the root.
    auto path = [](int levels) {
        std::string text = "Software";
        for (int level = 1; level < levels; ++level) text += "\\K";
        return text;
    };
    Registry registry(folder_);
    // One call creates the key together with its 511 missing parents.
    RegistryKey key = registry.createKey(Hive::CurrentUser, path(512));
    ASSERT_TRUE(key) << registry.message();
    ASSERT_TRUE(key.writeDword("Tief", 512));
    // Refused at creation, because a hive file with such a key would be rejected when read, as the
    // test of malformed files shows. One key too deep would make the whole hive unreadable.
    EXPECT_FALSE(registry.createKey(Hive::CurrentUser, path(513)));
    EXPECT_EQ(registry.status(), RegistryStatus::Error);
    EXPECT_NE(registry.message().find("tiefer als 512 Ebenen"), std::string::npos) << registry.message();
    // The refused attempt must leave the hive readable and the deepest allowed key in place.
    key = registry.openKey(Hive::CurrentUser, path(512));
    ASSERT_TRUE(key) << registry.message();
    EXPECT_EQ(key.readDword("Tief"), 512u);
}

TEST_F(RegistryTest, ALaterLineOfAValueNameReplacesTheValueInItsPlace) {
    // The key A comes up twice, the second time as [a] and with B in between, and both sections
    // feed one key. X takes the first place from x, y keeps its own, and z is added at the end.
    // The x in B belongs to another key and must not get mixed in.
    WriteHiveText(Hive::CurrentUser,
                  "Windows Registry Editor Version 5.00\r\n"
                  "[HKEY_CURRENT_USER\\A]\r\n\"x\"=\"1\"\r\n\"y\"=\"2\"\r\n"
                  "[HKEY_CURRENT_USER\\B]\r\n\"x\"=\"other key\"\r\n"
                  "[HKEY_CURRENT_USER\\a]\r\n\"X\"=dword:00000003\r\n\"z\"=\"4\"\r\n");
    Registry registry(folder_);
    RegistryKey key = registry.openKey(Hive::CurrentUser, "A");
    ASSERT_TRUE(key) << registry.message();
    EXPECT_EQ(key.valueNames(), (std::vector<std::string>{"X", "y", "z"}));  // spelt as the later line
    // The type changes with the value: the text "1" has become the number 3.
    EXPECT_EQ(key.readDword("x"), 3u);
}

TEST_F(RegistryTest, WritingKeepsWhatItDoesNotUnderstand) {
    // The text starts with a UTF-8 byte order mark, which must not spoil the check of the first
    // line. It holds a default value, binary data over two lines and an expandable string, kinds
    // that the write methods used here do not produce.
    WriteHiveText(Hive::CurrentUser,
                  "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n"
                  "; a comment\r\n"
                  "[HKEY_CURRENT_USER\\Software\\Keep]\r\n"
                  "@=\"default\"\r\n"
                  "\"Binary\"=hex:01,02,\\\r\n"
                  "  03,04\r\n"
                  "\"Expand\"=hex(2):25,00,00,00\r\n");
    Registry registry(folder_);
    RegistryKey key = registry.createKey(Hive::CurrentUser, "Software\\Keep");
    ASSERT_TRUE(key) << registry.message();
    ASSERT_TRUE(key.writeString("New", "value"));
    // The empty name addresses the default value, which the file writes as @.
    EXPECT_EQ(key.readString(""), "default");
    EXPECT_EQ(key.valueNames(), (std::vector<std::string>{"", "Binary", "Expand", "New"}));
    EXPECT_EQ(key.readString("New"), "value");
    std::string file = ReadAll(registry.hiveFile(Hive::CurrentUser));
    // Searched for as one piece, so the old values have to keep their order, their notation and
    // even the line break and indent inside the binary data. The new value follows as the last.
    EXPECT_NE(file.find("@=\"default\"\r\n\"Binary\"=hex:01,02,\\\r\n  03,04\r\n\"Expand\"=hex(2):25,00,00,00\r\n"
                        "\"New\"=\"value\"\r\n"),
              std::string::npos)
        << file;
    // The format gives each text value one line, so text with a line feed is refused before
    // anything is written, and the file compared below stays the same.
    EXPECT_FALSE(key.writeString("Bad", "two\nlines"));
    EXPECT_EQ(key.status(), RegistryStatus::Error);
    EXPECT_EQ(ReadAll(registry.hiveFile(Hive::CurrentUser)), file);
}

// A program that does not look at a value's type reads every text type.
TEST_F(RegistryTest, TextOfAnyStringType) {
    using testing_support::HexStringValue;
    ::setenv("CADHOST_TEST_ROOT", "/opt/tiefmark", 1);
    ::unsetenv("CADHOST_TEST_UNSET");
    // Type 2 is an expandable string and type 7 a list of strings, both stored as UTF-16 bytes
    // with the low byte first: 41,00,42,00,00,00 is "AB" with its end mark. Odd begins with the
    // unit D800, which needs a partner and has none. Binary holds the bytes of the text "A", but
    // its type does not call them text.
    WriteHiveText(Hive::LocalMachine,
                  "Windows Registry Editor Version 5.00\r\n\r\n"
                  "[HKEY_LOCAL_MACHINE\\Software\\Types]\r\n"
                  "\"Plain\"=\"C:\\\\Tiefmark\"\r\n"
                  "\"Expand\"=" +
                      HexStringValue(2, {"%CADHOST_TEST_ROOT%\\Tiefmark"}) +
                      "\r\n"
                      "\"Unset\"=" +
                      HexStringValue(2, {"%CADHOST_TEST_UNSET%\\x %"}) +
                      "\r\n"
                      "\"Multi\"=" +
                      HexStringValue(7, {"erste", "zweite"}) +
                      "\r\n"
                      "\"Umlaut\"=" +
                      HexStringValue(2, {"D:\\Gew\xC3\xA4sser"}) +
                      "\r\n"
                      "\"Continued\"=hex(2):41,00,\\\r\n  42,00,00,00\r\n"
                      "\"Number\"=dword:00000007\r\n"
                      "\"Binary\"=hex:41,00,00,00\r\n"
                      "\"Odd\"=hex(2):00,d8,41,00,00,00\r\n");
    Registry registry(folder_);
    RegistryKey key = registry.openKey(Hive::LocalMachine, "Software\\Types");
    ASSERT_TRUE(key) << registry.message();
    struct Case {
        const char* name;
        std::optional<std::string> text;
        RegistryStatus status;
    };
    // A variable that is not set stays in the text with its percent signs, and so does a single
    // percent sign. Of a list the first string is returned. A break inside the hex data makes no
    // difference to the text.
    const Case cases[] = {
        {"Plain", "C:\\Tiefmark", RegistryStatus::Ok},
        {"Expand", "/opt/tiefmark\\Tiefmark", RegistryStatus::Ok},
        {"Unset", "%CADHOST_TEST_UNSET%\\x %", RegistryStatus::Ok},
        {"Multi", "erste", RegistryStatus::Ok},
        {"Umlaut", "D:\\Gew\xC3\xA4sser", RegistryStatus::Ok},
        {"Continued", "AB", RegistryStatus::Ok},
        {"Number", std::nullopt, RegistryStatus::WrongType},
        {"Binary", std::nullopt, RegistryStatus::WrongType},
        {"Odd", std::nullopt, RegistryStatus::WrongType},  // a lone surrogate is no text
        {"Missing", std::nullopt, RegistryStatus::NotFound},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(key.readText(c.name), c.text) << c.name;
        EXPECT_EQ(key.status(), c.status) << c.name;
    }
    // The size rule holds for what the reader gets, the expanded text.
    EXPECT_EQ(key.readText("Expand", 22), "/opt/tiefmark\\Tiefmark");
    // /opt/tiefmark has 13 units and \Tiefmark has 9, so 22 just fits and 21 is one short. The
    // stored text with the variable's name has 28 and would fail at both limits.
    EXPECT_EQ(key.readText("Expand", 21), std::nullopt);
    EXPECT_EQ(key.status(), RegistryStatus::TooLarge);
    // readString keeps to REG_SZ.
    EXPECT_EQ(key.readString("Expand"), std::nullopt);
    EXPECT_EQ(key.status(), RegistryStatus::WrongType);
    ::unsetenv("CADHOST_TEST_ROOT");
}

TEST_F(RegistryTest, TheMachinesKeysLieBelowTheFoldersOwnAndAreNeverWritten) {
    const fs::path machineFolder = folder_ / "machine";
    // The empty second argument means no machine folder, so this registry writes its own hives
    // like any other. The folder it fills plays the machine's part for `user` below.
    Registry machine(machineFolder, {});
    RegistryKey key = machine.createKey(Hive::LocalMachine, "Software\\Vendor\\Product");
    ASSERT_TRUE(key);
    key.writeString("InstallPath", "/usr/share/product");
    key.writeString("Language", "Deutsch");
    ASSERT_TRUE(machine.createKey(Hive::LocalMachine, "Software\\Vendor\\Machine only"));
    // Put there for a check further down: this key must stay invisible to `user`, because the
    // machine folder's user hive is not consulted.
    ASSERT_TRUE(machine.createKey(Hive::CurrentUser, "Software\\Vendor"));
    // Taken before `user` exists, so the comparison below would show any byte that `user` writes
    // to the machine's hive.
    const std::string machineHive = ReadAll(machine.hiveFile(Hive::LocalMachine));

    Registry user(folder_ / "user", machineFolder);
    EXPECT_EQ(user.machineFolder(), machineFolder);
    // Only the machine has it: read as it is there.
    key = user.openKey(Hive::LocalMachine, "software\\vendor\\product");
    ASSERT_TRUE(key) << user.message();
    EXPECT_EQ(key.readString("InstallPath"), "/usr/share/product");
    // A key that exists in the machine's folder alone is still found without regard to case and
    // answers in the machine's spelling.
    EXPECT_EQ(key.path(), "Software\\Vendor\\Product");

    // Written by the user: into the folder's own hive, shadowing the machine's
    // value of the name and keeping the others.
    key = user.createKey(Hive::LocalMachine, "Software\\Vendor\\Product");
    ASSERT_TRUE(key);
    EXPECT_TRUE(key.writeString("Language", "English"));
    ASSERT_TRUE(user.createKey(Hive::LocalMachine, "Software\\Vendor\\User only"));
    key = user.openKey(Hive::LocalMachine, "Software\\Vendor\\Product");
    EXPECT_EQ(key.readString("Language"), "English");
    // The user's key holds Language alone; for InstallPath the read falls through to the machine's
    // key of the same path.
    EXPECT_EQ(key.readString("InstallPath"), "/usr/share/product");
    // The folder's own values come first, then those that only the machine has. Language exists in
    // both and is listed once.
    EXPECT_EQ(key.valueNames(), (std::vector<std::string>{"Language", "InstallPath"}));
    key = user.openKey(Hive::LocalMachine, "Software\\Vendor");
    // The subkeys of both folders form one sorted list. Product lies in both and appears once.
    EXPECT_EQ(key.subKeyNames(), (std::vector<std::string>{"Machine only", "Product", "User only"}));
    EXPECT_EQ(ReadAll(machine.hiveFile(Hive::LocalMachine)), machineHive);

    // HKEY_CURRENT_USER is the folder's alone; a registry on the machine's own
    // folder, or without one, sees one hive file.
    EXPECT_FALSE(user.openKey(Hive::CurrentUser, "Software\\Vendor"));
    EXPECT_EQ(user.status(), RegistryStatus::NotFound);
    // If both folders are the same, the machine folder is dropped, as the two layers would be one
    // file.
    EXPECT_TRUE(Registry(machineFolder, machineFolder).machineFolder().empty());
    // Without the machine folder its keys are gone from view, so nothing of them was copied into
    // the user's folder.
    EXPECT_FALSE(Registry(folder_ / "user", {}).openKey(Hive::LocalMachine, "Software\\Vendor\\Machine only"));

    // A machine hive that cannot be read is reported, not taken as empty.
    std::ofstream(machine.hiveFile(Hive::LocalMachine), std::ios::binary) << "not a registry\n";
    // This key lies in the user's own hive, and opening it fails all the same. With one layer
    // unreadable the answer could lack values or hide that the machine has them, so an error is
    // given instead of half a result.
    EXPECT_FALSE(user.openKey(Hive::LocalMachine, "Software\\Vendor\\User only"));
    EXPECT_EQ(user.status(), RegistryStatus::Error);
    EXPECT_NE(user.message().find("HKEY_LOCAL_MACHINE.reg:1"), std::string::npos) << user.message();
}

TEST_F(RegistryTest, DeletingAKeyTakesItsWholeTreeAndNothingElse) {
    Registry registry(folder_, {});
    // Creates A, B and C in one call; deleting B below has to take C along and leave A.
    RegistryKey key = registry.createKey(Hive::LocalMachine, "Software\\A\\B\\C");
    ASSERT_TRUE(key);
    key.writeString("Value", "1");
    ASSERT_TRUE(registry.createKey(Hive::LocalMachine, "Software\\A\\Kept"));
    // Deleting ignores letter case, as opening does.
    EXPECT_TRUE(registry.deleteKey(Hive::LocalMachine, "software\\a\\b"));
    EXPECT_FALSE(registry.openKey(Hive::LocalMachine, "Software\\A\\B\\C"));
    EXPECT_EQ(registry.openKey(Hive::LocalMachine, "Software\\A").subKeyNames(), (std::vector<std::string>{"Kept"}));
    // Three ways to fail: the key has just been deleted, the hive has no file yet, and the empty
    // path means the root. The root cannot be deleted, and this is reported as Error, not as a key
    // that was not found.
    for (const auto& [hive, path, status] : {std::tuple{Hive::LocalMachine, "Software\\A\\B", RegistryStatus::NotFound},
                                             std::tuple{Hive::CurrentUser, "Software", RegistryStatus::NotFound},
                                             std::tuple{Hive::LocalMachine, "", RegistryStatus::Error}}) {
        EXPECT_FALSE(registry.deleteKey(hive, path)) << path;
        EXPECT_EQ(registry.status(), status) << path;
    }
}

TEST_F(RegistryTest, AnInMemoryCopyReadsTheFolderAndWritesNoFile) {
    const fs::path machineFolder = folder_ / "machine";
    const fs::path userFolder = folder_ / "user";
    Registry machine(machineFolder, {});
    // The three set-up writes are not checked here; the reads through the copy below would miss a
    // value that failed to be written.
    machine.createKey(Hive::LocalMachine, "Software\\Vendor").writeString("InstallPath", "/usr/share/product");
    Registry user(userFolder, machineFolder);
    user.createKey(Hive::LocalMachine, "Software\\Vendor").writeString("Language", "Deutsch");
    user.createKey(Hive::CurrentUser, "Software\\Vendor\\Recent").writeDword("Count", 3);
    // Maps each path to its content, with empty text for folders, so comparing two of these maps
    // shows changed bytes as well as files or folders that came or went.
    const auto files = [&] {
        std::map<std::string, std::string> contents;
        for (const auto& entry : fs::recursive_directory_iterator(folder_))
            contents[entry.path().string()] = entry.is_regular_file() ? ReadAll(entry.path()) : "";
        return contents;
    };
    // Taken before the copy is made, so that anything inMemoryCopy itself might create would show
    // too.
    const auto before = files();

    Registry copy = Registry::inMemoryCopy(userFolder, machineFolder);
    EXPECT_TRUE(copy.isInMemory());
    RegistryKey key = copy.openKey(Hive::LocalMachine, "software\\vendor");
    ASSERT_TRUE(key) << copy.message();
    // InstallPath comes from the machine's folder and Language from the user's: the copy sees both
    // layers, as a registry on the files does.
    EXPECT_EQ(key.readString("InstallPath"), "/usr/share/product");
    EXPECT_EQ(key.readString("Language"), "Deutsch");
    EXPECT_EQ(copy.openKey(Hive::CurrentUser, "Software\\Vendor\\Recent").readDword("Count"), 3u);

    key = copy.createKey(Hive::LocalMachine, "Software\\Vendor\\Run");
    ASSERT_TRUE(key) << copy.message();
    EXPECT_TRUE(key.writeString("InstallPath", "/tmp/run"));
    EXPECT_TRUE(key.writeDword("Flags", 7));
    EXPECT_TRUE(copy.deleteKey(Hive::CurrentUser, "Software\\Vendor\\Recent"));
    // Fails because the deletion before it took effect in memory, although the key is still in the
    // user's file.
    EXPECT_FALSE(copy.deleteKey(Hive::CurrentUser, "Software\\Vendor\\Recent"));
    EXPECT_EQ(copy.status(), RegistryStatus::NotFound);
    // Copies of the object share what was written; the folder's files and
    // any other registry on them do not see it.
    const Registry shared = copy;
    EXPECT_EQ(shared.openKey(Hive::LocalMachine, "Software\\Vendor\\Run").readString("InstallPath"), "/tmp/run");
    EXPECT_EQ(shared.openKey(Hive::LocalMachine, "Software\\Vendor\\Run").readDword("Flags"), 7u);
    EXPECT_FALSE(shared.openKey(Hive::CurrentUser, "Software\\Vendor\\Recent"));
    // A registry on the files still finds the deleted key and, in the next check, does not find
    // the one created in memory.
    EXPECT_TRUE(Registry(userFolder, machineFolder).openKey(Hive::CurrentUser, "Software\\Vendor\\Recent"));
    EXPECT_FALSE(Registry(userFolder, machineFolder).openKey(Hive::LocalMachine, "Software\\Vendor\\Run"));
    EXPECT_EQ(files(), before);

    // A folder that does not exist is an empty registry, and stays absent.
    Registry none = Registry::inMemoryCopy(folder_ / "none", {});
    // Writing works without a folder, since the key lives in memory; a registry on files would
    // have had to create one.
    EXPECT_TRUE(none.createKey(Hive::CurrentUser, "Software").writeString("A", "b"));
    EXPECT_EQ(none.openKey(Hive::CurrentUser, "Software").readString("A"), "b");
    EXPECT_FALSE(fs::exists(folder_ / "none"));

    // A malformed hive fails as on the file, naming file and line.
    WriteHiveText(Hive::CurrentUser, "REGEDIT4\n");
    // From here folder_ itself serves as the registry's folder. Until now it held just the two
    // subfolders and no hive file of its own.
    Registry broken = Registry::inMemoryCopy(folder_, {});
    const std::string file = broken.hiveFile(Hive::CurrentUser).string();
    EXPECT_FALSE(broken.openKey(Hive::CurrentUser, "A"));
    EXPECT_EQ(broken.message().rfind(file + ":1: ", 0), 0u) << broken.message();
    // Even in memory a key cannot be created in a hive that failed to load, so the rules are the
    // same as on the file.
    EXPECT_FALSE(broken.createKey(Hive::CurrentUser, "B"));
    EXPECT_EQ(broken.status(), RegistryStatus::Error);
    // The failure belongs to one hive: the machine hive has no file here, counts as empty and
    // takes the key.
    EXPECT_TRUE(broken.createKey(Hive::LocalMachine, "B"));
}

TEST(MachineRegistryFolder, EnvironmentElseBesideTheHostsInstallation) {
    const char* old = std::getenv("CADHOST_MACHINE_REGISTRY");
    // Copied, because the pointer from getenv may no longer be valid once setenv has changed the
    // variable. Afterwards `old` serves just to tell whether it was set.
    const std::string kept = old ? old : "";
    ::setenv("CADHOST_MACHINE_REGISTRY", "/m", 1);
    EXPECT_EQ(cad::MachineRegistryFolder(), fs::path("/m"));
    ::unsetenv("CADHOST_MACHINE_REGISTRY");
    // The build tree is laid out as an installation: lib/ beside share/cadhost.
    EXPECT_EQ(cad::MachineRegistryFolder(),
              fs::weakly_canonical(TIEFMARK_BINARY_DIR) / "var" / "lib" / "cadhost" / "registry");
    // If the variable was not set at the start, the unsetenv above has already put things back.
    if (old) ::setenv("CADHOST_MACHINE_REGISTRY", kept.c_str(), 1);
}

TEST(DefaultRegistryFolder, EnvironmentBeforeConfigurationFolderBeforeHome) {
    // A null pointer stands for "was not set", which differs from being set to empty text, so the
    // variable is then removed instead of set.
    auto restore = [](const char* name, const char* old) {
        if (old != nullptr)
            ::setenv(name, old, 1);
        else
            ::unsetenv(name);
    };
    std::string oldRegistry = std::getenv("CADHOST_REGISTRY") ? std::getenv("CADHOST_REGISTRY") : "";
    // Kept beside the value, as an empty string alone could mean unset or set to nothing.
    bool hadRegistry = std::getenv("CADHOST_REGISTRY") != nullptr;
    std::string oldConfig = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    bool hadConfig = std::getenv("XDG_CONFIG_HOME") != nullptr;
    std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";

    ::setenv("CADHOST_REGISTRY", "/r", 1);
    ::setenv("XDG_CONFIG_HOME", "/c", 1);
    ::setenv("HOME", "/h", 1);
    // All three variables are set at first and are then removed from the strongest down, so each
    // check shows which one takes over.
    EXPECT_EQ(cad::DefaultRegistryFolder(), fs::path("/r"));
    ::unsetenv("CADHOST_REGISTRY");
    // CADHOST_REGISTRY names the folder itself, while XDG_CONFIG_HOME is a base below which
    // cadhost/registry is added. For HOME it is .config/cadhost/registry.
    EXPECT_EQ(cad::DefaultRegistryFolder(), fs::path("/c/cadhost/registry"));
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(cad::DefaultRegistryFolder(), fs::path("/h/.config/cadhost/registry"));

    // The environment belongs to the whole process, so tests running later would otherwise see the
    // folders set here.
    restore("CADHOST_REGISTRY", hadRegistry ? oldRegistry.c_str() : nullptr);
    restore("XDG_CONFIG_HOME", hadConfig ? oldConfig.c_str() : nullptr);
    ::setenv("HOME", oldHome.c_str(), 1);
}

}  // namespace
