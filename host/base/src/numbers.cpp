/*
 * Reads and writes numbers on top of std::from_chars and std::to_chars. The two lenient readers
 * scan the leading number themselves, take its sign apart and clamp what does not fit. The strict
 * reader instead leaves the syntax to from_chars and refuses whatever is left over, out of range
 * or not finite. The writer lets to_chars fill a buffer sized beforehand and cuts it to the length
 * used.
 */
#include "cadhost/base/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "cadhost/base/strings.h"

namespace cad {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::int32_t LeadingInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsWhiteSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulate towards the sign's end of the range, stopping at the limit.
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        // Checking before multiplying keeps the sum below about 2.2e10, far inside 64 bits,
        // however many digits follow. The remaining digits are still consumed but change nothing,
        // as the result is clamped anyway.
        if (magnitude < limit) magnitude = magnitude * 10 + (text[i] - '0');
    }
    if (negative) {
        // The negative end is one further from zero than the positive one: a magnitude of
        // 2147483648 is the minimum here, but is clamped to 2147483647 without the minus sign.
        return magnitude >= limit ? std::numeric_limits<std::int32_t>::min() : static_cast<std::int32_t>(-magnitude);
    }
    return magnitude >= limit - 1 ? std::numeric_limits<std::int32_t>::max() : static_cast<std::int32_t>(magnitude);
}

double LeadingReal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsWhiteSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t start = i;  // from_chars takes no '+'; the sign is applied below
    std::size_t digits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        for (; i < text.size() && IsDigit(text[i]); ++i) ++digits;
    }
    // Covers a lone sign or point as well as a second sign: "+-1" stops at the '-' and gives 0.
    if (digits == 0) return 0.0;
    // An exponent counts only with at least one digit ("1e" is 1).
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // A separate index looks ahead, so that i stays before the 'e' when no digit follows.
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j])) ++j;
            i = j;
        }
    }
    const char* first = text.data() + start;
    const char* last = text.data() + i;
    double value = 0.0;
    auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    // from_chars leaves the value unchanged in this case and reports the same error for both
    // directions.
    if (error == std::errc::result_out_of_range) {
        // Too large or too small: tell the two apart by the decimal magnitude.
        std::int64_t magnitude = 0;  // position of the first non-zero digit relative to the point
        bool seenPoint = false;
        bool seenNonZero = false;
        const char* p = first;
        for (; p != last && (IsDigit(*p) || *p == '.'); ++p) {
            if (*p == '.') {
                seenPoint = true;
            } else if (!seenNonZero) {
                if (*p != '0') {
                    seenNonZero = true;
                    if (!seenPoint) ++magnitude;
                } else if (seenPoint) {
                    --magnitude;
                }
            } else if (!seenPoint) {
                ++magnitude;
            }
        }
        if (p != last) {  // exponent
            ++p;
            std::int64_t exponent = 0;
            bool negativeExponent = false;
            if (*p == '+' || *p == '-') negativeExponent = *p++ == '-';
            for (; p != last; ++p) {
                // The cap keeps a very long exponent from overflowing; a value this large already
                // decides the sign of the sum.
                if (exponent < 1'000'000'000) exponent = exponent * 10 + (*p - '0');
            }
            magnitude += negativeExponent ? -exponent : exponent;
        }
        // Only the sign matters, as values near 1 never get here: "1e400" gives 1 + 400 = 401 and
        // the largest double, "0.001e-400" gives -2 - 400 = -402 and zero.
        value = magnitude > 0 ? std::numeric_limits<double>::max() : 0.0;
    } else if (error != std::errc() || end != last) {
        return 0.0;  // cannot happen for the text scanned above
    }
    return negative ? -value : value;
}

std::optional<double> ParseReal(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // from_chars accepts a leading '-' but no '+', so the plus is removed first.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;  // "+-1" is no number
    }
    if (text.empty()) return std::nullopt;
    double value = 0.0;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, value, std::chars_format::general);
    // The end check refuses "1.5mm"; the finite check is needed because from_chars accepts "inf"
    // and "nan".
    if (error != std::errc() || end != last || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string FormatReal(double value, std::chars_format format, int precision) {
    // Fixed notation of the largest doubles takes over 300 digits before the point.
    std::string text(400 + static_cast<std::size_t>(std::max(precision, 0)), '\0');
    const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value, format, precision);
    // to_chars writes no terminating NUL, so its end pointer gives the length; a failed conversion
    // gives an empty text.
    text.resize(error == std::errc() ? static_cast<std::size_t>(end - text.data()) : 0);
    return text;
}

}  // namespace cad
