#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "config/read_failure.h"

namespace chvt {

// How a profile is presented. Filled from CHVTSettings.ini at every run,
// overlaid with the drawing's stored settings, edited by the dialog.
struct DisplaySettings {
    std::array<std::int32_t, 40> scales{};  // offered denominators, ending at the first 0
    std::int32_t lengthScale = 0;
    std::int32_t heightScale = 0;
    std::int32_t stationDecimals = 0;
    std::int32_t heightDecimals = 0;
    bool stationSuppressZeros = false;
    bool heightSuppressZeros = false;
    std::string titleText;
    std::string kilometerText;
    std::string lengthScalePrefix;
    std::string heightScalePrefix;
    bool showReferencePlane = false;
    bool showHeights = false;
    bool showStationing = false;
    bool showHeightBar = false;
    bool showTitle = false;
    bool showVerticalGuides = false;
    bool showHorizontalGuides = false;

    friend bool operator==(const DisplaySettings&, const DisplaySettings&) = default;
};

extern DisplaySettings currentDisplaySettings;

// The scales the dialog offers: the entries up to, not including, the first 0.
std::span<const std::int32_t> OfferedScales(const DisplaySettings& settings);

inline constexpr const char* kSettingsFileName = "CHVTSettings.ini";

// Fills `settings` from installPath\System\CHVTSettings.ini. False when the
// file is missing, empty, too short, has a wrong marker, holds an item longer
// than 255 characters, or gives a length or height scale (or an offered
// scale) that is not positive, or decimals outside 0 to 5; `failure` then
// says why.
bool ReadSettingsFile(DisplaySettings& settings, ReadFailure* failure = nullptr);

// Decimal places a label may have: the dialog offers 0 to 5.
inline constexpr std::int32_t kMaxLabelDecimals = 5;
inline bool IsDecimalsCount(std::int32_t decimals) { return decimals >= 0 && decimals <= kMaxLabelDecimals; }

}  // namespace chvt
