/*
 * Checks how WriteRegistrations turns a RegistrarState into registry keys and how
 * MarkRegisteredInstallations turns existing keys back into selection flags, on a MemoryRegistry
 * instead of a real one. A test builds a state, passes it to the function together with a
 * registry, and then looks values up by path or compares the counter createCalls. The expected
 * path is the installation's key, then Applications, then the application's name, in the current
 * user's hive. State and registry are local to each test, so the tests depend on no order.
 */
#include "veltrup/registration_writer.h"

#include <gtest/gtest.h>

#include "memory_registry.h"

namespace veltrup {
namespace {

using testing::MemoryRegistry;
using testing::RegistryValue;
constexpr auto HKCU = RegistryHive::CurrentUser;

const std::string kAcad = "Software\\Autodesk\\AutoCAD\\R23.1\\ACAD-5101:407";
const std::string kBrics = "Software\\Bricsys\\Bricscad\\V20\\de_DE";

RegistrarState TwoByTwo() {
    RegistrarState state;
    state.installations = {{"AutoCAD 2020 - Deutsch", kAcad, true}, {"Bricscad V20 - de_DE", kBrics, true}};
    state.applications = {{"CHVTRinnwerk", "Tiefmark", "2", "/reg/CHVTRinnwerk.arx"},
                          {"CHVTObjects", "Objekte", "abc", "/reg/CHVTObjects.dbx"}};
    return state;
}

TEST(WriteRegistrationsTest, WritesOneKeyPerInstallationAndApplication) {
    MemoryRegistry registry;
    RegistrarState state = TwoByTwo();
    ASSERT_TRUE(WriteRegistrations(state, registry));

    // Registration is per user, so the machine's hive has to stay empty.
    EXPECT_TRUE(registry.Contents(RegistryHive::LocalMachine).empty());
    for (const std::string& installation : {kAcad, kBrics}) {
        const std::string first = installation + "\\Applications\\CHVTRinnwerk";
        EXPECT_EQ(*registry.Value(HKCU, first, "DESCRIPTION"), RegistryValue(std::string("Tiefmark")));
        EXPECT_EQ(*registry.Value(HKCU, first, "LOADCTRLS"), RegistryValue(std::uint32_t{2}));
        EXPECT_EQ(*registry.Value(HKCU, first, "LOADER"), RegistryValue(std::string("/reg/CHVTRinnwerk.arx")));
        const std::string second = installation + "\\Applications\\CHVTObjects";
        EXPECT_EQ(*registry.Value(HKCU, second, "LOADCTRLS"), RegistryValue(std::uint32_t{0}));
        EXPECT_EQ(*registry.Value(HKCU, second, "LOADER"), RegistryValue(std::string("/reg/CHVTObjects.dbx")));
    }
    // Two selected installations times two applications give four; parents such as Applications
    // take no call of their own.
    EXPECT_EQ(registry.createCalls, 4);
}

TEST(WriteRegistrationsTest, LoadFlagsAreTheLeadingInteger) {
    // Reading stops at the first character that is no digit, so "13x" gives 13, and text without a
    // leading number gives 0. 4294967296 is 2^32 and ends at the largest signed 32-bit value
    // instead of wrapping to 0. "-1" keeps its 32-bit pattern.
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"2", 2}, {"abc", 0}, {"", 0}, {"13x", 13}, {"4294967296", 2147483647u}, {"-1", 0xFFFFFFFFu}};
    for (const auto& [text, expected] : cases) {
        // A new registry per case keeps an earlier case's value from passing for this one.
        MemoryRegistry registry;
        RegistrarState state;
        state.installations = {{"a", kAcad, true}};
        state.applications = {{"M", "d", text, "/reg/M.arx"}};
        WriteRegistrations(state, registry);
        EXPECT_EQ(*registry.Value(HKCU, kAcad + "\\Applications\\M", "LOADCTRLS"), RegistryValue(expected)) << text;
    }
}

TEST(WriteRegistrationsTest, KeepsOtherValuesAndKeysAndIsIdempotent) {
    MemoryRegistry registry;
    const std::string key = kAcad + "\\Applications\\CHVTRinnwerk";
    registry.SetValue(HKCU, key, "LOADER", std::string("old"));
    registry.SetValue(HKCU, key, "Commands", std::string("kept"));
    registry.AddKey(HKCU, key + "\\Groups");
    RegistrarState state = TwoByTwo();
    ASSERT_TRUE(WriteRegistrations(state, registry));
    // A copy, not a reference: a reference would follow the second write, and the comparison below
    // would prove nothing.
    const MemoryRegistry::Hive once = registry.Contents(HKCU);
    ASSERT_TRUE(WriteRegistrations(state, registry));

    EXPECT_EQ(*registry.Value(HKCU, key, "LOADER"), RegistryValue(std::string("/reg/CHVTRinnwerk.arx")));
    EXPECT_EQ(*registry.Value(HKCU, key, "Commands"), RegistryValue(std::string("kept")));
    EXPECT_TRUE(registry.HasKey(HKCU, key + "\\Groups"));
    // Equal sizes rule out keys added by the second run; at() in the loop throws if one has gone.
    ASSERT_EQ(registry.Contents(HKCU).size(), once.size());
    for (const auto& [path, data] : once) {
        EXPECT_EQ(registry.Contents(HKCU).at(path).values, data.values) << path;
    }
}

TEST(WriteRegistrationsTest, CoversSelectedInstallationsOnly) {
    MemoryRegistry registry;
    RegistrarState state = TwoByTwo();
    state.installations[0].selected = false;
    ASSERT_TRUE(WriteRegistrations(state, registry));
    EXPECT_FALSE(registry.HasKey(HKCU, kAcad));
    EXPECT_TRUE(registry.HasKey(HKCU, kBrics + "\\Applications\\CHVTObjects"));

    MemoryRegistry untouched;
    RegistrarState none;
    EXPECT_TRUE(WriteRegistrations(none, untouched));
    // No installation means nothing to write, which counts as success.
    EXPECT_EQ(untouched.createCalls, 0);
}

TEST(WriteRegistrationsTest, SkipsKeysThatCannotBeCreatedAndWritesTheRest) {
    MemoryRegistry registry;
    // One refused key of four makes the result false, yet the rest of the same installation and
    // the other installation are still written.
    registry.FailKey(HKCU, kAcad + "\\Applications\\CHVTRinnwerk");
    RegistrarState state = TwoByTwo();
    EXPECT_FALSE(WriteRegistrations(state, registry));
    EXPECT_FALSE(registry.HasKey(HKCU, kAcad + "\\Applications\\CHVTRinnwerk"));
    EXPECT_TRUE(registry.HasKey(HKCU, kAcad + "\\Applications\\CHVTObjects"));
    EXPECT_TRUE(registry.HasKey(HKCU, kBrics + "\\Applications\\CHVTRinnwerk"));
}

TEST(MarkRegisteredInstallationsTest, LooksAtTheFirstApplicationOnly) {
    MemoryRegistry registry;
    registry.AddKey(HKCU, kAcad + "\\APPLICATIONS\\chvtrinnwerk");  // keys ignore letter case
    registry.AddKey(HKCU, kBrics + "\\Applications\\CHVTObjects");
    RegistrarState state = TwoByTwo();
    // Marking sets flags and does not clear them, so they have to start cleared for the result to
    // show.
    SetAllSelected(state, false);
    MarkRegisteredInstallations(state, registry);
    EXPECT_TRUE(state.installations[0].selected);
    EXPECT_FALSE(state.installations[1].selected);

    // A flag already set stays set.
    SetAllSelected(state, true);
    MarkRegisteredInstallations(state, registry);
    EXPECT_TRUE(state.installations[1].selected);
    EXPECT_EQ(registry.createCalls, 0);
}

}  // namespace
}  // namespace veltrup
