/*
 * Checks the text a number becomes for a given mode, precision and zero suppression, compared to
 * the character. Accepted input sits in one table that a single loop runs through RealToString;
 * modes and precisions that throw have a test of their own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "cadhost/text/real_format.h"

namespace cad {
namespace {

struct Case {
    double value;
    // Mode 1 is scientific and mode 2 decimal; the other modes tried here are refused.
    int mode;
    int precision;
    // A sum of bits: 4 drops the leading zero and 8 the trailing ones, so 12 turns 0.50 into .5.
    // Bits 1 and 2 leave decimals alone.
    int dimzin;
    const char* text;
};

TEST(RealToString, TableOfCases) {
    // The double nearest to 2.675 lies slightly below it, so rounding the binary value would give
    // 2.67; the table wants 2.68. The sign is settled after rounding: -0.004 becomes 0.00, but
    // -0.005 becomes -0.01. A carry may lengthen the number or raise the exponent, as 9.999
    // becomes 1.00E+01. Suppression never leaves an empty text: 0.0 with 12 is 0.
    const Case cases[] = {
        // Decimals as labels show them, and with trailing zeros suppressed.
        {12.5, 2, 2, 0, "12.50"},
        {12.5, 2, 2, 8, "12.5"},
        {12.0, 2, 2, 8, "12"},
        {12.0, 2, 2, 0, "12.00"},
        {120.0, 2, 0, 8, "120"},  // zeros of the integer part stay
        {100.0, 2, 2, 8, "100"},
        {43.5, 2, 1, 0, "43.5"},
        {44.0, 2, 1, 0, "44.0"},
        {1000.0 / 100.0, 2, 2, 0, "10.00"},
        {297.0, 2, 1, 0, "297.0"},
        {-243.0, 2, 0, 0, "-243"},
        {1234567.891, 2, 3, 0, "1234567.891"},
        {12.3456789, 2, 8, 0, "12.34567890"},
        {1e20, 2, 2, 0, "100000000000000000000.00"},
        // Half away from zero on the number as written, not on its binary form.
        {12.345, 2, 2, 0, "12.35"},
        {2.675, 2, 2, 0, "2.68"},
        {1.005, 2, 2, 0, "1.01"},
        {0.125, 2, 2, 0, "0.13"},
        {-0.125, 2, 2, 0, "-0.13"},
        {0.5, 2, 0, 0, "1"},
        {-0.5, 2, 0, 0, "-1"},
        {2.5, 2, 0, 0, "3"},
        {9.995, 2, 2, 0, "10.00"},
        {99.95, 2, 1, 8, "100"},
        {0.1 * 3, 2, 1, 0, "0.3"},
        {14.5 / 10.0, 2, 1, 0, "1.5"},  // 1.45 after computing
        {(43.17 - 43.0) * 10.0, 2, 1, 0, "1.7"},
        // Values that round to zero carry no sign.
        {-0.004, 2, 2, 0, "0.00"},
        {-0.004, 2, 2, 8, "0"},
        {-0.0, 2, 3, 0, "0.000"},
        {-0.005, 2, 2, 0, "-0.01"},
        {1e-300, 2, 8, 0, "0.00000000"},
        // Leading zero, and both.
        {0.5, 2, 2, 4, ".50"},
        {-0.5, 2, 2, 4, "-.50"},
        {0.5, 2, 2, 12, ".5"},
        {0.0, 2, 2, 12, "0"},
        {0.0, 2, 2, 4, ".00"},
        {0.0, 2, 0, 4, "0"},
        {10.5, 2, 2, 4, "10.50"},
        // Feet-and-inches bits do not affect decimals.
        {12.5, 2, 2, 3, "12.50"},
        {12.5, 2, 2, 11, "12.5"},
        // Scientific.
        {12.5, 1, 4, 0, "1.2500E+01"},
        {12.5, 1, 4, 8, "1.25E+01"},
        {12.5, 1, 0, 0, "1E+01"},
        {0.00123, 1, 2, 0, "1.23E-03"},
        {9.999, 1, 2, 0, "1.00E+01"},
        {-12.5, 1, 1, 0, "-1.3E+01"},
        {0.0, 1, 2, 0, "0.00E+00"},
        {1e100, 1, 2, 0, "1.00E+100"},
        // Not a number.
        {std::numeric_limits<double>::quiet_NaN(), 2, 2, 0, "NaN"},
        {std::numeric_limits<double>::infinity(), 2, 2, 0, "Inf"},
        {-std::numeric_limits<double>::infinity(), 1, 2, 0, "-Inf"},
    };
    // A mismatch does not stop the loop, so the inputs are printed to tell the failing rows apart.
    for (const Case& c : cases)
        EXPECT_EQ(RealToString(c.value, c.mode, c.precision, c.dimzin), c.text)
            << c.value << " mode " << c.mode << " precision " << c.precision << " dimzin " << c.dimzin;
}

TEST(RealToString, RejectsWhatItCannotWrite) {
    EXPECT_THROW(RealToString(1.0, 3, 2, 0), std::invalid_argument);  // engineering
    EXPECT_THROW(RealToString(1.0, 0, 2, 0), std::invalid_argument);
    EXPECT_THROW(RealToString(1.0, 2, 9, 0), std::invalid_argument);
    EXPECT_THROW(RealToString(1.0, 2, -1, 0), std::invalid_argument);
    // The highest precision accepted, next to the 9 refused above.
    EXPECT_EQ(RealToString(1.0, 2, 8, 0), "1.00000000");
}

}  // namespace
}  // namespace cad
