#pragma once

#include <filesystem>
#include <string_view>

namespace cad {

// A UTF-8 path in which '\' or '/' separates folders (paths are built as
// installPath + "\System\..."), as a path of this platform: every backslash
// becomes '/'.
std::filesystem::path ToNativePath(std::string_view utf8Path);

}  // namespace cad
