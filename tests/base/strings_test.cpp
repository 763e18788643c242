#include "cadhost/base/strings.h"

#include <gtest/gtest.h>

namespace {

TEST(Strings, WhiteSpaceIsTheSixControlCharactersOfTheCLocale) {
    for (char c : std::string(" \t\n\v\f\r")) EXPECT_TRUE(cad::IsWhiteSpace(c)) << int(c);
    for (char c : std::string("a0\x1A\x85\xA0_", 6)) EXPECT_FALSE(cad::IsWhiteSpace(c)) << int(c);
}

TEST(Strings, TrimRemovesWhiteSpaceAtBothEndsOnly) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""}, {" \t\r\n", ""}, {"abc", "abc"}, {"  a b \t", "a b"}, {"\vx\f", "x"}, {"\xA0x\xA0", "\xA0x\xA0"},
    };
    for (const auto& [text, trimmed] : cases) EXPECT_EQ(cad::TrimWhiteSpace(text), trimmed) << text;
}

}  // namespace
