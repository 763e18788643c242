#include "config/display_settings.h"

#include <algorithm>
#include <variant>

#include "cadhost/base/numbers.h"
#include "config/install_path.h"
#include "config/item_file.h"
#include "config/reasons.h"
#include "config/record_fields.h"

namespace chvt {

DisplaySettings currentDisplaySettings;

std::span<const std::int32_t> OfferedScales(const DisplaySettings& settings) {
    const auto& scales = settings.scales;
    return {scales.begin(), std::find(scales.begin(), scales.end(), 0)};
}

namespace {

constexpr std::size_t kMinItems = 52;
constexpr std::size_t kMarkerItem = 35;
constexpr std::size_t kFirstScaleItem = 36;
constexpr std::size_t kMaxScales = 30;
// "*Maszstäbe*" with the ä decoded from the byte E4 of the file.
constexpr const char* kMarker =
    "*Maszst\xC3\xA4"
    "be*";

}  // namespace

bool ReadSettingsFile(DisplaySettings& settings, ReadFailure* failure) {
    const std::string path = SystemFilePath(kSettingsFileName);
    std::vector<FileItem> items;
    if (!ReadItemFile(path, items, failure)) return false;
    if (items.size() < kMinItems) {
        return Fail(failure, path, items.back().line, cad::Reason(reason::kTooFewSettings, items.size()));
    }
    for (const fields::Field<DisplaySettings>& field : fields::kSettingsFields) {
        std::visit(
            [&](auto member) { fields::ReadFileItem(items[field.fileItem].text, field.fromFile, settings.*member); },
            field.member);
    }

    if (items[kMarkerItem].text != kMarker) {
        return Fail(failure, path, items[kMarkerItem].line,
                    cad::Reason(reason::kNoScaleMarker, items[kMarkerItem].text, kMarker));
    }

    // Entries from item 36 on, up to "EOF" or 30 entries; a missing item reads
    // as 0. The record's entries from there on stay 0.
    std::fill(settings.scales.begin(), settings.scales.end(), 0);
    bool listEnded = false;  // the offered list ends at its first 0
    for (std::size_t k = 0; k < kMaxScales; ++k) {
        const std::size_t i = kFirstScaleItem + k;
        if (i < items.size() && items[i].text == "EOF") break;
        if (i < items.size()) {
            settings.scales[k] = cad::LeadingInteger(items[i].text);
            // A negative denominator would be offered as a scale and drawn mirrored.
            if (settings.scales[k] < 0 && !listEnded) {
                return Fail(failure, path, items[i].line, cad::Reason(reason::kNegativeScale, settings.scales[k]));
            }
        }
        listEnded = listEnded || settings.scales[k] == 0;
    }

    for (const fields::Field<DisplaySettings>& field : fields::kSettingsFields) {
        if (field.check == fields::Check::None) continue;
        const std::int32_t value = settings.*std::get<std::int32_t DisplaySettings::*>(field.member);
        if (auto why = fields::CheckFailure(field, value))
            return Fail(failure, path, items[field.fileItem].line, std::move(*why));
    }
    return true;
}

}  // namespace chvt
