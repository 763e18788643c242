// Pictures in a build without the graphics layer: every request is refused.
#include "picture_export.h"

namespace tiefmark {

std::optional<std::string> ExportPicture(cad::Database&, const std::filesystem::path& path)
{
    return path.string() + ": this build has no pictures (configure with TIEFMARK_BUILD_GUI=ON)";
}

}  // namespace tiefmark
