/*
 * Runs the register command as a separate program and checks what it leaves in a registry kept in
 * the test's own folder. One good registration comes first, then folders that must be refused with
 * status 1 and a reason. All runs share that registry, so the final check can show that no refusal
 * replaced the first value.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "cadhost/registry/registry.h"
#include "shell/rinnwerk_app.h"
#include "tiefmark/program_test.h"

namespace {

namespace fs = std::filesystem;

class RegisterCommandTest : public testing_support::ProgramTest {
protected:
    std::string registry() const { return (folder_.path() / "registry").string(); }
    std::string installation(const std::string& name) {
        // Creates missing parents too, which the deeply nested case relies on.
        fs::create_directories(folder_.path() / name / "System");
        return (folder_.path() / name).string();
    }
};

TEST_F(RegisterCommandTest, RecordsTheFolderOrSaysWhyNot) {
    const std::string good = installation("Tiefmark 5");
    auto result = run({"register", "--install", good, "--registry", registry()});
    ASSERT_EQ(result.status, 0) << result.err;
    const cad::Registry stored(registry());
    auto installPath = [&] {
        return stored.openKey(cad::Hive::LocalMachine, chvt::kInstallKeyPath).readString(chvt::kInstallPathValue);
    };
    EXPECT_EQ(installPath(), good);

    struct Case {
        std::string folder;
        std::string reason;
    };
    // Each round adds 29 characters, so nine rounds give 261, over the limit even before the test
    // folder's path is counted. The slashes split the length over nested folders, as file systems
    // commonly cap a single name at 255 bytes.
    std::string deep;
    while (deep.size() <= 260) deep += "Unterordner_mit_langem_Namen/";
    // The first path is only named, not created, so it has no System folder.
    const Case cases[] = {
        {(folder_.path() / "leer").string(), "not an installation folder"},
        // The plug-in could not read it back: every start of the host would
        // say only that the registry value cannot be read.
        {installation(deep + "Tiefmark"), "characters; the plug-in reads at most 260"},
        // A registry text value holds no line break; the message says so.
        {installation("Zeile\nUmbruch"), "cannot be written: Wert \"InstallPath\": ein Zeilenumbruch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        result = run({"register", "--install", c.folder, "--registry", registry()});
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
    }
    EXPECT_EQ(installPath(), good) << "the registration before stays";
}

}  // namespace
