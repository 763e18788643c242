#pragma once

#include <string>
#include <string_view>

namespace chvt {

// The installation folder; its "System" folder holds the configuration
// files. Set once when the plug-in is loaded (by tests and by tiefmark as
// well); empty when it could not be found.
extern std::string installPath;

// installPath followed directly by "\System\" and the file name, the way
// every configuration file is found.
std::string SystemFilePath(std::string_view fileName);

}  // namespace chvt
