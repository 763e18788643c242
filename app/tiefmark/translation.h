#pragma once

// The texts of tiefmark in the user's language. Every text a user reads
// (help, messages, the info report) is written in English in the source and
// marked for translation; its translations lie in the gettext catalogs of
// po/ (German in de.po), compiled into <prefix>/share/locale beside the
// program. Numbers are always written in C notation (a '.' as decimal
// point), whatever the locale.
//
//   _("text")                       the text translated
//   tr("{} is not a profile", path) the format translated, then filled (fmt)
//   N_("text")                      marked where it stands, translated later
//                                   with _() (tables of texts)
//
// A format's placeholders may be numbered ("{1} ... {0}") where a
// translation needs another order.

#include <libintl.h>

#include <string>
#include <utility>

#include <fmt/format.h>

#include "cadhost/base/wording.h"

namespace tiefmark {

// Takes the language of messages from the environment (LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG), keeps LC_NUMERIC at "C" and binds the catalogs.
void SetUpTranslation();

// The language the messages are shown in: German when gettext took the German
// catalog for them (LANGUAGE, LC_ALL, LC_MESSAGES, LANG name a German locale
// the machine has), else English. The readers' reasons follow it.
cad::Language MessageLanguage();

// The folder of the compiled catalogs: <folder of the program>/../share/locale.
std::string LocaleFolder();

inline const char* _(const char* text) { return ::dgettext("tiefmark", text); }

constexpr const char* N_(const char* text) { return text; }

// Fills a translated format; a translation whose placeholders do not fit the
// arguments falls back to the English format rather than failing the run.
std::string FormatTranslated(const char* english, const char* translated, fmt::format_args arguments);

template <typename... Args>
std::string tr(const char* format, Args&&... arguments) {
    return FormatTranslated(format, _(format), fmt::make_format_args(arguments...));
}

}  // namespace tiefmark
