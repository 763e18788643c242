#include "config/display_settings.h"

#include <algorithm>

#include "cadhost/base/numbers.h"
#include "config/install_path.h"
#include "config/item_file.h"

namespace chvt {

DisplaySettings currentDisplaySettings;

namespace {

constexpr std::size_t kMinItems = 52;
constexpr std::size_t kMarkerItem = 35;
constexpr std::size_t kFirstScaleItem = 36;
constexpr std::size_t kMaxScales = 30;
// "*Maszstäbe*" with the ä decoded from the byte E4 of the file.
constexpr const char* kMarker =
    "*Maszst\xC3\xA4"
    "be*";

// A backslash stands for a blank; hyphens are deleted, so "-" is empty.
std::string SettingText(const std::string& item) {
    std::string text;
    for (char c : item) {
        if (c == '-') continue;
        text += c == '\\' ? ' ' : c;
    }
    return text;
}

}  // namespace

bool ReadSettingsFile(DisplaySettings& settings, ReadFailure* failure) {
    const std::string path = SystemFilePath(kSettingsFileName);
    std::vector<FileItem> items;
    if (!ReadItemFile(path, items, failure)) return false;
    if (items.size() < kMinItems) {
        return Fail(failure, path, items.back().line,
                    "the file holds " + std::to_string(items.size()) + " items, at least 52 are needed");
    }
    auto integer = [&](std::size_t i) { return cad::LeadingInteger(items[i].text); };
    auto text = [&](std::size_t i) { return SettingText(items[i].text); };

    settings.lengthScale = integer(2);
    settings.heightScale = integer(4);
    settings.stationDecimals = integer(6);
    settings.heightDecimals = integer(8);
    settings.stationSuppressZeros = integer(10) != 0;
    settings.heightSuppressZeros = integer(12) != 0;
    settings.titleText = text(14);
    settings.kilometerText = text(16);
    settings.lengthScalePrefix = text(18);
    settings.heightScalePrefix = text(20);
    // The file lists the switches in an order of its own.
    settings.showReferencePlane = integer(22) != 0;
    settings.showStationing = integer(24) != 0;
    settings.showHeights = integer(26) != 0;
    settings.showHeightBar = integer(28) != 0;
    settings.showVerticalGuides = integer(30) != 0;
    settings.showHorizontalGuides = integer(32) != 0;
    settings.showTitle = integer(34) != 0;

    if (items[kMarkerItem].text != kMarker) {
        return Fail(failure, path, items[kMarkerItem].line,
                    "item 35 is \"" + items[kMarkerItem].text + "\" where \"" + kMarker + "\" must stand");
    }

    // Entries from item 36 on, up to "EOF" or 30 entries; a missing item reads
    // as 0. The record's entries from there on stay 0.
    std::fill(settings.scales.begin(), settings.scales.end(), 0);
    bool listEnded = false;  // the offered list ends at its first 0
    for (std::size_t k = 0; k < kMaxScales; ++k) {
        const std::size_t i = kFirstScaleItem + k;
        if (i < items.size() && items[i].text == "EOF") break;
        if (i < items.size()) {
            settings.scales[k] = integer(i);
            // A negative denominator would be offered as a scale and drawn mirrored.
            if (settings.scales[k] < 0 && !listEnded) {
                return Fail(failure, path, items[i].line,
                            "the scale denominator " + std::to_string(settings.scales[k]) + " is negative");
            }
        }
        listEnded = listEnded || settings.scales[k] == 0;
    }

    // Every length and height in the drawing is divided by the chosen scales.
    if (settings.lengthScale <= 0) {
        return Fail(failure, path, items[2].line,
                    "the length scale denominator " + std::to_string(settings.lengthScale) + " is not positive");
    }
    if (settings.heightScale <= 0) {
        return Fail(failure, path, items[4].line,
                    "the height scale denominator " + std::to_string(settings.heightScale) + " is not positive");
    }
    // Labels are written with 0 to 5 decimals; the dialog offers no others.
    if (!IsDecimalsCount(settings.stationDecimals)) {
        return Fail(failure, path, items[6].line,
                    "the station decimals " + std::to_string(settings.stationDecimals) + " are not 0 to 5");
    }
    if (!IsDecimalsCount(settings.heightDecimals)) {
        return Fail(failure, path, items[8].line,
                    "the height decimals " + std::to_string(settings.heightDecimals) + " are not 0 to 5");
    }
    return true;
}

}  // namespace chvt
