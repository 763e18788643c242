/*
 * Hands typed input to prompts through the queue pending_. The submit calls append to it and
 * wake(); readLine() takes from its front and, while it is empty, runs a nested event loop, so the
 * window keeps working until wake() ends the wait.
 */
#include "cadhost/desktop/interactive_input.h"

#include <QEventLoop>

#include "cadhost/base/script_words.h"

namespace cad {

InteractiveInput::InteractiveInput() : InputSource("Befehlszeile") {}

InteractiveInput::~InteractiveInput() { close(); }

std::optional<std::string> InteractiveInput::submitCommandLine(std::string_view line) {
    // The script rules decide what a token is (quotes, comments).
    TextInput tokens{std::string(line)};
    std::optional<std::string> name = tokens.nextToken();
    if (!name) return std::nullopt;
    while (std::optional<std::string> token = tokens.nextToken()) pending_.push_back(QuoteScriptText(*token));
    wake();
    return name;
}

void InteractiveInput::submitAnswer(std::string_view answer) {
    pending_.push_back(QuoteScriptText(answer));
    wake();
}

void InteractiveInput::cancel() {
    pending_.push_back("*Cancel*");
    wake();
}

void InteractiveInput::close() {
    closed_ = true;
    pending_.clear();
    wake();
}

void InteractiveInput::clearPending() { pending_.clear(); }

void InteractiveInput::wake() {
    if (loop_ != nullptr) loop_->quit();
}

std::optional<std::string> InteractiveInput::readLine() {
    // The condition is tested again after each wake, so a quit without new input only starts
    // another wait.
    while (pending_.empty() && !closed_) {
        if (loop_ != nullptr) return std::nullopt;  // a prompt inside a prompt: nothing to give
        QEventLoop loop;
        loop_ = &loop;
        if (waitListener_) waitListener_(true);
        loop.exec();
        loop_ = nullptr;
        if (waitListener_) waitListener_(false);
    }
    if (closed_) return std::nullopt;
    std::string line = std::move(pending_.front());
    pending_.pop_front();
    return line;
}

}  // namespace cad
