/*
 * Fills an ElementDefinitions from a list of file items addressed by position. For each table
 * entry, the type of the member selects a ReadEntry overload that reads either one item or the
 * several items of a layer or text style. The item count is tested before the first field is
 * written, so a refused file leaves `definitions` as it was.
 */
#include "config/element_definitions.h"

#include <variant>
#include <vector>

#include "config/install_path.h"
#include "config/item_file.h"
#include "config/reasons.h"
#include "config/record_fields.h"

namespace chvt {

ElementDefinitions currentElementDefinitions;

namespace {

constexpr std::size_t kItemCount = 190;

// The items of a layer or text style, from `first` (its label) on.
template <class Definition, std::size_t N>
void ReadEntry(const std::vector<FileItem>& items, std::size_t first,
               const std::array<fields::Field<Definition>, N>& entryFields, Definition& entry) {
    for (const fields::Field<Definition>& field : entryFields) {
        std::visit(
            [&](auto member) {
                fields::ReadFileItem(items[first + field.fileItem].text, field.fromFile, entry.*member);
            },
            field.member);
    }
}

// The FromFile argument is unused, since each field of a layer brings its own. For a
// LayerDefinition this overload is preferred to the general template.
void ReadEntry(const std::vector<FileItem>& items, std::size_t first, fields::FromFile, LayerDefinition& layer) {
    ReadEntry(items, first, fields::kLayerFields, layer);
}

void ReadEntry(const std::vector<FileItem>& items, std::size_t first, fields::FromFile, TextStyleDefinition& style) {
    ReadEntry(items, first, fields::kTextStyleFields, style);
}

template <class Value>
void ReadEntry(const std::vector<FileItem>& items, std::size_t item, fields::FromFile how, Value& value) {
    fields::ReadFileItem(items[item].text, how, value);
}

}  // namespace

bool ReadElementDefinitionsFile(ElementDefinitions& definitions, ReadFailure* failure) {
    const std::string path = SystemFilePath(kElementDefinitionsFileName);
    std::vector<FileItem> items;
    if (!ReadItemFile(path, items, failure)) return false;
    // Positions are fixed, so a missing or extra item could shift those after it. back() relies on
    // ReadItemFile failing when there are no items.
    if (items.size() != kItemCount) {
        return Fail(failure, path, items.back().line, cad::Reason(reason::kNotAllDefinitions, items.size()));
    }
    // Ids are set at run time, never read from the file.
    for (const fields::DefinitionsField& field : fields::kDefinitionsFields) {
        std::visit(
            [&](auto member) {
                auto& value = definitions.*member;
                if constexpr (requires { value.size(); }) {
                    // With fileItem 10 and fileStride 7, say, entry 2 would start at item 10 + 7 *
                    // 2 = 24.
                    for (std::size_t k = 0; k < value.size(); ++k)
                        ReadEntry(items, field.fileItem + field.fileStride * k, field.fromFile, value[k]);
                } else {
                    ReadEntry(items, field.fileItem, field.fromFile, value);
                }
            },
            field.member);
    }
    return true;
}

}  // namespace chvt
