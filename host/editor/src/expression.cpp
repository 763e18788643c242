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
        why = "not a call in parentheses";
        return std::nullopt;
    }
    ++pos;
    skipSpace();
    std::size_t start = pos;
    while (pos < text.size() && !IsSpace(text[pos]) && text[pos] != '(' && text[pos] != ')' && text[pos] != '"') ++pos;
    std::string function;
    for (char c : text.substr(start, pos - start)) function += AsciiLower(c);
    if (function != "command") {
        why = "only the function command is evaluated";
        return std::nullopt;
    }
    std::vector<std::string> arguments;
    while (true) {
        skipSpace();
        if (pos >= text.size()) {
            why = "the call has no closing parenthesis";
            return std::nullopt;
        }
        if (text[pos] == ')') {
            ++pos;
            break;
        }
        if (text[pos] != '"') {
            why = "only text arguments in double quotes are evaluated";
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
                        why = std::string("unknown escape \\") + e;
                        return std::nullopt;
                }
            }
            argument += c;
        }
        if (!closed) {
            why = "a text without its closing quote";
            return std::nullopt;
        }
        arguments.push_back(std::move(argument));
    }
    skipSpace();
    if (pos != text.size()) {
        why = "more than one expression";
        return std::nullopt;
    }
    if (arguments.empty()) {
        why = "the call names no command";
        return std::nullopt;
    }
    return arguments;
}

}  // namespace cad
