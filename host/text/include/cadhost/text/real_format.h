#pragma once

#include <string>

namespace cad {

// DIMZIN bits that concern decimal numbers; bits 0 to 3 (feet and inches)
// do not affect decimal or scientific texts and are ignored.
inline constexpr int kDimzinSuppressLeadingZero = 4;    // "0.50" -> ".50"
inline constexpr int kDimzinSuppressTrailingZeros = 8;  // "12.50" -> "12.5", "12.00" -> "12"

// The host's real-to-text conversion.
// mode 2: decimal with `precision` decimals ("12.50"); mode 1: scientific
// ("1.2500E+01", exponent with sign and at least two digits). Other modes
// (engineering, architectural, fractional) and a precision outside 0 to 8
// throw std::invalid_argument.
// Rounding: half away from zero on the number as a user reads it: the value
// is first taken to 15 significant digits, which removes the binary noise of
// stored and computed values (12.345, stored as 12.3449999..., gives "12.35";
// 0.1 + 0.2 gives "0.3"), then rounded to `precision` decimals.
// A value that rounds to zero carries no minus sign ("0.00", never "-0.00").
// With bit 8 the decimals lose their trailing zeros and a bare point goes
// ("12.00" -> "12"); with bit 4 a leading "0" before the point goes ("-.5");
// zero itself stays "0" when both leave nothing else.
// NaN gives "NaN", infinities "Inf" and "-Inf".
std::string RealToString(double value, int mode, int precision, int dimzin);

}  // namespace cad
