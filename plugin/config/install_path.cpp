/*
 * Joins the shared installation folder and a file name into one path.
 */
#include "config/install_path.h"

namespace chvt {

std::string installPath;

std::string SystemFilePath(std::string_view fileName) {
    std::string path = installPath;
    path += "\\System\\";
    path += fileName;
    return path;
}

}  // namespace chvt
