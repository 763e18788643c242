#include "config/element_definitions.h"

#include <vector>

#include "cadhost/base/numbers.h"
#include "config/install_path.h"
#include "config/item_file.h"

namespace chvt {

ElementDefinitions currentElementDefinitions;

namespace {

constexpr std::size_t kItemCount = 190;
constexpr std::size_t kFirstLayerItem = 5;
constexpr std::size_t kLayerItems = 7;
constexpr std::size_t kFirstStyleItem = 61;
constexpr std::size_t kStyleItems = 6;
constexpr std::size_t kFirstTextHeightItem = 103;
constexpr std::size_t kFirstColorItem = 119;
constexpr std::size_t kFirstDistanceItem = 149;
constexpr std::size_t kFirstThresholdItem = 181;

}  // namespace

bool ReadElementDefinitionsFile(ElementDefinitions& definitions, ReadFailure* failure) {
    const std::string path = SystemFilePath(kElementDefinitionsFileName);
    std::vector<FileItem> items;
    if (!ReadItemFile(path, items, failure)) return false;
    if (items.size() != kItemCount) {
        return Fail(failure, path, items.back().line,
                    "the file holds " + std::to_string(items.size()) + " items, exactly 190 are needed");
    }
    auto text = [&](std::size_t i) { return items[i].text; };
    auto integer = [&](std::size_t i) { return cad::LeadingInteger(items[i].text); };
    auto real = [&](std::size_t i) { return cad::LeadingReal(items[i].text); };

    definitions.numberB = integer(2);
    definitions.numberA = integer(4);
    for (std::size_t k = 0; k < definitions.layers.size(); ++k) {
        // label, name, colour, linetype, lineweight, plot style, plot switch
        const std::size_t first = kFirstLayerItem + kLayerItems * k;
        LayerDefinition& layer = definitions.layers[k];
        layer.name = text(first + 1);
        layer.colorIndex = integer(first + 2);
        layer.linetype = text(first + 3);
        layer.lineWeight = integer(first + 4);
        layer.plotStyle = text(first + 5);
        layer.plottable = integer(first + 6) != 0;
    }
    for (std::size_t k = 0; k < definitions.textStyles.size(); ++k) {
        // label, name, font file, size, width factor, oblique angle
        const std::size_t first = kFirstStyleItem + kStyleItems * k;
        TextStyleDefinition& style = definitions.textStyles[k];
        style.name = text(first + 1);
        style.fontFile = text(first + 2);
        style.textSize = real(first + 3);
        style.widthFactor = real(first + 4);
        style.obliqueAngle = integer(first + 5);
    }
    for (std::size_t k = 0; k < definitions.textHeights.size(); ++k) {
        definitions.textHeights[k] = real(kFirstTextHeightItem + 2 * k + 1);
    }
    for (std::size_t k = 0; k < definitions.colorIndices.size(); ++k) {
        definitions.colorIndices[k] = integer(kFirstColorItem + 2 * k + 1);
    }
    for (std::size_t k = 0; k < definitions.layoutDistances.size(); ++k) {
        definitions.layoutDistances[k] = real(kFirstDistanceItem + 2 * k + 1);
    }
    definitions.thinningAngle = real(kFirstThresholdItem + 1);
    definitions.thinningDistance = real(kFirstThresholdItem + 3);
    definitions.minLabelSpacing = real(kFirstThresholdItem + 5);
    definitions.avoidLabelOverlap = real(kFirstThresholdItem + 7) != 0.0;
    return true;
}

}  // namespace chvt
