#pragma once

// The command line's input in headless mode: a stream of lines, read like a
// CAD host's script file.
//
// A line holds a command name followed by answers to the command's prompts,
// separated by blanks; prompts that find the line used up read on in the next
// lines, so a script may also put one answer per line. An answer containing
// blanks is written in double quotes ("C:/My Drawings/a.dxf"), with \" and
// \\ inside (the words of cadhost/base/script_words.h; QuoteScriptWord
// writes one). A line whose first non-blank character is ';' is a comment and
// is skipped, as are blank lines when a token is wanted. An empty answer (the
// Enter key) is written "".
//
// Components that read whole lines (the headless dialog backend reads its
// action lines) call nextLine(): it gives the rest of the current line when
// tokens of it are left, else the next line as it stands.

#include <deque>
#include <filesystem>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace cad {

class InputSource {
public:
    explicit InputSource(std::string name) : name_(std::move(name)) {}
    virtual ~InputSource();
    InputSource(const InputSource&) = delete;
    InputSource& operator=(const InputSource&) = delete;

    // The next answer or command name; nothing at the end of the input. A
    // quoted token without its closing quote runs to the end of its line.
    std::optional<std::string> nextToken();
    // The rest of the current line (trimmed) or the next line; comments are
    // not skipped here. Nothing at the end of the input.
    std::optional<std::string> nextLine();
    // Drops what is left of the current line (after an error in a command).
    void discardLine();
    bool atEnd();
    // Ends the input here: from now on there is nothing to read (a script
    // stopped at a failing step).
    void close();
    void reopen() { closed_ = false; }
    bool isClosed() const { return closed_; }

    // "name:line" of the line read last, for messages.
    std::string location() const;
    const std::string& name() const { return name_; }
    int lineNumber() const { return lineNumber_; }

protected:
    // The next raw line without its line end; nothing at the end.
    virtual std::optional<std::string> readLine() = 0;

private:
    bool fillLine();

    std::string name_;
    int lineNumber_ = 0;
    std::string line_;
    std::size_t pos_ = 0;
    bool haveLine_ = false;
    bool closed_ = false;
};

// Lines from a stream (standard input or an opened file).
class StreamInput : public InputSource {
public:
    StreamInput(std::istream& stream, std::string name);

protected:
    std::optional<std::string> readLine() override;

private:
    std::istream& stream_;
};

// Lines from a file read when opened; a UTF-8 byte order mark and CR line
// ends are dropped.
class FileInput : public InputSource {
public:
    // Nothing when the file cannot be read; `error` then says why.
    static std::unique_ptr<FileInput> open(const std::filesystem::path& path, std::string& error);

protected:
    std::optional<std::string> readLine() override;

private:
    FileInput(std::string name, std::string text);
    std::string text_;
    std::size_t pos_ = 0;
};

// Lines from a text in memory (tests, generated scripts).
class TextInput : public InputSource {
public:
    explicit TextInput(std::string text, std::string name = "input");

protected:
    std::optional<std::string> readLine() override;

private:
    std::string text_;
    std::size_t pos_ = 0;
};

// A fixed list of answers, one token each, given by a command call.
class AnswerInput : public InputSource {
public:
    explicit AnswerInput(std::deque<std::string> answers, std::string name = "command call");

protected:
    std::optional<std::string> readLine() override;

private:
    std::deque<std::string> answers_;
};

// Lines added by a program while the session runs, read as a script is: for
// a program that writes its script once it knows the answers.
class LineQueueInput : public InputSource {
public:
    explicit LineQueueInput(std::string name = "input") : InputSource(std::move(name)) {}
    void append(std::string line) { lines_.push_back(std::move(line)); }

protected:
    std::optional<std::string> readLine() override;

private:
    std::deque<std::string> lines_;
};

}  // namespace cad
