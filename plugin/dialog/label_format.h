#pragma once

#include <string>
#include <string_view>

namespace chvt {

struct DisplaySettings;
struct ProfileData;

// A number for a dialog label: decimal notation with `decimals` decimals
// (clamped to 0..8), trailing zeros kept. The working drawing's DIMZIN is
// set to 0 for the conversion and put back right after it.
std::string FormatLabelNumber(double value, int decimals);

// The number a typed text starts with (white space skipped, optional sign,
// digits with '.' and exponent; the rest ignored); 0 when it starts with
// none. "12,5" gives 12.
double ReadLabelNumber(std::string_view text);

// The kilometre text the dialog starts with: the settings' own, or the
// profile's kilometre when that is empty.
const std::string& KilometreShown(const DisplaySettings& settings, const ProfileData& profile);

}  // namespace chvt
