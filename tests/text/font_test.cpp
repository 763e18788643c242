/*
 * Checks how a style's font name becomes an installed font file, how that answer is kept in a
 * cache file, and how text is decoded and measured. The resolver cases expect the Liberation and
 * DejaVu fonts, so both families must be installed. The cache cases take a resolver built without
 * a cache path as the reference and edit the cache file between resolvers, since a new resolver
 * stands for the next process. The measuring cases mostly compare one width with another; one
 * takes the expected advance from the font file through FreeType.
 */
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>

#include "cadhost/text/font_resolver.h"
#include "cadhost/text/text_extents.h"
#include "support/temp_folder.h"

namespace cad {
namespace {

std::string FileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

TEST(FontResolver, MapsStyleFontFiles) {
    struct Case {
        const char* styleFont;
        const char* fontFile;
    };
    // Liberation Sans, Serif and Mono are metric-compatible with Arial, Times New Roman and
    // Courier New. The endings bd, i and bi of the Windows file names have to select the bold,
    // italic and bold italic files.
    const Case cases[] = {
        {"arial.ttf", "LiberationSans-Regular.ttf"},
        {"ARIAL.TTF", "LiberationSans-Regular.ttf"},
        {"C:\\Windows\\Fonts\\arial.ttf", "LiberationSans-Regular.ttf"},  // only the name counts
        {"arialbd.ttf", "LiberationSans-Bold.ttf"},
        {"ariali.ttf", "LiberationSans-Italic.ttf"},
        {"arialbi.ttf", "LiberationSans-BoldItalic.ttf"},
        {"times.ttf", "LiberationSerif-Regular.ttf"},
        {"timesbd.ttf", "LiberationSerif-Bold.ttf"},
        {"cour.ttf", "LiberationMono-Regular.ttf"},
        {"courbi.ttf", "LiberationMono-BoldItalic.ttf"},
        {"DejaVuSans.ttf", "DejaVuSans.ttf"},  // an installed file of that name
        {"dejavuserif.ttf", "DejaVuSerif.ttf"},
        {"DejaVu Sans Mono.ttf", "DejaVuSansMono.ttf"},  // a family of that name
        // Everything else: the fallback.
        {"txt.shx", "LiberationSans-Regular.ttf"},
        {"isocp.shx", "LiberationSans-Regular.ttf"},
        {"no such font.ttf", "LiberationSans-Regular.ttf"},
        {"", "LiberationSans-Regular.ttf"},
        {"/etc/passwd", "LiberationSans-Regular.ttf"},
    };
    FontResolver resolver;
    for (const Case& c : cases) {
        const std::string path = resolver.resolve(c.styleFont);
        EXPECT_EQ(FileName(path), c.fontFile) << c.styleFont;
        // Comparing file names alone would accept a bare name, so the path is checked for being
        // absolute as well.
        EXPECT_TRUE(std::filesystem::path(path).is_absolute()) << c.styleFont;
    }
    EXPECT_EQ(ResolveFontFile("arial.ttf"), resolver.resolve("arial.ttf"));
}

std::string ReadWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The temporary stream closes at the end of the statement, so a resolver built next reads the
// complete file.
void WriteWhole(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// The cache with the answer for `name` replaced by `path`.
std::string WithAnswer(std::string cache, const std::string& name, const std::string& path) {
    // The tab after the name keeps it from matching a longer name that begins the same way. For
    // arial.ttf the key is 5 + 9 + 1 = 15 characters, and the path to replace starts right behind
    // them.
    const std::string key = "font\t" + name + "\t";
    const std::size_t at = cache.find(key);
    if (at == std::string::npos) return cache;
    const std::size_t end = cache.find('\n', at);
    // Only the path up to the newline is replaced; the newline stays, so the lines that follow are
    // untouched.
    return cache.replace(at + key.size(), end - at - key.size(), path);
}

// One name or more for each way to an answer: a mapped Windows name, an installed file, a family
// name, and the fallback, also for the empty name.
const char* const kCachedNames[] = {"arial.ttf", "timesbd.ttf", "DejaVuSans.ttf", "DejaVu Sans Mono.ttf", "txt.shx",
                                    ""};

TEST(FontResolver, CacheGivesFontconfigsAnswersToTheNextProcess) {
    testing_support::TempFolder folder;
    // The subfolder does not exist yet, so the existence check below also covers its creation.
    const std::filesystem::path cache = folder.path() / "fonts" / "font-files";
    FontResolver plain;
    {
        // The scope ends the first resolver before the file is looked at, so the test holds even
        // if the cache is written only on destruction.
        FontResolver first(cache);
        for (const char* name : kCachedNames) EXPECT_EQ(first.resolve(name), plain.resolve(name)) << name;
        EXPECT_EQ(first.fallbackFontFile(), plain.fallbackFontFile());
    }
    ASSERT_TRUE(std::filesystem::exists(cache));
    FontResolver second(cache);
    for (const char* name : kCachedNames) EXPECT_EQ(second.resolve(name), plain.resolve(name)) << name;

    // The next resolver answers from the cache, not from fontconfig: an
    // answer put there is the one it gives.
    const std::string other = plain.resolve("DejaVuSans.ttf");
    // The planted path belongs to an installed font, because an answer whose file is gone would
    // make the cache invalid.
    WriteWhole(cache, WithAnswer(ReadWhole(cache), "arial.ttf", other));
    // The entry is stored in lower case and asked for in capitals, so the cached lookup has to
    // ignore case too.
    EXPECT_EQ(FontResolver(cache).resolve("ARIAL.TTF"), other);
}

TEST(FontResolver, CacheThatNoLongerHoldsIsAskedAgainAndRenewed) {
    testing_support::TempFolder folder;
    const std::filesystem::path cache = folder.path() / "font-files";
    FontResolver plain;
    const std::string arial = plain.resolve("arial.ttf");
    const std::string other = plain.resolve("DejaVuSans.ttf");
    {
        FontResolver first(cache);
        first.resolve("arial.ttf");
        first.resolve("DejaVuSans.ttf");
    }
    // The cache is given a wrong answer for arial.ttf on purpose. A resolver that still believed
    // it after the damage below would return the DejaVu path, so getting the Liberation path back
    // shows that the cache was refused.
    const std::string valid = WithAnswer(ReadWhole(cache), "arial.ttf", other);
    ASSERT_NE(valid.find(other), std::string::npos);

    struct Case {
        const char* what;
        std::string cache;
    };
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = valid;
        const std::size_t at = text.find(from);
        // A pattern that is not found gives an empty text, which the assertion in the loop
        // catches; written out, it would merely repeat the empty case and pass for the wrong
        // reason.
        return at == std::string::npos ? std::string() : text.replace(at, from.size(), to);
    };
    const std::string statLine = valid.substr(valid.find("\nstat\t") + 1);
    // The first stat line without its newline. Its case keeps everything up to the last tab and
    // changes only the field behind it.
    const std::string stamp = statLine.substr(0, statLine.find('\n'));
    const Case cases[] = {
        {"a file fontconfig read changed", replaced(stamp, stamp.substr(0, stamp.rfind('\t')) + "\t1:2:3:4:5")},
        {"the environment changed", replaced("\nenv\tFC_LANG", "\nenv\tFC_LANG=xx")},
        {"the font file is gone", WithAnswer(valid, "arial.ttf", (folder.path() / "gone.ttf").string())},
        {"cut short", valid.substr(0, valid.size() - 1)},
        {"another format", "cadhost font files 0\n" + valid.substr(valid.find('\n') + 1)},
        {"garbage",
         "\x7f"
         "ELF\n\n\t\t\n"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.cache.empty() && std::string(c.what) != "empty") << c.what;
        // Written anew for each case, since the resolver of the case before has replaced the
        // damaged cache with a valid one.
        WriteWhole(cache, c.cache);
        EXPECT_EQ(FontResolver(cache).resolve("arial.ttf"), arial) << c.what;
        // Asked again, the answer is kept in a cache that holds.
        const std::string renewed = ReadWhole(cache);
        // The search includes the closing newline, so the stored path must match to its end.
        EXPECT_NE(renewed.find("font\tarial.ttf\t" + arial + "\n"), std::string::npos) << c.what;
        EXPECT_EQ(FontResolver(cache).resolve("arial.ttf"), arial) << c.what;
    }
}

// The oblique angle is in radians; the other defaults are a text 2.5 high at its natural width.
double Width(std::string_view text, double height = 2.5, double widthFactor = 1.0, double oblique = 0.0) {
    return TextExtents("arial.ttf", text, height, widthFactor, oblique).width();
}

TEST(TextExtents, WidthGrowsWithTheTextAndTheWidthFactor) {
    EXPECT_EQ(Width(""), 0.0);
    EXPECT_GT(Width("1"), 0.0);
    EXPECT_LT(Width("1"), Width("12"));
    EXPECT_LT(Width("12"), Width("123"));
    EXPECT_LT(Width("LM 1:100"), Width("LM 1:100 / HM 1:50"));
    // A tolerance of 1e-12 leaves room for floating-point rounding only, so glyph widths must not
    // be rounded to a pixel grid before scaling.
    EXPECT_NEAR(Width("Profil", 2.5, 2.0), 2.0 * Width("Profil"), 1e-12);
    EXPECT_NEAR(Width("Profil", 5.0), 2.0 * Width("Profil"), 1e-12);
    // Leaning glyphs reach further right.
    EXPECT_GT(Width("H", 2.5, 1.0, 15.0 * std::numbers::pi / 180.0), Width("H"));
    // Blanks have no ink but take room.
    EXPECT_GT(Width("   "), 0.0);
    EXPECT_EQ(TextExtents("arial.ttf", "   ", 2.5).height(), 0.0);
}

TEST(TextExtents, HeightIsTheCapitalHeight) {
    const Extents3d h = TextExtents("arial.ttf", "H", 2.5);
    EXPECT_NEAR(h.minPoint().y, 0.0, 1e-9);
    // The top has a wider tolerance than the baseline: the scale comes from the capital height the
    // font declares, which the outline of H need not meet exactly.
    EXPECT_NEAR(h.maxPoint().y, 2.5, 0.01);
    EXPECT_LT(TextExtents("arial.ttf", "g", 2.5).minPoint().y, 0.0);  // descender
}

// The pen advances by the font's own advance widths, scaled so that the
// capitals are as tall as the text; checked against the font file directly.
TEST(TextExtents, AdvanceFollowsTheFontMetrics) {
    const std::string path = ResolveFontFile("arial.ttf");
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    ASSERT_NE(os2, nullptr);
    // Without scaling, the advance comes in font units like sCapHeight, so their ratio needs no
    // conversion and the face needs no size set.
    ASSERT_EQ(FT_Load_Char(face, 'H', FT_LOAD_NO_SCALE), 0);
    const double advance = static_cast<double>(face->glyph->metrics.horiAdvance);
    // The table belongs to the face, so the value is copied before the face is released.
    const double capHeight = os2->sCapHeight;
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    // Subtracting one H cancels the side bearings and leaves a single advance. With an advance of
    // 1500 units and capitals of 1400, it would be 1500 * 2.5 / 1400, about 2.68.
    EXPECT_NEAR(Width("HH") - Width("H"), advance * 2.5 / capHeight, 1e-12);
    EXPECT_NEAR(Width("HH", 2.5, 0.8) - Width("H", 2.5, 0.8), 0.8 * advance * 2.5 / capHeight, 1e-12);
}

TEST(TextExtents, BadInputStillMeasures) {
    // Malformed UTF-8, unknown fonts and odd factors give a box, not an error.
    EXPECT_GT(Width("\xff\xfe"), 0.0);
    EXPECT_GT(TextExtents("nonexistent.shx", "ABC", 2.5).width(), 0.0);
    // A negative width factor counts as 1 and does not mirror the text.
    EXPECT_EQ(Width("ABC", 2.5, -1.0), Width("ABC"));
    // The width has to be a true 0, as a NaN passed through would compare unequal.
    EXPECT_EQ(Width("ABC", NAN), 0.0);
}

TEST(TextString, ControlCodes) {
    struct Case {
        const char* text;
        std::u32string codes;
    };
    // The letter after %% works in either case, and %%u switches underlining without leaving a
    // character. Three digits are a decimal character number, so %%065 is A. A third percent sign
    // makes one literal sign, while %% with nothing behind it stays as written. Malformed UTF-8
    // gives replacement characters: one for the lone lead byte, two for the overlong pair.
    const Case cases[] = {
        {"20%%dC", U"20\u00B0C"},
        {"%%p0.5", U"\u00B10.5"},
        {"%%C100", U"\u2300100"},
        {"100%%%", U"100%"},
        {"%%uunder%%u", U"under"},
        {"%%065", U"A"},
        {"\\U+00B0", U"\u00B0"},
        {"\\U+00G0", U"\\U+00G0"},  // not hexadecimal: as written
        {"%%", U"%%"},
        {"H\xc3\xb6he", U"H\u00F6he"},
        {"\xc3", U"\uFFFD"},            // cut short
        {"\xc0\xaf", U"\uFFFD\uFFFD"},  // overlong
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeTextString(c.text), c.codes) << c.text;
}

}  // namespace
}  // namespace cad
