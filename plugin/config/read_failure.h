#pragma once

#include <string>

#include "cadhost/base/reason.h"

namespace chvt {

// Why a reader returned false: the file, the line and the reason, made from
// a wording of config/reasons.h. The plug-in's command shows it in German,
// the host's language; tiefmark in the user's language.
struct ReadFailure {
    std::string file;  // the path as the reader built it
    int line = 0;      // physical line, 0 when no line applies
    cad::Reason reason;
};

// Fills `failure` when it is given; always returns false, for `return Fail(...)`.
bool Fail(ReadFailure* failure, std::string file, int line, cad::Reason reason);

// "FILE:LINE: reason" (or "FILE: reason"), the path as this system writes it.
std::string Describe(const ReadFailure& failure, cad::Language language);

}  // namespace chvt
