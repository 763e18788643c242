#pragma once

#include <stdexcept>
#include <string>

namespace tiefmark::importer {

// The program may show reasons in the user's language: a function that takes
// the English reason and gives the one to show (ImportError::what() holds
// that one, reason() the English). None: what() is English.
using ReasonTranslator = std::string (*)(const std::string& reason);
inline ReasonTranslator reasonTranslator = nullptr;

// Why a file cannot be imported, said the way a user fixes it: the file, the
// line (0 when none applies) and the reason, starting in lower case.
class ImportError : public std::runtime_error {
public:
    ImportError(std::string file, int line, std::string reason)
        : std::runtime_error(Describe(file, line, reasonTranslator ? reasonTranslator(reason) : reason)),
          file_(std::move(file)),
          line_(line),
          reason_(std::move(reason)) {}

    const std::string& file() const { return file_; }
    int line() const { return line_; }
    const std::string& reason() const { return reason_; }

    // "FILE:LINE: reason", or "FILE: reason" without a line.
    static std::string Describe(const std::string& file, int line, const std::string& reason) {
        return file + (line > 0 ? ':' + std::to_string(line) : std::string()) + ": " + reason;
    }

private:
    std::string file_;
    int line_;
    std::string reason_;
};

}  // namespace tiefmark::importer
