#pragma once

// The reasons of file errors in the user's language. The readers of the
// plug-in library (configuration and profile files) and of the importers
// write their reasons in English; tiefmark puts them into the language of
// its messages here, each by the English format it was made from, whose
// "{}" stand for the values it names. A reason of no known format stays as
// it is.

#include <string>

namespace tiefmark {

std::string TranslateReason(const std::string& reason);

}  // namespace tiefmark
