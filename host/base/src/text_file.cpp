#include "cadhost/base/text_file.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "cadhost/base/cp1252.h"
#include "cadhost/base/paths.h"
#include "cadhost/base/strings.h"

namespace cad {

std::optional<TextFileReader> TextFileReader::Open(std::string_view path, std::string* failure) {
    auto fail = [&](const char* reason) -> std::optional<TextFileReader> {
        if (failure) *failure = reason;
        return std::nullopt;
    };
    const std::filesystem::path native = ToNativePath(path);
    std::error_code error;
    const auto status = std::filesystem::status(native, error);
    if (!std::filesystem::exists(status)) return fail("the file does not exist");
    if (std::filesystem::is_directory(status)) return fail("it is a folder, not a file");

    std::ifstream in(native, std::ios::binary);
    if (!in) return fail("the file cannot be opened for reading");
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return fail("the file cannot be read");

    // Text mode: a CR directly before an LF is dropped; a lone CR stays.
    std::string bytes;
    bytes.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
        bytes += raw[i];
    }
    return TextFileReader(std::move(bytes));
}

void TextFileReader::advanceTo(std::size_t position) {
    for (; position_ < position; ++position_) {
        if (bytes_[position_] == '\n') ++nextLine_;
    }
}

bool TextFileReader::ReadLinePiece(std::size_t maxChars, std::string& piece) {
    if (position_ >= bytes_.size() || maxChars == 0) return false;
    const std::size_t begin = position_;
    std::size_t end = begin;
    while (end < bytes_.size() && end - begin < maxChars) {
        if (bytes_[end++] == '\n') break;
    }
    lineNumber_ = nextLine_;
    piece = DecodeCp1252(std::string_view(bytes_).substr(begin, end - begin));
    advanceTo(end);
    return true;
}

bool TextFileReader::ReadLine(std::string& line) {
    if (position_ >= bytes_.size()) return false;
    const std::size_t begin = position_;
    std::size_t end = bytes_.find('\n', begin);
    end = end == std::string::npos ? bytes_.size() : end + 1;
    lineNumber_ = nextLine_;
    line = DecodeCp1252(std::string_view(bytes_).substr(begin, end - begin));
    advanceTo(end);
    return true;
}

bool TextFileReader::ReadItem(std::size_t maxChars, std::string& item) {
    std::size_t begin = position_;
    while (begin < bytes_.size() && IsWhiteSpace(bytes_[begin])) ++begin;
    advanceTo(begin);
    if (begin >= bytes_.size()) return false;
    std::size_t end = begin;
    while (end < bytes_.size() && !IsWhiteSpace(bytes_[end])) ++end;
    truncated_ = end - begin > maxChars;
    lineNumber_ = nextLine_;
    item = DecodeCp1252(std::string_view(bytes_).substr(begin, std::min(end - begin, maxChars)));
    advanceTo(end);
    return true;
}

}  // namespace cad
