// Pictures in a build without the graphics layer: every request is refused.
#include "picture_export.h"

namespace tiefmark {

bool PicturesAvailable() { return false; }

std::optional<std::string> ExportPicture(cad::Database&, const std::filesystem::path& path) {
    return path.string() + ": this build makes no pictures (configure with TIEFMARK_BUILD_GUI=ON)";
}

}  // namespace tiefmark
