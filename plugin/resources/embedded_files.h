#pragma once
// Files of plugin/resources/images compiled into the plug-in.

#include <span>
#include <string_view>

namespace chvt {

// The bytes of an embedded file by its name ("logo_218.png"); empty when
// there is none.
std::span<const unsigned char> EmbeddedFile(std::string_view name);

}  // namespace chvt
