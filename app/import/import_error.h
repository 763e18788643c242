#pragma once

#include <stdexcept>
#include <string>

#include "cadhost/base/reason.h"
#include "import/reasons.h"

namespace tiefmark::importer {

// The language what() says its reason in: English unless the program sets
// the user's (tiefmark does, from its locale, before it reads anything).
inline cad::Language messageLanguage = cad::Language::English;

// Why a file cannot be imported, said the way a user fixes it: the file, the
// line (0 when none applies) and the reason, made from a wording of
// import/reasons.h.
class ImportError : public std::runtime_error {
public:
    ImportError(std::string file, int line, cad::Reason reason)
        : std::runtime_error(Describe(file, line, reason.in(messageLanguage))),
          file_(std::move(file)),
          line_(line),
          reason_(std::move(reason)) {}

    const std::string& file() const { return file_; }
    int line() const { return line_; }
    const cad::Reason& reason() const { return reason_; }

    // "FILE:LINE: reason", or "FILE: reason" without a line.
    static std::string Describe(const std::string& file, int line, const std::string& reason) {
        return file + (line > 0 ? ':' + std::to_string(line) : std::string()) + ": " + reason;
    }

private:
    std::string file_;
    int line_;
    cad::Reason reason_;
};

}  // namespace tiefmark::importer
