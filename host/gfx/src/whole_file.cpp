/*
 * Hands a finished picture's bytes to ReplaceFile in one call and turns a failure into a message
 * that starts with the path, so a caller can show it unchanged.
 */
#include "whole_file.h"

#include <string_view>

#include "cadhost/base/save_file.h"

namespace cad {

bool WriteWholeFile(const std::filesystem::path& path, const QByteArray& bytes, std::string& error) {
    const std::optional<SaveFailure> failed =
        ReplaceFile(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!failed) return true;
    // Assigned on failure alone; after a success `error` keeps its earlier text.
    error = path.string() + ": das Bild kann nicht geschrieben werden: " + failed->reason();
    return false;
}

std::string NestedEntityLimitMessage(const std::filesystem::path& path, std::size_t limit) {
    return path.string() + ": das Bild wird nicht geschrieben: Blöcke, die Blöcke einfügen, ergeben mehr als " +
           std::to_string(limit) + " Objekte";
}

}  // namespace cad
