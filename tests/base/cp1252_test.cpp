#include "cadhost/base/cp1252.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    std::string bytes;  // code page 1252
    std::string utf8;
};

TEST(Cp1252, DecodesAndEncodesTheCodePage) {
    const Case cases[] = {
        {"plain ASCII 0-9", "plain ASCII 0-9"},
        {"*Maszst\xE4"
         "be*",
         "*Maszst\xC3\xA4"
         "be*"},
        {"Gel\xE4nde \xD6l \xDC\xDF", "Gel\xC3\xA4nde \xC3\x96l \xC3\x9C\xC3\x9F"},
        {"\x80", "\xE2\x82\xAC"},  // euro sign
        {"\x96\x84\x93", "\xE2\x80\x93\xE2\x80\x9E\xE2\x80\x9C"},
        {"\xA0\xFF", "\xC2\xA0\xC3\xBF"},
        {"\x81", "\xC2\x81"},  // undefined byte keeps its value
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cad::DecodeCp1252(c.bytes), c.utf8) << c.bytes;
        EXPECT_EQ(cad::EncodeCp1252(c.utf8), c.bytes) << c.bytes;
    }
}

TEST(Cp1252, EveryByteRoundTrips) {
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(cad::EncodeCp1252(cad::DecodeCp1252(byte)), byte) << b;
    }
}

TEST(Cp1252, UnknownOrMalformedCharactersBecomeQuestionMarks) {
    const Case cases[] = {
        {"?", "\xE2\x82\xBF"},  // a currency sign the code page lacks
        {"a?b",
         "a\xF0\x9F\x98\x80"
         "b"},                  // four-byte character
        {"?x", "\xC3x"},        // lead byte without its continuation
        {"?", "\xC0\xAF"},      // overlong slash
        {"?", "\xED\xA0\x80"},  // surrogate
        {"?", "\xE2\x82"},      // cut short at the end
        {"??", "\xFF\xFE"},
    };
    for (const auto& c : cases) EXPECT_EQ(cad::EncodeCp1252(c.utf8), c.bytes);
}

}  // namespace
