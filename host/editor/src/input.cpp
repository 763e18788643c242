/*
 * Supplies script text from streams, files, strings, answer lists and line queues, either word by
 * word or line by line. The sources differ only in readLine(); the base class holds the current
 * line, the position in it and the line number, which nextToken() and nextLine() share. Words and
 * lines can therefore be mixed, and a line begun by one call is continued by the next.
 */
#include "cadhost/editor/input.h"

#include <cerrno>
#include <fstream>
#include <sstream>

#include "cadhost/base/script_words.h"
#include "cadhost/base/system_error.h"

namespace cad {

namespace {

// A final newline adds no empty line: "a\nb\n" yields "a", "b" and then nothing. Empty lines in
// between are returned, and a '\r' before the newline is dropped.
std::optional<std::string> NextLineOf(const std::string& text, std::size_t& pos) {
    if (pos >= text.size()) return std::nullopt;
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace

InputSource::~InputSource() = default;

// Returns true only with pos_ on a character that is not blank, reading on past used-up lines,
// blank lines and lines that start with ';'. The end is not remembered, so a later call asks
// readLine() again.
bool InputSource::fillLine() {
    if (closed_) return false;
    while (true) {
        if (haveLine_) {
            while (pos_ < line_.size() && IsScriptBlank(line_[pos_])) ++pos_;
            if (pos_ < line_.size()) return true;
            haveLine_ = false;
        }
        std::optional<std::string> line = readLine();
        if (!line) return false;
        ++lineNumber_;
        line_ = std::move(*line);
        pos_ = 0;
        haveLine_ = true;
        std::size_t first = line_.find_first_not_of(" \t\r");
        if (first == std::string::npos || line_[first] == ';') haveLine_ = false;
    }
}

std::optional<std::string> InputSource::nextToken() {
    if (!fillLine()) return std::nullopt;
    return ReadScriptWord(line_, pos_)->text;  // fillLine left a word to read
}

// Gives the rest of a begun line without blanks at either end, or else the next line as it is,
// including empty and ';' lines that nextToken() would skip.
std::optional<std::string> InputSource::nextLine() {
    if (closed_) return std::nullopt;
    if (haveLine_) {
        while (pos_ < line_.size() && IsScriptBlank(line_[pos_])) ++pos_;
        if (pos_ < line_.size()) {
            std::string rest = line_.substr(pos_);
            while (!rest.empty() && IsScriptBlank(rest.back())) rest.pop_back();
            haveLine_ = false;
            return rest;
        }
        haveLine_ = false;
    }
    std::optional<std::string> line = readLine();
    if (line) ++lineNumber_;
    return line;
}

void InputSource::discardLine() { haveLine_ = false; }

void InputSource::close() {
    closed_ = true;
    haveLine_ = false;
}

// Looks ahead with fillLine(), so blank and ';' lines before the next word are consumed, and a
// following nextLine() starts at that word.
bool InputSource::atEnd() { return !fillLine(); }

std::string InputSource::location() const { return name_ + ":" + std::to_string(lineNumber_); }

// The stream is not owned and has to outlive this input.
StreamInput::StreamInput(std::istream& stream, std::string name) : InputSource(std::move(name)), stream_(stream) {}

std::optional<std::string> StreamInput::readLine() {
    std::string line;
    if (!std::getline(stream_, line)) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

std::unique_ptr<FileInput> FileInput::open(const std::filesystem::path& path, std::string& error) {
    std::error_code code;
    // Checked first because on some platforms a directory can be opened as a stream and fails only
    // when read.
    if (std::filesystem::is_directory(path, code)) {
        error = path.string() + ": ist ein Ordner, keine Skriptdatei";
        return nullptr;
    }
    // Cleared so that an error left by an earlier call is not reported for this file.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path.string() + ": " + SystemErrorText(errno);
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        error = path.string() + ": " + SystemErrorText(errno);
        return nullptr;
    }
    std::string content = text.str();
    // A UTF-8 byte order mark would otherwise become part of the first word.
    if (content.rfind("\xEF\xBB\xBF", 0) == 0) content.erase(0, 3);
    return std::unique_ptr<FileInput>(new FileInput(path.string(), std::move(content)));
}

FileInput::FileInput(std::string name, std::string text) : InputSource(std::move(name)), text_(std::move(text)) {}

std::optional<std::string> FileInput::readLine() { return NextLineOf(text_, pos_); }

TextInput::TextInput(std::string text, std::string name) : InputSource(std::move(name)), text_(std::move(text)) {}

std::optional<std::string> TextInput::readLine() { return NextLineOf(text_, pos_); }

AnswerInput::AnswerInput(std::deque<std::string> answers, std::string name)
    : InputSource(std::move(name)), answers_(std::move(answers)) {}

std::optional<std::string> AnswerInput::readLine() {
    if (answers_.empty()) return std::nullopt;
    // Each answer becomes a line of its own, quoted so that blanks inside it do not split it into
    // several words.
    std::string answer = QuoteScriptWord(answers_.front());
    answers_.pop_front();
    return answer;
}

std::optional<std::string> LineQueueInput::readLine() {
    // An empty queue does not close the input: lines added later are found by the next read.
    if (lines_.empty()) return std::nullopt;
    std::string line = std::move(lines_.front());
    lines_.pop_front();
    return line;
}

}  // namespace cad
