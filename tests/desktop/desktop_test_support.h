#pragma once

// What the desktop tests share: one off-screen QApplication (support/), a desktop host
// on a registry of the test's own, and a simulated user who acts whenever a
// prompt waits, answers dialogs and moves and clicks the mouse.

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>

#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "cadhost/base/script_words.h"
#include "cadhost/desktop/command_line_widget.h"
#include "cadhost/desktop/desktop_front_end.h"
#include "cadhost/desktop/desktop_host.h"
#include "cadhost/desktop/drawing_view.h"
#include "cadhost/desktop/interactive_input.h"
#include "cadhost/desktop/main_window.h"
#include "cadhost/editor/session.h"
#include "support/qt_environment.h"
#include "support/temp_folder.h"

namespace desktoptest {

using testing_support::TempFolder;

inline void SendMouse(QWidget& widget, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent event(type, QPointF(at), widget.mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}
inline void MoveMouse(QWidget& widget, QPoint at) { SendMouse(widget, QEvent::MouseMove, at); }
inline void Click(QWidget& widget, QPoint at) {
    SendMouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton);
    SendMouse(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton);
}

// The user at the keyboard: each step runs once a prompt waits. A prompt
// that waits with no step left is cancelled after a while, so that a test
// that goes wrong fails instead of hanging.
class SimulatedUser {
public:
    explicit SimulatedUser(cad::InteractiveInput& input) : input_(input) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start(1);
    }
    void then(std::function<void()> step) { steps_.push_back(std::move(step)); }
    bool done() const { return steps_.empty(); }

private:
    void tick() {
        if (!input_.isWaiting()) return;
        if (!steps_.empty()) {
            auto step = std::move(steps_.front());
            steps_.pop_front();
            idle_ = 0;
            step();
        } else if (++idle_ > 2000) {
            ADD_FAILURE() << "a prompt waited with nothing left to do";
            input_.cancel();
            idle_ = 0;
        }
    }

    cad::InteractiveInput& input_;
    std::deque<std::function<void()>> steps_;
    QTimer timer_;
    int idle_ = 0;
};

// A desktop host with its window shown off-screen. Dialogs that a test does
// not answer are rejected.
class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        host = std::make_unique<cad::DesktopHost>(cad::DesktopOptions{folder.path() / "registry"});
        host->frontEnd().setDialogHook([this](QDialog& dialog) {
            if (dialogAnswers.empty()) {
                ADD_FAILURE() << "unexpected dialog \"" << dialog.windowTitle().toStdString() << "\"";
                dialog.reject();
                return;
            }
            auto answer = std::move(dialogAnswers.front());
            dialogAnswers.pop_front();
            answer(dialog);
        });
        window().resize(900, 640);
        window().show();
        QApplication::processEvents();
    }
    void TearDown() override {
        host.reset();
        EXPECT_TRUE(dialogAnswers.empty()) << "a dialog the test expected did not come";
    }

public:
    cad::MainWindow& window() { return host->window(); }
    cad::DrawingView& view() { return window().view(); }
    cad::Session& session() { return host->session(); }
    std::string history() { return window().commandLine().historyText().toStdString(); }
    // Types a line into the command line and presses Enter.
    void type(const QString& line) {
        QLineEdit* input = window().commandLine().inputLine();
        input->setText(line);
        QMetaObject::invokeMethod(input, "returnPressed");
    }
    void loadTestModule() {
        window().runCommandLine(std::string("APPLOAD ") + cad::QuoteScriptText(TEST_MODULE));
        ASSERT_NE(session().commands().find("TESTPLACE"), nullptr) << history();
    }

    TempFolder folder;
    std::unique_ptr<cad::DesktopHost> host;
    std::deque<std::function<void(QDialog&)>> dialogAnswers;
};

inline bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace desktoptest
