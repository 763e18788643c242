/*
 * Reads a single command call from text in one pass from left to right and returns its strings,
 * with the escapes resolved. One position moves over the opening parenthesis, the function name,
 * the quoted arguments and the closing parenthesis. The first thing that does not fit ends the
 * parse with an empty result and a German explanation in `why`.
 */
#include "expression.h"
#include "cadhost/base/strings.h"

namespace cad {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::optional<std::vector<std::string>> ParseCommandExpression(std::string_view text, std::string& why) {
    std::size_t pos = 0;
    auto skipSpace = [&] {
        while (pos < text.size() && IsSpace(text[pos])) ++pos;
    };
    skipSpace();
    if (pos >= text.size() || text[pos] != '(') {
        why = "kein Aufruf in Klammern";
        return std::nullopt;
    }
    ++pos;
    skipSpace();
    // The name ends at a blank, a parenthesis or a quote, so (command"LINE") is read like (command
    // "LINE").
    std::size_t start = pos;
    while (pos < text.size() && !IsSpace(text[pos]) && text[pos] != '(' && text[pos] != ')' && text[pos] != '"') ++pos;
    std::string function;
    // Lowered before the comparison, so COMMAND and Command are accepted too.
    for (char c : text.substr(start, pos - start)) function += AsciiLower(c);
    if (function != "command") {
        why = "nur die Funktion command wird ausgewertet";
        return std::nullopt;
    }
    std::vector<std::string> arguments;
    while (true) {
        skipSpace();
        if (pos >= text.size()) {
            why = "dem Aufruf fehlt die schließende Klammer";
            return std::nullopt;
        }
        if (text[pos] == ')') {
            ++pos;
            break;
        }
        // Numbers, symbols and nested calls all end here, since an argument has to start with a
        // quote.
        if (text[pos] != '"') {
            why = "nur Texte in doppelten Anführungszeichen werden als Argumente ausgewertet";
            return std::nullopt;
        }
        ++pos;
        std::string argument;
        bool closed = false;
        while (pos < text.size()) {
            char c = text[pos++];
            if (c == '"') {
                closed = true;
                break;
            }
            if (c == '\\') {
                // A backslash as the last character leaves `closed` false, so it is reported as a
                // missing closing quote.
                if (pos >= text.size()) break;
                char e = text[pos++];
                switch (e) {
                    case '"':
                        c = '"';
                        break;
                    case '\\':
                        c = '\\';
                        break;
                    case 'n':
                        c = '\n';
                        break;
                    case 't':
                        c = '\t';
                        break;
                    case 'r':
                        c = '\r';
                        break;
                    default:
                        why = std::string("unbekannte Escape-Folge \\") + e;
                        return std::nullopt;
                }
            }
            // An escaped quote arrives here as a plain character and does not end the text: "a\"b"
            // in the source yields a"b.
            argument += c;
        }
        if (!closed) {
            why = "einem Text fehlt das schließende Anführungszeichen";
            return std::nullopt;
        }
        // An empty text "" is kept as an empty argument and not dropped.
        arguments.push_back(std::move(argument));
    }
    // Blanks may follow the call, but a second expression makes the whole text invalid.
    skipSpace();
    if (pos != text.size()) {
        why = "mehr als ein Ausdruck";
        return std::nullopt;
    }
    if (arguments.empty()) {
        why = "der Aufruf nennt keinen Befehl";
        return std::nullopt;
    }
    return arguments;
}

}  // namespace cad
