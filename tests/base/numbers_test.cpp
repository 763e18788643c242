/*
 * Pins down how text becomes numbers and numbers become text. The Leading functions read as much
 * as makes sense and fall back to 0, ParseReal takes the whole text or nothing, and FormatReal has
 * to match printf. Most tests run a table of inputs against expected results; the last one repeats
 * key conversions under a locale with a decimal comma.
 */
#include "cadhost/base/numbers.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

// The sign must touch the digits, so "- 5" gives 0, and reading stops at the first other
// character, so "1e3" gives 1. Values beyond 32 bits stop at the nearest limit instead of
// wrapping.
TEST(Numbers, LeadingIntegerTakesTheLeadingDigits) {
    const std::pair<std::string_view, std::int32_t> cases[] = {
        {"", 0},
        {"abc", 0},
        {"42", 42},
        {"  \t-17x", -17},
        {"+5", 5},
        {"- 5", 0},
        {"12.7", 12},
        {"1e3", 1},
        {"007", 7},
        {"\n\v3", 3},
        {"--1", 0},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"2147483648", std::numeric_limits<std::int32_t>::max()},
        {"-99999999999999999999", std::numeric_limits<std::int32_t>::min()},
        {"99999999999999999999999", std::numeric_limits<std::int32_t>::max()},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(cad::LeadingInteger(text), value) << text;
}

// An exponent counts only when digits follow it: "2e+" is 2, "1e3" is 1000. Overflow gives the
// largest finite double, never infinity. The size is judged from digits and exponent together: the
// 30-digit case is about 1.2e329 although its exponent of 300 alone would fit.
TEST(Numbers, LeadingRealTakesTheLeadingDecimalNumber) {
    const std::pair<std::string_view, double> cases[] = {
        {"", 0.0},
        {"x1", 0.0},
        {"12.5", 12.5},
        {" -3.25abc", -3.25},
        {"+.5", 0.5},
        {"5.", 5.0},
        {".", 0.0},
        {"-.", 0.0},
        {"1e3", 1000.0},
        {"1E-2", 0.01},
        {"2e", 2.0},
        {"2e+", 2.0},
        {"12,5", 12.0},
        {"245.37\t1", 245.37},
        {"inf", 0.0},
        {"nan", 0.0},
        {"0x10", 0.0},
        {"1.5e2.5", 150.0},
        {"0.1", 0.1},
        {"1e400", std::numeric_limits<double>::max()},
        {"-1e400", -std::numeric_limits<double>::max()},
        {"123456789012345678901234567890e300", std::numeric_limits<double>::max()},
        {"1e-400", 0.0},
        {"0.0000001e-400", 0.0},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(cad::LeadingReal(text), value) << text;
}

TEST(Numbers, LeadingRealRoundsExactly) {
    // The nearest double, as a correct decimal conversion gives it.
    EXPECT_EQ(cad::LeadingReal("0.30000000000000004"), 0.1 + 0.2);
    // The smallest normal double, at the edge where denormal numbers begin.
    EXPECT_EQ(cad::LeadingReal("2.2250738585072014e-308"), std::numeric_limits<double>::min());
    // 2^53 + 1 lies midway between the doubles ending in 992 and 994; the one with the even
    // mantissa wins.
    EXPECT_EQ(cad::LeadingReal("9007199254740993"), 9007199254740992.0);  // ties to even
    // An equality check would pass for +0.0 too, so the sign bit is tested.
    EXPECT_TRUE(std::signbit(cad::LeadingReal("-0.0")));
}

// Blanks around the number are allowed, but anything else left over refuses the text: "12.5m"
// gives nothing where LeadingReal would give 12.5. Overflow is refused as well, not clamped.
TEST(Numbers, ParseRealTakesAWholeNumberOrNothing) {
    const std::pair<std::string_view, std::optional<double>> cases[] = {
        {"0.5", 0.5},
        {" -1.25e2\t", -125.0},
        {"+3", 3.0},
        {"7.", 7.0},
        {".25", 0.25},
        {"1,5", std::nullopt},
        {"12.5m", std::nullopt},
        {"", std::nullopt},
        {" \t", std::nullopt},
        {"+-1", std::nullopt},
        {"--1", std::nullopt},
        {"0x10", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1e999", std::nullopt},
        {"1 2", std::nullopt},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(cad::ParseReal(text), value) << text;
}

// The precision counts significant digits in general notation and decimals in the other two. A
// negative value that rounds to zero keeps its sign, as -0.004 shows.
TEST(Numbers, FormatRealWritesWhatPrintfWritesInTheCLocale) {
    struct Case {
        double value;
        std::chars_format format;
        int precision;
        const char* text;
    };
    const Case cases[] = {
        {1.5, std::chars_format::general, 15, "1.5"},
        {0.1, std::chars_format::general, 15, "0.1"},
        {1e20, std::chars_format::general, 15, "1e+20"},
        {1234.5678, std::chars_format::fixed, 2, "1234.57"},
        {-0.004, std::chars_format::fixed, 2, "-0.00"},
        {0.1, std::chars_format::scientific, 14, "1.00000000000000e-01"},
        {1e21, std::chars_format::fixed, 0, "1000000000000000000000"},
    };
    for (const Case& c : cases) EXPECT_EQ(cad::FormatReal(c.value, c.format, c.precision), c.text) << c.text;

    // The largest double in fixed notation: over 300 digits, none cut off.
    const double largest = std::numeric_limits<double>::max();
    // Enough room: a sign, 309 digits, the point, 3 decimals and the null make 315.
    char expected[400];
    std::snprintf(expected, sizeof expected, "%.3f", -largest);
    EXPECT_EQ(cad::FormatReal(-largest, std::chars_format::fixed, 3), expected);
}

// Counts of steps and samples come from reals that a hostile drawing can make
// as large as it likes (a circle of radius 1e300): out of range they give the
// range's end instead of undefined behaviour.
TEST(Numbers, ClampToIntKeepsToTheRange) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        // Fractions are cut toward zero, so -0.5 gives 0. NaN gives the lower end. 2147483648.0 is
        // one more than a 32-bit int holds, so clamping must come before the conversion.
        int expected;
    } cases[] = {{7.9, 7},    {-0.5, 0},           {1e300, 100}, {-1e300, -10}, {inf, 100},
                 {-inf, -10}, {std::nan(""), -10}, {100.0, 100}, {-10.0, -10},  {2147483648.0, 100}};
    for (const auto& c : cases) EXPECT_EQ(cad::ClampToInt(c.value, -10, 100), c.expected) << c.value;
}

// The suites also run under a German locale (see tests/CMakeLists.txt). A
// process takes the environment's locale only when asked, as Qt asks; this
// test asks, so that the conversions meet a comma as the C library's decimal
// point.
TEST(Numbers, ConversionsKeepCNotationUnderTheUsersLocale) {
    // Copied into a string because the next setlocale call may overwrite the returned text.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "");
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    if (std::string(probe) != "0,5") {
        // GTEST_SKIP leaves the test at once, so the locale has to be put back first.
        std::setlocale(LC_NUMERIC, before.c_str());
        GTEST_SKIP() << "the environment's locale writes one half as " << probe << ", not 0,5";
    }
    EXPECT_EQ(cad::ParseReal("0.5"), 0.5);
    EXPECT_EQ(cad::ParseReal("0,5"), std::nullopt);
    EXPECT_EQ(cad::LeadingReal("245.37"), 245.37);
    EXPECT_EQ(cad::FormatReal(245.375, std::chars_format::general, 15), "245.375");
    EXPECT_EQ(cad::FormatReal(2.5, std::chars_format::fixed, 3), "2.500");
    EXPECT_EQ(cad::FormatReal(1234.5, std::chars_format::scientific, 14), "1.23450000000000e+03");
    // The locale belongs to the whole process. The checks above are EXPECTs, which do not leave
    // the test on failure, so this line is still reached.
    std::setlocale(LC_NUMERIC, before.c_str());
}

}  // namespace
