/*
 * Turns a host value into text in the form in which an answer is typed, choosing the format by the
 * type the variant holds.
 */
#include "cadhost/editor/host_value.h"

#include "cadhost/base/numbers.h"

namespace cad {

namespace {

// Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 is written as 0.3.
std::string RealText(double value) { return FormatReal(value, std::chars_format::general, 15); }

}  // namespace

std::string ToAnswerText(const HostValue& value) {
    struct Visitor {
        std::string operator()(std::int16_t v) const { return std::to_string(v); }
        std::string operator()(double v) const { return RealText(v); }
        std::string operator()(const std::string& v) const { return v; }
        std::string operator()(const Point3d& p) const {
            // The commas match what ParsePoint splits on, so the text can be read back as a point.
            return RealText(p.x) + "," + RealText(p.y) + "," + RealText(p.z);
        }
    };
    return std::visit(Visitor{}, value);
}

}  // namespace cad
