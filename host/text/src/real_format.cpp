/*
 * Writes a double as decimal or scientific text by working on its decimal digits, not on the
 * binary value. ToDecimal() takes 15 significant digits, RoundDigits() cuts them to the wanted
 * number, and the two Format functions place the point, the sign and the exponent and drop zeros
 * as dimzin asks. RealToString() must sort out bad arguments, NaN and infinities first, since the
 * digit code expects finite values.
 */
#include "cadhost/text/real_format.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "cadhost/base/numbers.h"

namespace cad {

namespace {

// The magnitude of a finite value as 15 significant decimal digits and the
// decimal exponent of the first one: value = d.dddddddddddddd x 10^exponent.
struct Decimal {
    // Without a point; all zeros for the value zero.
    std::string digits;
    int exponent = 0;
};

// 12.345 gives "1.23450000000000e+01", thus the digits 123450000000000 and the exponent 1. stoi()
// accepts the sign of the exponent.
Decimal ToDecimal(double magnitude) {
    Decimal d;
    const std::string text = FormatReal(magnitude, std::chars_format::scientific, 14);
    const std::size_t e = text.find('e');
    for (std::size_t i = 0; i < e; ++i)
        if (text[i] != '.') d.digits.push_back(text[i]);
    d.exponent = std::stoi(text.substr(e + 1));
    return d;
}

// Keeps the first `keep` digits, rounding half away from zero (on the
// magnitude); a carry past the first digit raises the exponent.
void RoundDigits(Decimal& d, int keep) {
    // Large values end here: 1e20 with 2 decimals needs 23 digits, so 8 zeros follow the 15.
    if (keep >= static_cast<int>(d.digits.size())) {
        d.digits.append(static_cast<std::size_t>(keep) - d.digits.size(), '0');
        return;
    }
    // The value lies below a tenth of the last decimal place and cannot round up to it. With keep
    // at 0 the first digit still decides: 0.05 to one decimal becomes the single digit 1.
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.resize(static_cast<std::size_t>(keep));
    if (!up) return;
    int i = keep - 1;
    while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9') d.digits[static_cast<std::size_t>(i--)] = '0';
    if (i >= 0) {
        ++d.digits[static_cast<std::size_t>(i)];
    } else {
        // Reached when all kept digits were 9, or none were kept. The string is now one longer
        // than keep: 9.99 kept to 2 digits turns into "100".
        d.digits.insert(d.digits.begin(), '1');
        ++d.exponent;
    }
}

bool AllZero(const std::string& digits) { return digits.find_first_not_of('0') == std::string::npos; }

void DropTrailingZeros(std::string& number) {
    const std::size_t point = number.find('.');
    // Without a point the zeros belong to the integer, so "100" must stay.
    if (point == std::string::npos) return;
    std::size_t last = number.find_last_not_of('0');
    if (last == point) --last;
    number.resize(last + 1);
}

// 12.345 with 2 decimals keeps 1 + 1 + 2 = 4 digits, rounds to 1235 and is split into "12" and
// "35". Digits are padded in front to at least precision + 1, so there is one before the point: 5
// with 2 decimals becomes "005", then "0.05".
std::string FormatDecimal(double value, int precision, int dimzin) {
    Decimal d = ToDecimal(std::fabs(value));
    // Rounded to `precision` decimals, the digits are the integer
    // |value| x 10^precision.
    RoundDigits(d, d.exponent + 1 + precision);
    std::string scaled = d.digits.empty() ? "0" : d.digits;
    if (scaled.size() < static_cast<std::size_t>(precision) + 1)
        scaled.insert(0, static_cast<std::size_t>(precision) + 1 - scaled.size(), '0');
    const std::size_t intLength = scaled.size() - static_cast<std::size_t>(precision);
    std::string number = scaled.substr(0, intLength);
    if (precision > 0) number.append(1, '.').append(scaled, intLength);
    // Tested after rounding, so -0.004 with 2 decimals gives "0.00".
    const bool negative = value < 0.0 && !AllZero(scaled);

    // Trailing zeros must go first: "0.00" becomes "0", which the size test then keeps. The other
    // way round, ".00" would shrink to nothing.
    if (dimzin & kDimzinSuppressTrailingZeros) DropTrailingZeros(number);
    if ((dimzin & kDimzinSuppressLeadingZero) && number.size() > 1 && number[0] == '0' && number[1] == '.')
        number.erase(0, 1);
    return negative ? "-" + number : number;
}

// Bit 4 has no effect here. The exponent takes a third digit where needed, as in "1.00E+100".
std::string FormatScientific(double value, int precision, int dimzin) {
    Decimal d = ToDecimal(std::fabs(value));
    const bool zero = AllZero(d.digits);
    if (zero) d.exponent = 0;
    RoundDigits(d, precision + 1);
    if (d.digits.size() > static_cast<std::size_t>(precision + 1)) d.digits.pop_back();  // carry: 9.99 -> 10.0
    std::string mantissa = d.digits.substr(0, 1);
    if (precision > 0) mantissa.append(1, '.').append(d.digits, 1);
    if (dimzin & kDimzinSuppressTrailingZeros) DropTrailingZeros(mantissa);
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "E%c%02d", d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
    return (value < 0.0 && !zero ? "-" : "") + mantissa + exponent;
}

}  // namespace

// The arguments are checked before the value, so a bad mode or precision throws even for NaN.
std::string RealToString(double value, int mode, int precision, int dimzin) {
    if (mode != 1 && mode != 2)
        throw std::invalid_argument("real-to-text mode " + std::to_string(mode) +
                                    " is not supported (1 scientific, 2 decimal)");
    if (precision < 0 || precision > 8)
        throw std::invalid_argument("real-to-text precision " + std::to_string(precision) + " is outside 0 to 8");
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Inf" : "Inf";
    return mode == 2 ? FormatDecimal(value, precision, dimzin) : FormatScientific(value, precision, dimzin);
}

}  // namespace cad
