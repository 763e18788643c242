/*
 * Checks the byte-wise text helpers: white space tests, trimming, escaping for display and case
 * folding. They share one rule, that bytes beyond ASCII are not treated as blanks or letters, so
 * UTF-8 text passes through whole. Escaping is the exception that looks at a two-byte sequence, to
 * find the C1 control characters.
 */
#include "cadhost/base/strings.h"

#include <gtest/gtest.h>

namespace {

TEST(Strings, WhiteSpaceIsTheSixControlCharactersOfTheCLocale) {
    // The std::string keeps the literal's terminating null out of the loop; a range-for over the
    // bare array would visit it too.
    for (char c : std::string(" \t\n\v\f\r")) EXPECT_TRUE(cad::IsWhiteSpace(c)) << int(c);
    // 0x85 and 0xA0 also occur as second bytes in UTF-8, as in C3 A0 for à, so taking them for
    // blanks would cut letters apart.
    for (char c : std::string("a0\x1A\x85\xA0_", 6)) EXPECT_FALSE(cad::IsWhiteSpace(c)) << int(c);
}

TEST(Strings, TrimRemovesWhiteSpaceAtBothEndsOnly) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""}, {" \t\r\n", ""}, {"abc", "abc"}, {"  a b \t", "a b"}, {"\vx\f", "x"}, {"\xA0x\xA0", "\xA0x\xA0"},
    };
    for (const auto& [text, trimmed] : cases) EXPECT_EQ(cad::TrimWhiteSpace(text), trimmed) << text;
}

TEST(Strings, PrintableTextEscapesControlCharactersOnly) {
    // The explicit length keeps the null byte inside the text, where a view made from the bare
    // literal would end at "a".
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Gel\xC3\xA4nde 12+450", "Gel\xC3\xA4nde 12+450"},
        {std::string_view("a\0b", 3), "a\\x00b"},
        {"\x1B[31mrot\x07", "\\x1B[31mrot\\x07"},
        {"\t\r\n\x7F", "\\x09\\x0D\\x0A\\x7F"},
        {"\xC2\x81\xC2\xA0", "\\u0081\xC2\xA0"},  // C1 escaped, a no-break space kept
        {"\xC2", "\xC2"},                         // a cut sequence stays as it is
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(cad::PrintableText(text), shown) << shown;
}

TEST(Strings, AsciiCaseFoldsOnlyTheAsciiLetters) {
    // The signs @ [ ` { are the ASCII neighbours of A, Z, a and z, so a range check that is off by
    // one shows up here.
    EXPECT_EQ(cad::ToAsciiLower("Gel\xC3\x84nde-LAYER_0 @[`{"), "gel\xC3\x84nde-layer_0 @[`{");
    EXPECT_EQ(cad::ToAsciiUpper("gel\xC3\xA4nde-layer_0 @[`{"), "GEL\xC3\xA4NDE-LAYER_0 @[`{");
    struct Case {
        std::string_view a, b;
        bool equal, less;
    };
    const Case cases[] = {
        {"ByLayer", "BYLAYER", true, false},
        {"bylayer", "bylayers", false, true},
        {"", "", true, false},
        {"\xC3\x84", "\xC3\xA4", false, true},  // Ä and ä are different bytes beyond ASCII
        {"a_", "aB", false, true},              // folded to lower case: '_' (0x5F) sorts before 'b' but after 'B'
        {"Zeta", "alpha", false, false},
        {"alpha", "Zeta", false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cad::EqualsIgnoringAsciiCase(c.a, c.b), c.equal) << c.a << " " << c.b;
        // Pairs that are equal apart from case must not be less either way, as a strict order
        // demands.
        EXPECT_EQ(cad::LessIgnoringAsciiCase(c.a, c.b), c.less) << c.a << " " << c.b;
    }
}

}  // namespace
