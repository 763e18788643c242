#pragma once

// Values of a registry export file that the host's registry keeps raw: the
// platform's other string types as their UTF-16LE bytes.

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

namespace testing_support {

// "hex(N):xx,xx,...": the UTF-8 texts as UTF-16 units, little-endian, each
// followed by its terminator (REG_EXPAND_SZ is type 2, REG_MULTI_SZ type 7,
// whose list ends with one more terminator).
inline std::string HexStringValue(int type, std::initializer_list<std::string_view> strings) {
    std::string bytes;
    auto unit = [&](unsigned u) {
        char pair[8];
        std::snprintf(pair, sizeof pair, "%02x,%02x,", u & 0xFF, (u >> 8) & 0xFF);
        bytes += pair;
    };
    for (std::string_view text : strings) {
        for (std::size_t i = 0; i < text.size();) {
            const auto lead = static_cast<unsigned char>(text[i]);
            const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            unsigned code = length == 1 ? lead : lead & (0x3F >> (length - 1));
            for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
                code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
            i += length;
            if (code >= 0x10000) {
                unit(0xD800 + ((code - 0x10000) >> 10));
                unit(0xDC00 + ((code - 0x10000) & 0x3FF));
            } else {
                unit(code);
            }
        }
        unit(0);
    }
    if (type == 7) unit(0);
    bytes.pop_back();  // the last comma
    return "hex(" + std::to_string(type) + "):" + bytes;
}

}  // namespace testing_support
