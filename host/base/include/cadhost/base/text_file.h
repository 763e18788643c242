#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "cadhost/base/wording.h"

namespace cad {

// An 8-bit text file (code page 1252) read in text mode: CR LF reads as LF.
// Everything handed out is decoded to UTF-8; lengths given to the readers are
// counted in the file's 8-bit characters. The file is read whole on opening.
class TextFileReader {
public:
    // The path is UTF-8; '\' and '/' both separate folders. Nothing when the
    // file does not exist, is a folder or cannot be read; `failure`, when
    // given, then receives the reason ("the file does not exist", German for
    // the host's messages, English for tiefmark's).
    static std::optional<TextFileReader> open(std::string_view path, std::optional<Wording>* failure = nullptr);

    // Like fgets with a buffer of maxChars + 1: at most maxChars characters,
    // stopping after a line feed, which is kept. False at the end of the file.
    bool readLinePiece(std::size_t maxChars, std::string& piece);

    // One whole physical line, its line feed kept (none on an unterminated
    // last line). False at the end of the file.
    bool readLine(std::string& line);

    // The next run of non-white-space characters, like fscanf's "%s".
    // A run longer than maxChars characters is consumed whole, but only its
    // first maxChars characters are handed out and lastItemTruncated() tells
    // so: a long item is never split into two. False at the end of the file.
    bool readItem(std::size_t maxChars, std::string& item);
    bool lastItemTruncated() const { return truncated_; }

    // Physical line (from 1) of the last piece, line or item read; 0 before
    // the first read.
    int lineNumber() const { return lineNumber_; }

private:
    explicit TextFileReader(std::string bytes) : bytes_(std::move(bytes)) {}
    void advanceTo(std::size_t position);

    std::string bytes_;  // content with CR LF already turned into LF
    std::size_t position_ = 0;
    int nextLine_ = 1;  // physical line at position_
    int lineNumber_ = 0;
    bool truncated_ = false;
};

}  // namespace cad
