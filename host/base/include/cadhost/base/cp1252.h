#pragma once

#include <string>
#include <string_view>

namespace cad {

// Windows code page 1252 <-> UTF-8. The five bytes the code page leaves
// undefined (81, 8D, 8F, 90, 9D) decode to the C1 control characters of the
// same value, as the platform does, so that decoding and encoding round-trip.
std::string DecodeCp1252(std::string_view bytes);

// Characters the code page lacks, and malformed UTF-8, become '?'.
std::string EncodeCp1252(std::string_view utf8);

}  // namespace cad
