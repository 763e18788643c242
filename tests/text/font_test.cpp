#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>

#include "cadhost/text/font_resolver.h"
#include "cadhost/text/text_extents.h"

namespace cad {
namespace {

std::string FileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

TEST(FontResolver, MapsStyleFontFiles) {
    struct Case {
        const char* styleFont;
        const char* fontFile;
    };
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
        EXPECT_TRUE(std::filesystem::path(path).is_absolute()) << c.styleFont;
    }
    EXPECT_EQ(ResolveFontFile("arial.ttf"), resolver.resolve("arial.ttf"));
}

double Width(std::string_view text, double height = 2.5, double widthFactor = 1.0, double oblique = 0.0) {
    return TextExtents("arial.ttf", text, height, widthFactor, oblique).width();
}

TEST(TextExtents, WidthGrowsWithTheTextAndTheWidthFactor) {
    EXPECT_EQ(Width(""), 0.0);
    EXPECT_GT(Width("1"), 0.0);
    EXPECT_LT(Width("1"), Width("12"));
    EXPECT_LT(Width("12"), Width("123"));
    EXPECT_LT(Width("LM 1:100"), Width("LM 1:100 / HM 1:50"));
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
    ASSERT_EQ(FT_Load_Char(face, 'H', FT_LOAD_NO_SCALE), 0);
    const double advance = static_cast<double>(face->glyph->metrics.horiAdvance);
    const double capHeight = os2->sCapHeight;
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    EXPECT_NEAR(Width("HH") - Width("H"), advance * 2.5 / capHeight, 1e-12);
    EXPECT_NEAR(Width("HH", 2.5, 0.8) - Width("H", 2.5, 0.8), 0.8 * advance * 2.5 / capHeight, 1e-12);
}

TEST(TextExtents, BadInputStillMeasures) {
    // Malformed UTF-8, unknown fonts and odd factors give a box, not an error.
    EXPECT_GT(Width("\xff\xfe"), 0.0);
    EXPECT_GT(TextExtents("nonexistent.shx", "ABC", 2.5).width(), 0.0);
    EXPECT_EQ(Width("ABC", 2.5, -1.0), Width("ABC"));
    EXPECT_EQ(Width("ABC", NAN), 0.0);
}

TEST(TextString, ControlCodes) {
    struct Case {
        const char* text;
        std::u32string codes;
    };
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
