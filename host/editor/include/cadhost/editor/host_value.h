#pragma once

// A value as the host hands it around: a system variable, an item of a
// command call's argument list, an answer to a prompt.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "cadhost/db/geometry.h"

namespace cad {

// Short integer (a switch such as CMDECHO), real (LTSCALE), text or point.
using HostValue = std::variant<std::int16_t, double, std::string, Point3d>;
using HostValues = std::vector<HostValue>;

// The value as a prompt answer would be typed: "12", "0.015", "text",
// "1,2,0". Reals are written with up to 15 significant digits.
std::string ToAnswerText(const HostValue& value);

}  // namespace cad
