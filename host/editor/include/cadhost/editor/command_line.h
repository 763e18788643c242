#pragma once

// The host's command line: everything printed by the host and its modules,
// kept as a history of lines for a front end, and passed on as it comes to
// whoever listens (the headless program writes it to standard output).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace cad {

class CommandLine {
public:
    using Listener = std::function<void(std::string_view text)>;

    // Writes the text as given: "\n" starts a new line; nothing is added.
    void print(std::string_view text);

    // Finished lines followed by the line being written (possibly empty).
    std::vector<std::string> lines() const;
    // Everything printed so far, exactly.
    const std::string& text() const { return text_; }
    void clear();

    // Receives every printed text as given; replaces an earlier listener.
    void setListener(Listener listener) { listener_ = std::move(listener); }

    // While muted (CMDECHO 0 during a command call) prompts are not shown;
    // messages of commands still are.
    void printPrompt(std::string_view prompt);
    void setPromptsEchoed(bool echoed) { promptsEchoed_ = echoed; }
    bool promptsEchoed() const { return promptsEchoed_; }

private:
    std::string text_;
    Listener listener_;
    bool promptsEchoed_ = true;
};

}  // namespace cad
