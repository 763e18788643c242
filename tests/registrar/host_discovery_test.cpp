/*
 * Checks the search for installed CAD programs against a registry held in memory, so no real
 * installation is needed. Each test writes keys in the layout of the two hosts, root, version,
 * then product or language, and runs the search for one version or for a whole list of versions.
 * The searches for one version report a status next to their finds; the search over the list uses
 * it to tell a version that is not installed, which is skipped, from a real error, which fails the
 * whole search.
 */
#include "veltrup/host_discovery.h"

#include <gtest/gtest.h>

#include "memory_registry.h"

namespace veltrup {
namespace {

using testing::MemoryRegistry;
constexpr auto HKLM = RegistryHive::LocalMachine;

TEST(MeetsMinimumVersionTest, ComparesMinorThenPatchAsIntegers) {
    struct Case {
        const char* fullVersion;
        const char* minMinor;
        const char* minPatch;
        bool accepted;
    };
    const Case cases[] = {
        {"19.2.07.1", "2", "07", true}, {"19.2.07.1", "2", "8", false},
        {"19.2.07.1", "1", "99", true},  // minor 2 beats 1 whatever the patch
        {"19.2.07.1", "3", "0", false}, {"19.2.07.1", "0", "0", true},
        {"19.2.7", "2", "007", true},                               // 7 and 007 are the same number
        {"21", "0", "21", true},                                    // no dot: minor 0, patch the whole number
        {"21", "0", "22", false},       {"21.5", "0", "5", true},   // one dot: minor 0, patch the rest
        {"21.5", "1", "0", false},      {"V.x.y", "0", "0", true},  // no digits: 0.0
        {"20.-1.3", "0", "0", false},                               // a negative minor is below every minimum
        {"20.3.1", "", "", true},                                   // empty minima count as 0
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MeetsMinimumVersion(c.fullVersion, c.minMinor, c.minPatch), c.accepted)
            << c.fullVersion << " against " << c.minMinor << "." << c.minPatch;
    }
}

class HostDiscoveryTest : public ::testing::Test {
protected:
    // A null name or language leaves that value out while the key itself still exists, which is
    // how the tests build incomplete installations.
    void AddAutoCad(const std::string& version, const std::string& product, const char* name, const char* language) {
        const std::string path = "Software\\Autodesk\\AutoCAD\\" + version + "\\" + product;
        registry.AddKey(HKLM, path);
        if (name) registry.SetValue(HKLM, path, "ProductName", std::string(name));
        if (language) registry.SetValue(HKLM, path, "Language", std::string(language));
    }
    void AddBricsCad(const std::string& version, const std::string& product, const char* full) {
        // Here the last part of the path is the language, such as de_DE, and the full version is
        // the value the minimum is checked against.
        const std::string path = "Software\\Bricsys\\Bricscad\\" + version + "\\" + product;
        registry.AddKey(HKLM, path);
        if (full) registry.SetValue(HKLM, path, "FullVersion", std::string(full));
    }
    MemoryRegistry registry;
};

// Of five products only the two with both values as text are found. The display name joins them as
// "ProductName - Language".
TEST_F(HostDiscoveryTest, FirstHostListsSubKeysWithProductNameAndLanguage) {
    AddAutoCad("R23.1", "ACAD-5101:407", "AutoCAD 2020", "Deutsch");
    AddAutoCad("R23.1", "ACAD-5101:409", "AutoCAD 2020", "English");
    AddAutoCad("R23.1", "ACAD-5102:407", "AutoCAD Map 3D 2020", nullptr);  // no Language
    AddAutoCad("R23.1", "ACAD-5103:407", nullptr, "Deutsch");
    registry.SetValue(HKLM, "Software\\Autodesk\\AutoCAD\\R23.1\\ACAD-5104:407", "ProductName",
                      std::uint32_t{7});  // not text
    // The language is valid, so only the numeric ProductName can keep this product out.
    registry.SetValue(HKLM, "Software\\Autodesk\\AutoCAD\\R23.1\\ACAD-5104:407", "Language", std::string("Deutsch"));

    const DiscoveryResult result = FindAutoCadInstallations(registry, "R23.1");
    ASSERT_EQ(result.status, RegistryResult::Ok);
    ASSERT_EQ(result.found.size(), 2u);
    EXPECT_EQ(result.found[0].displayName, "AutoCAD 2020 - Deutsch");
    EXPECT_EQ(result.found[0].registryKey, "Software\\Autodesk\\AutoCAD\\R23.1\\ACAD-5101:407");
    EXPECT_EQ(result.found[1].displayName, "AutoCAD 2020 - English");

    // A version without a key is reported as NotFound, which differs from a version whose key
    // exists but yields no finds.
    EXPECT_EQ(FindAutoCadInstallations(registry, "R24.0").status, RegistryResult::NotFound);
}

TEST_F(HostDiscoveryTest, ValuesLongerThan255CharactersCountAsAbsent) {
    // The two lengths mark the limit: 255 characters are still accepted, 256 are not. The overlong
    // value drops its own product and leaves the other one in the result.
    AddAutoCad("R23.0", "A", std::string(255, 'p').c_str(), "Deutsch");
    AddAutoCad("R23.0", "B", std::string(256, 'p').c_str(), "Deutsch");
    const DiscoveryResult result = FindAutoCadInstallations(registry, "R23.0");
    ASSERT_EQ(result.found.size(), 1u);
    EXPECT_EQ(result.found[0].registryKey, "Software\\Autodesk\\AutoCAD\\R23.0\\A");
}

TEST_F(HostDiscoveryTest, SecondHostChecksTheMinimumVersion) {
    AddBricsCad("V19", "de_DE", "19.2.07.1");
    AddBricsCad("V19", "en_US", "19.1.20.3");
    AddBricsCad("V19", "fr_FR", nullptr);
    // de_DE meets 2.07 exactly. en_US has minor 1 and fails although its patch 20 is higher, and
    // fr_FR has no version to compare.
    const DiscoveryResult result = FindBricsCadInstallations(registry, "V19", "2", "07");
    ASSERT_EQ(result.status, RegistryResult::Ok);
    ASSERT_EQ(result.found.size(), 1u);
    EXPECT_EQ(result.found[0].displayName, "Bricscad V19 - de_DE");
    EXPECT_EQ(result.found[0].registryKey, "Software\\Bricsys\\Bricscad\\V19\\de_DE");
    // Even the lowest minimum leaves fr_FR out: a missing FullVersion is not treated as version
    // 0.0.
    EXPECT_EQ(FindBricsCadInstallations(registry, "V19", "0", "0").found.size(), 2u);
}

// One failing product key discards the readable one beside it as well, so a version is reported
// completely or not at all.
TEST_F(HostDiscoveryTest, AnUnreadableInstallationKeyDropsItsVersion) {
    AddAutoCad("R23.1", "ACAD-5101:407", "AutoCAD 2020", "Deutsch");
    AddAutoCad("R23.1", "ACAD-5101:409", "AutoCAD 2020", "English");
    registry.FailKey(HKLM, "Software\\Autodesk\\AutoCAD\\R23.1\\ACAD-5101:409");
    const DiscoveryResult result = FindAutoCadInstallations(registry, "R23.1");
    EXPECT_EQ(result.status, RegistryResult::Failed);
    EXPECT_TRUE(result.found.empty());
}

TEST_F(HostDiscoveryTest, FindInstallationsKeepsEntryOrderAndSkipsMissingVersions) {
    AddAutoCad("R23.0", "ACAD-4101:407", "AutoCAD 2019", "Deutsch");
    AddAutoCad("R23.1", "ACAD-5101:407", "AutoCAD 2020", "Deutsch");
    AddBricsCad("V20", "de_DE", "20.1.08");
    RegistrarState state;
    // The result follows this list and not the order of the registry: R23.1 comes before R23.0. An
    // entry listed twice gives its installations twice, since finds are not merged.
    state.hostVersions = {{CadHost::BricsCad, "V20", "0", "0"},
                          {CadHost::AutoCad, "R22.0", "0", "0"},  // not installed
                          {CadHost::AutoCad, "R23.1", "0", "0"},
                          {CadHost::AutoCad, "R23.0", "0", "0"},
                          {CadHost::AutoCad, "R23.1", "0", "0"}};  // listed twice
    ASSERT_TRUE(FindInstallations(state, registry));
    std::vector<std::string> names;
    for (const HostInstallation& installation : state.installations) {
        names.push_back(installation.displayName);
        // The search itself selects nothing; each find starts out unselected.
        EXPECT_FALSE(installation.selected);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Bricscad V20 - de_DE", "AutoCAD 2020 - Deutsch",
                                               "AutoCAD 2019 - Deutsch", "AutoCAD 2020 - Deutsch"}));
}

TEST_F(HostDiscoveryTest, FindInstallationsFailsOnAnyErrorButAMissingKey) {
    AddAutoCad("R23.1", "ACAD-5101:407", "AutoCAD 2020", "Deutsch");
    // The failing key belongs to the second entry, so the search fails even though the first one
    // has already found an installation.
    registry.FailKey(HKLM, "Software\\Bricsys\\Bricscad\\V20");
    RegistrarState state;
    state.hostVersions = {{CadHost::AutoCad, "R23.1", "0", "0"}, {CadHost::BricsCad, "V20", "0", "0"}};
    EXPECT_FALSE(FindInstallations(state, registry));
}

TEST_F(HostDiscoveryTest, AnEmptyVersionKeySearchesTheRootWithoutFinding) {
    AddAutoCad("R23.1", "ACAD-5101:407", "AutoCAD 2020", "Deutsch");
    AddBricsCad("V20", "de_DE", "20.1.08");
    RegistrarState state;
    // Without a version the sub keys of the root are the versions themselves. R23.1 and V20 hold
    // no ProductName, Language or FullVersion of their own, so nothing qualifies, yet the search
    // counts as successful.
    state.hostVersions = {{CadHost::AutoCad, "", "0", "0"}, {CadHost::BricsCad, "", "0", "0"}};
    EXPECT_TRUE(FindInstallations(state, registry));
    EXPECT_TRUE(state.installations.empty());
}

}  // namespace
}  // namespace veltrup
