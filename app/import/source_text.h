#pragma once

#include <string>
#include <vector>

namespace tiefmark::importer {

// A text file to import, read whole and split into lines. Spreadsheets and
// models write UTF-8 (with or without a byte order mark) or the Windows code
// page 1252: text that is valid UTF-8 is taken as such, any other as code page
// 1252. Lines end at CR LF, LF or a lone CR (older spreadsheets on the Mac).
class SourceText {
public:
    // Throws ImportError when the file cannot be read or is no text (NUL
    // bytes, UTF-16).
    static SourceText Read(const std::string& path);

    // Text given in memory, for tests and for text read elsewhere.
    static SourceText FromBytes(std::string path, std::string_view bytes);

    const std::string& path() const { return path_; }
    // UTF-8, without their line ends; lines()[i] is physical line i + 1.
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::string path_;
    std::vector<std::string> lines_;
};

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view bytes);

}  // namespace tiefmark::importer
