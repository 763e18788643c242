#pragma once

// Words of the host's script language, shared by everything that writes or
// reads its lines (script files, command calls, menu files, the headless
// dialog's action lines, programs that write scripts).
//
// Words are separated by blanks (space, tab, carriage return). A word that
// starts with a double quote runs to the next unescaped double quote and
// may hold blanks; inside it \" is a quote and \\ a backslash, and every
// other backslash stands for itself ("C:\Temp\a.dxf" keeps its
// backslashes). An empty word is written "".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cad {

// What a backslash means inside quotes. Texts that may hold line breaks
// (the dialog actions' typed texts, the dialog dump) also read and write
// \n as a line break.
enum class ScriptEscapes { QuotesAndBackslashes, WithLineBreaks };

constexpr bool IsScriptBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

struct ScriptWord {
    std::string text;
    bool quoted = false;  // written in double quotes
    bool closed = true;   // false: a quoted word whose closing quote is missing (it ran to the line's end)
};

// The word at `pos` after any blanks; `pos` moves past it (and past its
// closing quote). Nothing when only blanks are left.
std::optional<ScriptWord> ReadScriptWord(std::string_view line, std::size_t& pos,
                                         ScriptEscapes escapes = ScriptEscapes::QuotesAndBackslashes);

// Every word of a line; nothing, and `error` set, when a quoted word lacks
// its closing quote.
std::optional<std::vector<std::string>> SplitScriptLine(std::string_view line, std::string& error);

// The text as one quoted word.
std::string QuoteScriptText(std::string_view text, ScriptEscapes escapes = ScriptEscapes::QuotesAndBackslashes);

// The word as it stands when it reads back as that word, else quoted: an
// empty word, one holding blanks or quotes, or one starting with ';' (which
// would start a comment line).
std::string QuoteScriptWord(std::string_view word);

}  // namespace cad
