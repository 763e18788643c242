#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "cadhost/base/strings.h"

namespace cad {

// Symbol names compare ignoring ASCII case, as CAD programs compare them;
// UpperName is the key of a name in an index.
inline bool SameName(std::string_view a, std::string_view b) { return EqualsIgnoringAsciiCase(a, b); }
inline std::string UpperName(std::string_view a) { return ToAsciiUpper(a); }

// Where the first byte lies that is no part of valid UTF-8; the size when
// there is none.
inline std::size_t InvalidUtf8At(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        // Runs of ASCII, eight bytes at a time.
        while (i + 8 <= s.size()) {
            std::uint64_t chunk;
            std::memcpy(&chunk, s.data() + i, 8);
            if (chunk & 0x8080808080808080ull) break;
            i += 8;
        }
        if (i >= s.size()) break;
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return i;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return i;
        i += n;
    }
    return s.size();
}

inline bool IsValidUtf8(std::string_view s) { return InvalidUtf8At(s) == s.size(); }

}  // namespace cad
