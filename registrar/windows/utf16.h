#pragma once

// UTF-8 inside, UTF-16 at the Windows boundary.

#include <string>
#include <string_view>

namespace veltrup::win {

std::wstring ToUtf16(std::string_view utf8);
std::string ToUtf8(std::wstring_view utf16);

}  // namespace veltrup::win
