/*
 * Converts text between code page 1252 and UTF-8 without failing on any input. Decoding maps each
 * byte to one code point and appends its UTF-8 form, so nothing is lost. Encoding checks each
 * UTF-8 sequence before looking up its byte, and writes '?' both for a malformed sequence and for
 * a character the code page lacks. Both directions share one table for the bytes 80 to 9F.
 */
#include "cadhost/base/cp1252.h"

#include <array>
#include <cstdint>

namespace cad {
namespace {

// Code points of the bytes 80 to 9F; the undefined ones keep their value.
constexpr std::array<char32_t, 32> kHighControls = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Writes three bytes at most, which is enough because no code point of the table or of a single
// byte exceeds FFFF.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The byte for a code point, or '?' when the code page lacks it.
char ToByte(char32_t cp) {
    // The code points 80 to 9F must go through the table: U+0081 finds its own entry and gives
    // byte 81, while U+0080 has none and gives '?'.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == cp) return static_cast<char>(0x80 + i);
    }
    return '?';
}

}  // namespace

std::string DecodeCp1252(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Runs of ASCII, most of every file, are copied as they stand.
        std::size_t run = i;
        while (run < bytes.size() && static_cast<unsigned char>(bytes[run]) < 0x80) ++run;
        out.append(bytes.data() + i, run - i);
        if (run == bytes.size()) break;
        const auto b = static_cast<unsigned char>(bytes[run]);
        // Byte 80 becomes U+20AC, written as E2 82 AC; from A0 on, byte and code point are equal.
        AppendUtf8(out, b < 0xA0 ? kHighControls[b - 0x80] : char32_t{b});
        i = run + 1;
    }
    return out;
}

std::string EncodeCp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        // C0 and C1 get length 0 since they could only start overlong forms, so the check further
        // down needs no two-byte case.
        std::size_t length = b >= 0xF0 && b < 0xF8 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
        // The chain above gives F8 to FF a length of 3; they start no sequence.
        if (b >= 0xF8) length = 0;
        char32_t cp = length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
        bool valid = length != 0 && i + length <= utf8.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) {
                valid = false;
            } else {
                cp = (cp << 6) | (next & 0x3F);
            }
        }
        // Overlong forms and surrogates are malformed as well.
        if (valid && ((length == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
                      (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)))) {
            valid = false;
        }
        if (!valid) {
            out += '?';
            // One '?' stands for the whole broken sequence: E2 82 41 gives "?A".
            ++i;  // resynchronise on the next byte
            while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) ++i;
            continue;
        }
        out += ToByte(cp);
        i += length;
    }
    return out;
}

}  // namespace cad
