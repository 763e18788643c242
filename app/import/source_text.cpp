/*
 * Turns the bytes of a file into UTF-8 lines. Read checks the path, loads the bytes and hands them
 * to FromBytes, which refuses UTF-16 and NUL bytes, drops a byte order mark, settles the encoding
 * with IsValidUtf8 and splits the text. Empty lines are kept, so that the line numbers in error
 * messages hold.
 */
#include "import/source_text.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "cadhost/base/cp1252.h"
#include "import/import_error.h"

namespace tiefmark::importer {

bool IsValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 0;
        std::uint32_t code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        } else {
            // 0x80 to 0xBF only continue a character, 0xC0 and 0xC1 could only start overlong
            // forms, and from 0xF5 on the code would pass U+10FFFF.
            return false;
        }
        if (i + length > bytes.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Two-byte forms need no test here, as leads below 0xC2 are refused above. E0 80 AF
        // decodes to 0x2F, below 0x800, and so is overlong.
        const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
        if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

SourceText SourceText::Read(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) throw ImportError(path, 0, cad::Reason(reason::kIsAFolder));
    if (!std::filesystem::exists(path, error)) throw ImportError(path, 0, cad::Reason(reason::kFileMissing));
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ImportError(path, 0, cad::Reason(reason::kNotRead));
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw ImportError(path, 0, cad::Reason(reason::kNotRead));
    return FromBytes(path, bytes);
}

SourceText SourceText::FromBytes(std::string path, std::string_view bytes) {
    // Has to come before the search for NUL: UTF-16 text with ASCII letters holds NUL bytes and
    // would be reported as binary.
    if (bytes.size() >= 2 &&
        ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'))) {
        throw ImportError(path, 0, cad::Reason(reason::kUtf16));
    }
    if (auto nul = bytes.find('\0'); nul != std::string_view::npos) {
        const int line = 1 + static_cast<int>(std::count(bytes.begin(), bytes.begin() + nul, '\n'));
        throw ImportError(path, line, cad::Reason(reason::kBinary));
    }
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    // One malformed byte makes the whole text count as code page 1252; the two are not mixed
    // within a file.
    const std::string text = IsValidUtf8(bytes) ? std::string(bytes) : cad::DecodeCp1252(bytes);

    SourceText source;
    source.path_ = std::move(path);
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        source.lines_.push_back(text.substr(start, i - start));
        // CR LF is one line end; taken as two it would add an empty line and shift the later line
        // numbers.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) source.lines_.push_back(text.substr(start));
    return source;
}

}  // namespace tiefmark::importer
