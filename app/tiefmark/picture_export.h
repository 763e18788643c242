#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace cad {
class Database;
}

namespace tiefmark {

// Draws the drawing's model space, fitted with a margin, into a picture file
// with the host's renderer; the format follows the extension (.png, .svg,
// .pdf). Gives the reason when the file could not be written.
std::optional<std::string> ExportPicture(cad::Database& drawing, const std::filesystem::path& path);

// Whether this build can make pictures: a build without the graphics layer
// refuses picture options before anything is drawn.
bool PicturesAvailable();

}  // namespace tiefmark
