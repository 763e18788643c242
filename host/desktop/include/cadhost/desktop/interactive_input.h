#pragma once

// The session's input on the desktop: what the user types into the command
// line, picks in the drawing view or cancels with Escape. A prompt that finds
// nothing queued waits for the user in a nested event loop, so a command runs
// synchronously inside the window's event loop.
//
// A line typed while no command runs is split like a script line (command
// name, then answers); a line typed at a prompt is one answer as it stands.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "cadhost/editor/input.h"

class QEventLoop;

namespace cad {

class InteractiveInput : public InputSource {
public:
    InteractiveInput();
    ~InteractiveInput() override;

    // Queues the tokens of a command line ("TESTHELLO Welt"); gives the first
    // one (the command name) back instead of queueing it, nothing when the
    // line holds no token.
    std::optional<std::string> submitCommandLine(std::string_view line);
    // Queues one answer exactly as given (blanks, quotes and all).
    void submitAnswer(std::string_view answer);
    // Answers the waiting prompt, or the next one, with a cancel.
    void cancel();
    // Ends the input for good (the window closes): every prompt is cancelled.
    void close();
    bool isClosed() const { return closed_; }

    bool hasPending() const { return !pending_.empty(); }
    void clearPending();
    // True while a prompt waits for the user.
    bool isWaiting() const { return loop_ != nullptr; }
    // Called whenever a prompt starts or stops waiting (the window shows it).
    void setWaitListener(std::function<void(bool waiting)> listener) { waitListener_ = std::move(listener); }

protected:
    std::optional<std::string> readLine() override;

private:
    void wake();

    std::deque<std::string> pending_;  // lines, each one quoted answer
    QEventLoop* loop_ = nullptr;
    bool closed_ = false;
    std::function<void(bool)> waitListener_;
};

}  // namespace cad
