// The command line as a user meets it: version, mistyped commands, help,
// the banner, and the same in German under a German locale.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tiefmark/program_test.h"

namespace {

namespace fs = std::filesystem;

const std::string kLauter = TIEFMARK_SOURCE_DIR "/examples/profiles/Lauter_km_12+450.txt";
// The tests look for this German text in runs under the C locale, so it is one constant and not an
// English and German pair.
const std::string kBanner = "CHVT Tiefmark 5.0 wurde erfolgreich geladen";

// A German locale made from Debian's locale sources, once per test program.
std::string GermanLocaleFolder() {
    // A static local runs its initializer once, on the first call, and keeps the result for the
    // process. An empty string, meaning no locale could be made, is kept too, so a failed attempt
    // is not repeated.
    static const std::string folder = [] {
        // The folder lies in the build tree and not in a test's own folder, so later test programs
        // find the finished locale and return at once.
        const fs::path target = fs::path(TIEFMARK_BINARY_DIR) / "test-locales-tiefmark";
        if (fs::exists(target / "de_DE.UTF-8")) return target.string();
        if (!fs::exists("/usr/share/i18n/locales/de_DE")) return std::string();
        // The process number gives each test program its own folder to build in. The shared name
        // appears only through the rename below, so nobody meets a half-made locale under it.
        const fs::path made = target.string() + "." + std::to_string(::getpid());
        fs::create_directories(made);
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + (made / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) return std::string();
        // With an error code, rename and remove_all report failure without throwing. If another
        // program has already put a filled folder at the target, the rename fails, the copy made
        // here is removed and the other's is used. If the rename succeeds, nothing is left under
        // the old name to remove.
        std::error_code error;
        fs::rename(made, target, error);  // another test program may have been quicker
        fs::remove_all(made, error);
        return target.string();
    }();
    return folder;
}

// The locale is set in the environment of the started program, never in the test process, so one
// run's language cannot leak into the next.
class CommandLineTest : public testing_support::ProgramTest {
protected:
    // Runs tiefmark with the messages of a locale ("C" for English).
    testing_support::ProgramResult runIn(const std::string& locale, std::vector<std::string> arguments) {
        // LC_ALL overrides LANG and the single LC_ variables. LANGUAGE has to be unset as well,
        // because gettext prefers it to LC_ALL when choosing translations in a locale other than
        // C.
        std::vector<std::string> words = {"env", "-u", "LANGUAGE", "LC_ALL=" + locale};
        // LOCPATH makes the C library look for compiled locales in the test's folder, so the
        // system needs no German locale installed. A run in "C" skips this and never causes the
        // locale to be built.
        if (locale != "C") words.push_back("LOCPATH=" + GermanLocaleFolder());
        // env takes words as assignments up to the first one without "=", so the program must
        // follow all variables and its arguments must come last.
        words.push_back(TIEFMARK_PROGRAM);
        words.insert(words.end(), arguments.begin(), arguments.end());
        return testing_support::RunProgram(words, folder_.path());
    }
    // Only the path is put together; no file is created. The tests therefore also use it to name
    // input that must be missing, such as fehlt.txt.
    std::string out(const char* name) { return (folder_.path() / name).string(); }
};

TEST_F(CommandLineTest, VersionAndCommandNames) {
    // The field out must equal the whole standard output, while err need only occur somewhere in
    // standard error. An empty out demands silence; an empty err demands nothing.
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string out, err;
    };
    const std::vector<Case> cases = {
        {{"--version"}, 0, "tiefmark 5.0.0\n", ""},
        {{"drwa", "x.txt"}, 109, "", "tiefmark: \"drwa\" is not a command; did you mean \"draw\"?\n"},
        {{"inf", "x.txt"}, 109, "", "did you mean \"info\"?"},
        {{"-v", "regster"}, 109, "", "did you mean \"register\"?"},
        {{"plot"}, 109, "", "\"plot\" is not a command; commands: "},
        {{}, 106, "", "tiefmark: name a command: "},
        {{"--verbose"}, 106, "", "tiefmark: name a command: "},
    };
    for (const Case& c : cases) {
        const auto result = runIn("C", c.arguments);
        // front() on an empty vector is undefined, and one row has no arguments, so that row gets
        // a label of its own.
        const std::string what = c.arguments.empty() ? "(none)" : c.arguments.front();
        EXPECT_EQ(result.status, c.status) << what;
        if (c.out.empty()) {
            EXPECT_EQ(result.out, "") << what;
        } else {
            EXPECT_EQ(result.out, c.out) << what;
        }
        // Searching for an empty string succeeds at position 0, so the version row passes here
        // whatever standard error holds.
        EXPECT_NE(result.err.find(c.err), std::string::npos) << what << ": " << result.err;
        if (c.status != 0) {
            EXPECT_NE(result.err.find("Run \"tiefmark --help\""), std::string::npos) << result.err;
        }
    }
}

TEST_F(CommandLineTest, HelpNamesTheElementsAndTheRealDefaultInstallation) {
    const auto result = runIn("C", {"draw", "--help"});
    // Status 0 also shows that asking for help does not require the profile argument the usage
    // line names.
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("Usage: tiefmark draw [OPTIONS] profile"), std::string::npos) << result.out;
    for (const char* element :
         {"reference-plane", "stationing", "heights", "height-bar", "vertical-guides", "horizontal-guides", "title"})
        EXPECT_NE(result.out.find(element), std::string::npos) << element;
    // In the build tree the default is the example installation of the sources.
    EXPECT_NE(result.out.find("(default: " TIEFMARK_SOURCE_DIR "/examples/installation)"), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("100 or 1:100"), std::string::npos);
}

TEST_F(CommandLineTest, TheBannerShowsOnlyWithVerbose) {
    auto result = runIn("C", {"draw", kLauter, "-o", out("quiet.dxf")});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out.find(kBanner), std::string::npos) << result.out;
    // Finding the progress line shows that the host's output was captured, so the missing banner
    // above is not just the result of empty output.
    EXPECT_NE(result.out.find("Profil zeichnen ..."), std::string::npos) << result.out;

    // The option is tried before the command and after its arguments. Both elements spell out
    // their type because a bare inner brace would leave the loop's list without a type to deduce.
    for (const std::vector<std::string>& verbose :
         {std::vector<std::string>{"--verbose", "draw", kLauter}, std::vector<std::string>{"draw", kLauter, "-v"}}) {
        std::vector<std::string> arguments = verbose;
        arguments.insert(arguments.end(), {"-o", out("verbose.dxf")});
        result = runIn("C", arguments);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.out.find(kBanner), std::string::npos) << result.out;
    }
}

TEST_F(CommandLineTest, GermanUnderAGermanLocaleEnglishOtherwise) {
    if (GermanLocaleFolder().empty()) GTEST_SKIP() << "no German locale can be made here";
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string english, german;
    };
    // The reasons of each reader (text files, the installation's three files,
    // profile files and their check, the importers): tiefmark shows them in
    // the user's language, with the values they name.
    const std::string skipped = folder_.write("verrutscht.txt", "12+450,GOK\t1.0\t248.0\n").string();
    // An installation of the example's with one file changed (`from` replaced, or the file removed).
    const auto broken = [&](const char* name, const char* file, const char* from, const char* to) {
        // Each call needs a name of its own: copying onto an installation already there would
        // throw at the first existing file. The recursive option brings the System folder along.
        const fs::path installation = folder_.path() / name;
        fs::copy(TIEFMARK_SOURCE_DIR "/examples/installation", installation, fs::copy_options::recursive);
        const fs::path changed = installation / "System" / file;
        // A null from means the file is to be missing, and to is then ignored.
        if (!from) {
            fs::remove(changed);
            return installation.string();
        }
        std::ifstream in(changed, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Only the first occurrence is replaced, and from must occur: otherwise find gives npos
        // and replace throws std::out_of_range. The lengths may differ: "EOF" becoming "EOF X"
        // adds one item, which is why the row below expects 191 instead of 190. "*Maszst" stops
        // before the umlaut, so the match does not depend on how the file encodes it.
        bytes.replace(bytes.find(from), std::string_view(from).size(), to);
        folder_.write(fs::relative(changed, folder_.path()), bytes);
        return installation.string();
    };
    const std::string installation = broken("installation", "CHVTSettings.ini", "*Maszst", "*Massst");
    const std::string twoStations = folder_.write("zwei.csv", "Station;Abstand;GOK\n0;0;248.0\n").string();
    // The calls to broken() run while this table is built, so all changed installations exist
    // before the first program starts.
    const std::vector<Case> cases = {
        {{"draw", out("fehlt.txt")}, 1, "fehlt.txt: the file does not exist", "fehlt.txt: die Datei existiert nicht"},
        {{"import", "table", out("fehlt.csv"), "-o", out("profile")},
         1,
         "fehlt.csv: the file does not exist",
         "fehlt.csv: die Datei existiert nicht"},
        {{"info", skipped},
         1,
         "verrutscht.txt:1: the character after the tab is \"1\", which is always skipped: the station \"1.0\" would "
         "read as \".0\"",
         "verrutscht.txt:1: nach dem Tabulator steht \"1\" statt eines Leerzeichens, die Station \"1.0\" würde als "
         "\".0\" gelesen"},
        {{"info", kLauter, "--install", installation},
         1,
         "CHVTSettings.ini:19: item 35 is \"*Massstäbe*\" where \"*Maszstäbe*\" must stand",
         "CHVTSettings.ini:19: Eintrag 35 ist \"*Massstäbe*\", wo \"*Maszstäbe*\" stehen muss"},
        {{"info", kLauter, "--install", broken("zu_viel", "CHVTProfiles.ini", "EOF", "EOF X")},
         1,
         "CHVTProfiles.ini:62: the file holds 191 items, exactly 190 are needed",
         "CHVTProfiles.ini:62: die Datei enthält 191 Einträge, genau 190 sind nötig"},
        {{"info", kLauter, "--install", broken("ohne_linien", "CHVTLinedef.ini", nullptr, nullptr)},
         1,
         "CHVTLinedef.ini: the file does not exist",
         "CHVTLinedef.ini: die Datei existiert nicht"},
        {{"import", "table", twoStations, "-o", out("profile")},
         1,
         "zwei.csv:1: two columns name the station",
         "zwei.csv:1: zwei Spalten nennen die Station"},
        {{"--help"}, 0, "Usage: tiefmark [OPTIONS] COMMAND", "Aufruf: tiefmark [OPTIONEN] BEFEHL"},
        {{"draw", "--help"}, 0, "--title TEXT", "Titel des Schriftfelds"},
        {{"drwa"}, 109, "did you mean \"draw\"?", "„drwa“ ist kein Befehl; meinten Sie „draw“?"},
        {{"draw", kLauter, "--station-decimals", "9"},
         1,
         "\"9\" is not a whole number from 0 to 5",
         "„9“ ist keine ganze Zahl von 0 bis 5"},
        {{"draw", kLauter, "--dpi", "3000"},
         1,
         "\"3000\" is not a number from 1 to 2400",
         "„3000“ ist keine Zahl von 1 bis 2400"},
        {{"draw", kLauter, "--length-scale", "1:333", "-o", "x.dxf"},
         1,
         "the dialog does not offer 1:333",
         "der Dialog bietet 1:333 nicht an"},
        {{"draw", kLauter, "unexpected"}, 109, "unexpected argument: unexpected", "unerwartetes Argument: unexpected"},
        {{"info", kLauter}, 0, "Lowest height", "Tiefste Höhe"},
        {{"sheets", out("fehlt.txt"), "-o", out("set.dxf")},
         1,
         "0 of 1 profiles drawn, 1 skipped:\n  " + out("fehlt.txt") + ": not found",
         "0 von 1 Profilen gezeichnet, 1 übersprungen:\n  " + out("fehlt.txt") + ": nicht gefunden"},
    };
    for (const Case& c : cases) {
        // Both pairs deduce to the same type, a C string and a pointer to the row's text, as the
        // braced list requires. The pointers stay valid because cases outlives the loop.
        for (const auto& [locale, text] : {std::pair{"C", &c.english}, std::pair{"de_DE.UTF-8", &c.german}}) {
            // Every row runs twice, English first, so a new row must not change anything its
            // second run depends on.
            const auto result = runIn(locale, c.arguments);
            EXPECT_EQ(result.status, c.status) << locale << " " << *text;
            // Help and info are expected with status 0 and refusals with another, and the two
            // kinds may use different streams. Joining both streams lets one search serve all
            // rows.
            EXPECT_NE((result.out + result.err).find(*text), std::string::npos)
                << locale << ": " << result.out << result.err;
        }
    }
    // Numbers stay in C notation under the German locale.
    const auto info = runIn("de_DE.UTF-8", {"info", kLauter});
    // A number formatted by German rules would read 2,00 and fail this search.
    EXPECT_NE(info.out.find("(Überhöhung 2.00)"), std::string::npos) << info.out;
    // The host's texts are German in either language.
    const auto drawn = runIn("C", {"draw", kLauter, "-o", out("host.dxf")});
    EXPECT_NE(drawn.out.find("Einfügepunkt:"), std::string::npos) << drawn.out;
}

}  // namespace
