/*
 * Checks the registry access whose hives are files in a folder, here a fresh temporary one for
 * each test. One test tells a missing key from a hive file that cannot be read; the other creates
 * keys in the user hive, writes through them, lets them go and reads the result back through newly
 * opened keys.
 */
#include "host_registry_access.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace veltrup::linux_host {
namespace {

using testing_support::TempFolder;
constexpr auto HKLM = RegistryHive::LocalMachine;
constexpr auto HKCU = RegistryHive::CurrentUser;

class HostRegistryAccessTest : public ::testing::Test {
protected:
    TempFolder folder;
    HostRegistryAccess registry{folder.path()};
};

TEST_F(HostRegistryAccessTest, TellsAMissingKeyFromAnUnreadableHive) {
    std::unique_ptr<RegistryKey> key;
    EXPECT_EQ(registry.OpenForRead(HKLM, "Software\\Autodesk\\AutoCAD\\R23.1", key), RegistryResult::NotFound);
    // The same path now gives Failed instead of NotFound, because the hive file exists but does
    // not parse, and message() then has a text.
    folder.write("HKEY_LOCAL_MACHINE.reg", "this is no registry file\n");
    EXPECT_EQ(registry.OpenForRead(HKLM, "Software\\Autodesk\\AutoCAD\\R23.1", key), RegistryResult::Failed);
    EXPECT_FALSE(registry.message().empty());
}

TEST_F(HostRegistryAccessTest, WritesAndReadsBackKeysAndValues) {
    std::unique_ptr<RegistryKey> key;
    ASSERT_EQ(registry.Create(HKCU, "Software\\Test\\B", key), RegistryResult::Ok);
    EXPECT_TRUE(key->SetText("LOADER", "/opt/Gew\xC3\xA4sser/M.arx"));
    EXPECT_TRUE(key->SetDword("LOADCTRLS", 2));
    key.reset();
    ASSERT_EQ(registry.Create(HKCU, "Software\\Test\\A", key), RegistryResult::Ok);
    key.reset();

    std::unique_ptr<RegistryKey> parent;
    // The path is in lower case on purpose, as lookup ignores case. B was created before A, yet
    // sub-keys come in ascending order.
    ASSERT_EQ(registry.OpenForRead(HKCU, "software\\test", parent), RegistryResult::Ok);
    EXPECT_EQ(parent->SubKeyName(0), "A");
    EXPECT_EQ(parent->SubKeyName(1), "B");
    EXPECT_EQ(parent->SubKeyName(2), std::nullopt);

    std::unique_ptr<RegistryKey> read;
    ASSERT_EQ(registry.OpenForRead(HKCU, "Software\\Test\\B", read), RegistryResult::Ok);
    // The text has 19 characters, so it fits a limit of 255 but not one of 10.
    EXPECT_EQ(read->QueryText("LOADER", 255), "/opt/Gew\xC3\xA4sser/M.arx");
    EXPECT_EQ(read->QueryText("LOADER", 10), std::nullopt);      // too long counts as absent
    EXPECT_EQ(read->QueryText("LOADCTRLS", 255), std::nullopt);  // not text
    EXPECT_EQ(read->QueryText("DESCRIPTION", 255), std::nullopt);
    EXPECT_FALSE(read->SetText("X", "read-only key"));
}

}  // namespace
}  // namespace veltrup::linux_host
