/*
 * Splits script lines into words and writes words so that they can be read back. The reader takes
 * one word per call and moves the caller's position past it; the splitter repeats this until only
 * blanks are left. The quoting functions write the escapes the reader undoes, so both sides must
 * change together and use the same escape mode.
 */
#include "cadhost/base/script_words.h"

namespace cad {

std::optional<ScriptWord> ReadScriptWord(std::string_view line, std::size_t& pos, ScriptEscapes escapes) {
    while (pos < line.size() && IsScriptBlank(line[pos])) ++pos;
    if (pos >= line.size()) return std::nullopt;
    ScriptWord word;
    if (line[pos] != '"') {
        // Outside quotes a backslash or a later quote is ordinary text: C:\dir stays as it is.
        const std::size_t start = pos;
        while (pos < line.size() && !IsScriptBlank(line[pos])) ++pos;
        word.text = line.substr(start, pos - start);
        return word;
    }
    word.quoted = true;
    word.closed = false;
    ++pos;
    while (pos < line.size()) {
        char c = line[pos++];
        if (c == '"') {
            word.closed = true;
            break;
        }
        if (c == '\\' && pos < line.size()) {
            const char next = line[pos];
            // Before any other character the backslash itself is kept, so "\t" gives a backslash
            // and a t.
            if (next == '"' || next == '\\') {
                c = next;
                ++pos;
            } else if (next == 'n' && escapes == ScriptEscapes::WithLineBreaks) {
                c = '\n';
                ++pos;
            }
        }
        word.text += c;
    }
    return word;
}

std::optional<std::vector<std::string>> SplitScriptLine(std::string_view line, std::string& error) {
    std::vector<std::string> words;
    std::size_t pos = 0;
    while (std::optional<ScriptWord> word = ReadScriptWord(line, pos)) {
        if (!word->closed) {
            error = "einem Text fehlt das schließende Anführungszeichen";
            return std::nullopt;
        }
        words.push_back(std::move(word->text));
    }
    return words;
}

std::string QuoteScriptText(std::string_view text, ScriptEscapes escapes) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '\n' && escapes == ScriptEscapes::WithLineBreaks) {
            quoted += "\\n";
            continue;
        }
        // An unescaped backslash at the end of the text would swallow the closing quote.
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string QuoteScriptWord(std::string_view word) {
    // An empty word needs quotes, or the reader would find no word there.
    const bool plain = !word.empty() && word.front() != ';' && word.find_first_of(" \t\r\"") == std::string_view::npos;
    return plain ? std::string(word) : QuoteScriptText(word);
}

}  // namespace cad
