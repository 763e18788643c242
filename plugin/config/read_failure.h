#pragma once

#include <string>

namespace chvt {

// Why a reader returned false: for the command line tools, which name the
// file, the line and the reason. The plug-in's command passes none and ends
// silently.
struct ReadFailure {
    std::string file;    // the path as the reader built it
    int line = 0;        // physical line, 0 when no line applies
    std::string reason;  // in words, starting in lower case
};

// Fills `failure` when it is given; always returns false, for `return Fail(...)`.
bool Fail(ReadFailure* failure, std::string file, int line, std::string reason);

// "FILE:LINE: reason" (or "FILE: reason"), the path as this system writes it.
std::string Describe(const ReadFailure& failure);

}  // namespace chvt
