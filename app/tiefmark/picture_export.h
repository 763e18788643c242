#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace cad {
class Database;
}

namespace tiefmark {

enum class PictureFormat { Png, Svg, Pdf };

// Draws the drawing's model space, fitted with a margin, into a picture file
// with the host's renderer: PNG at `pixels` on its longer side, SVG and PDF
// as vectors. Gives the reason when the file could not be written.
std::optional<std::string> ExportPicture(const cad::Database& drawing, const std::filesystem::path& path,
                                         PictureFormat format, int pixels = 2400);

}  // namespace tiefmark
