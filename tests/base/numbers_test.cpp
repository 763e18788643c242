#include "cadhost/base/numbers.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

TEST(Numbers, LeadingIntegerTakesTheLeadingDigits) {
    const std::pair<std::string_view, std::int32_t> cases[] = {
        {"", 0},           {"abc", 0},         {"42", 42},          {"  \t-17x", -17},
        {"+5", 5},         {"- 5", 0},         {"12.7", 12},        {"1e3", 1},
        {"007", 7},        {"\n\v3", 3},       {"--1", 0},          {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"2147483648", std::numeric_limits<std::int32_t>::max()},
        {"-99999999999999999999", std::numeric_limits<std::int32_t>::min()},
        {"99999999999999999999999", std::numeric_limits<std::int32_t>::max()},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(cad::LeadingInteger(text), value) << text;
}

TEST(Numbers, LeadingRealTakesTheLeadingDecimalNumber) {
    const std::pair<std::string_view, double> cases[] = {
        {"", 0.0},         {"x1", 0.0},        {"12.5", 12.5},        {" -3.25abc", -3.25},
        {"+.5", 0.5},      {"5.", 5.0},        {".", 0.0},            {"-.", 0.0},
        {"1e3", 1000.0},   {"1E-2", 0.01},     {"2e", 2.0},           {"2e+", 2.0},
        {"12,5", 12.0},    {"245.37\t1", 245.37}, {"inf", 0.0},       {"nan", 0.0},
        {"0x10", 0.0},     {"1.5e2.5", 150.0}, {"0.1", 0.1},
        {"1e400", std::numeric_limits<double>::max()},
        {"-1e400", -std::numeric_limits<double>::max()},
        {"123456789012345678901234567890e300", std::numeric_limits<double>::max()},
        {"1e-400", 0.0},   {"0.0000001e-400", 0.0},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(cad::LeadingReal(text), value) << text;
}

TEST(Numbers, LeadingRealRoundsExactly) {
    // The nearest double, as a correct decimal conversion gives it.
    EXPECT_EQ(cad::LeadingReal("0.30000000000000004"), 0.1 + 0.2);
    EXPECT_EQ(cad::LeadingReal("2.2250738585072014e-308"), std::numeric_limits<double>::min());
    EXPECT_EQ(cad::LeadingReal("9007199254740993"), 9007199254740992.0);  // ties to even
    EXPECT_TRUE(std::signbit(cad::LeadingReal("-0.0")));
}

}  // namespace
