#include "cadhost/editor/host_value.h"

#include <cstdio>

namespace cad {

namespace {

std::string RealText(double value) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

}  // namespace

std::string ToAnswerText(const HostValue& value) {
    struct Visitor {
        std::string operator()(std::int16_t v) const { return std::to_string(v); }
        std::string operator()(double v) const { return RealText(v); }
        std::string operator()(const std::string& v) const { return v; }
        std::string operator()(const Point3d& p) const {
            return RealText(p.x) + "," + RealText(p.y) + "," + RealText(p.z);
        }
    };
    return std::visit(Visitor{}, value);
}

}  // namespace cad
