/*
 * Collects the text shown on the command line in one string, passes each non-empty piece to an
 * optional listener, and splits the whole into lines on request.
 */
#include "cadhost/editor/command_line.h"

namespace cad {

void CommandLine::print(std::string_view text) {
    if (text.empty()) return;
    text_ += text;
    if (listener_) listener_(text);
}

void CommandLine::printPrompt(std::string_view prompt) {
    if (promptsEchoed_) print(prompt);
}

std::vector<std::string> CommandLine::lines() const {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        // Whatever follows the last newline is an entry of its own, even when empty: "a\n" gives
        // "a" and "".
        std::size_t end = text_.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text_.substr(start));
            return lines;
        }
        lines.push_back(text_.substr(start, end - start));
        start = end + 1;
    }
}

void CommandLine::clear() { text_.clear(); }

}  // namespace cad
