/*
 * Reads a whole CP1252 text file into memory and hands it out decoded, by line, by limited piece
 * or by item between white space. Opening reports the reason for a failure, if the caller wants
 * it, and turns CR LF into LF. The read calls share one position and may be mixed. Limits and
 * positions count the stored bytes, before decoding.
 */
#include "cadhost/base/text_file.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "cadhost/base/cp1252.h"
#include "cadhost/base/paths.h"
#include "cadhost/base/strings.h"

namespace cad {
namespace {

constexpr Wording kMissing{"the file does not exist", "die Datei existiert nicht"};
constexpr Wording kFolder{"it is a folder, not a file", "das ist ein Ordner, keine Datei"};
constexpr Wording kNotOpened{"the file cannot be opened for reading", "die Datei kann nicht zum Lesen geöffnet werden"};
constexpr Wording kNotRead{"the file cannot be read", "die Datei kann nicht gelesen werden"};

}  // namespace

std::optional<TextFileReader> TextFileReader::open(std::string_view path, std::optional<Wording>* failure) {
    auto fail = [&](const Wording& reason) -> std::optional<TextFileReader> {
        if (failure) *failure = reason;
        return std::nullopt;
    };
    const std::filesystem::path native = ToNativePath(path);
    std::error_code error;
    const auto status = std::filesystem::status(native, error);
    if (!std::filesystem::exists(status)) return fail(kMissing);
    // Checked before opening, because on Linux a folder can be opened for reading and fails only
    // at the first read.
    if (std::filesystem::is_directory(status)) return fail(kFolder);

    std::ifstream in(native, std::ios::binary);
    if (!in) return fail(kNotOpened);
    std::string bytes;
    char buffer[1 << 16];
    // The last, partly filled block makes read fail but still has bytes to keep: 70000 bytes
    // arrive as 65536 and 4464.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (in.bad()) return fail(kNotRead);

    // Text mode: a CR directly before an LF is dropped; a lone CR stays.
    std::size_t kept = 0;
    // Compacts in place: kept never passes i, so no byte is overwritten before it is read. CR CR
    // LF becomes CR LF.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        bytes[kept++] = bytes[i];
    }
    bytes.resize(kept);
    return TextFileReader(std::move(bytes));
}

void TextFileReader::advanceTo(std::size_t position) {
    // Counts the line feeds being passed, so position must not lie before position_. Callers set
    // lineNumber_ first, as it names the line where the text read begins.
    nextLine_ += static_cast<int>(std::count(bytes_.begin() + static_cast<std::ptrdiff_t>(position_),
                                             bytes_.begin() + static_cast<std::ptrdiff_t>(position), '\n'));
    position_ = position;
}

bool TextFileReader::readLinePiece(std::size_t maxChars, std::string& piece) {
    if (position_ >= bytes_.size() || maxChars == 0) return false;
    const std::size_t begin = position_;
    std::size_t end = begin;
    // A longer line is continued by the next call: with a limit of 4, "abcdef" comes as "abcd" and
    // "ef", both under the same line number.
    while (end < bytes_.size() && end - begin < maxChars) {
        if (bytes_[end++] == '\n') break;
    }
    lineNumber_ = nextLine_;
    piece = DecodeCp1252(std::string_view(bytes_).substr(begin, end - begin));
    advanceTo(end);
    return true;
}

bool TextFileReader::readLine(std::string& line) {
    if (position_ >= bytes_.size()) return false;
    const std::size_t begin = position_;
    std::size_t end = bytes_.find('\n', begin);
    // The line feed stays part of the line; a last line without one is returned as it is.
    end = end == std::string::npos ? bytes_.size() : end + 1;
    lineNumber_ = nextLine_;
    line = DecodeCp1252(std::string_view(bytes_).substr(begin, end - begin));
    advanceTo(end);
    return true;
}

bool TextFileReader::readItem(std::size_t maxChars, std::string& item) {
    std::size_t begin = position_;
    while (begin < bytes_.size() && IsWhiteSpace(bytes_[begin])) ++begin;
    // Skipped white space is consumed even when no item follows.
    advanceTo(begin);
    if (begin >= bytes_.size()) return false;
    std::size_t end = begin;
    while (end < bytes_.size() && !IsWhiteSpace(bytes_[end])) ++end;
    // An overlong item is cut but passed over whole: with a limit of 3, "abcde f" gives "abc",
    // then "f".
    truncated_ = end - begin > maxChars;
    lineNumber_ = nextLine_;
    item = DecodeCp1252(std::string_view(bytes_).substr(begin, std::min(end - begin, maxChars)));
    advanceTo(end);
    return true;
}

}  // namespace cad
