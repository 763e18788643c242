#pragma once

// What the desktop tests share: one off-screen QApplication (support/), a desktop host
// on a registry of the test's own, and a simulated user who acts whenever a
// prompt waits, answers dialogs and moves and clicks the mouse.

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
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

// Real mouse and key events, made by xdotool through the X server: only on
// Qt's xcb platform (the tests run so under xvfb-run) with xdotool at hand.
inline bool HaveRealEvents() {
    return QGuiApplication::platformName() == QStringLiteral("xcb") &&
           !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
}
#define SKIP_WITHOUT_REAL_EVENTS() \
    if (!HaveRealEvents()) GTEST_SKIP() << "needs an X server and xdotool (desktop_plugin_on_x11 runs it so)"

// Lets the window handle what has come for a while.
inline void Settle(int milliseconds = 100) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 5);
}
// Lets the window handle events until `done` holds, for at most half a
// minute: events made through the X server come when a loaded machine lets
// them, so a test waits for what they do rather than for a fixed time.
inline bool SettleUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 30000) Settle(5);
    return done();
}
// Runs xdotool to its end while the window handles the events it makes.
inline void Xdotool(const QStringList& arguments) {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    if (!xdotool.waitForStarted()) {
        ADD_FAILURE() << "xdotool did not start";
        return;
    }
    QElapsedTimer clock;
    clock.start();
    while (xdotool.state() != QProcess::NotRunning && clock.elapsed() < 60000) {
        xdotool.waitForFinished(5);
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    EXPECT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
    Settle();
}
// Starts xdotool and returns at once: for events a dialog's own loop is to handle.
inline void XdotoolLater(const QStringList& arguments) {
    EXPECT_TRUE(QProcess::startDetached(QStringLiteral("xdotool"), arguments)) << "xdotool did not start";
}
// The pointer moved over the widget's point (in its own pixels).
inline QStringList PointerTo(const QWidget& widget, QPoint at) {
    const QPoint global = widget.mapToGlobal(at);
    return {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
            QString::number(global.y())};
}
// The X input focus on the window (there is no window manager to give it).
inline QStringList FocusOn(QWidget& window) {
    return {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window.winId())};
}

// The user at the keyboard: each step runs once a prompt waits. A prompt
// that waits with no step left is cancelled after ten seconds, so that a test
// that goes wrong fails instead of hanging (and a loaded machine's late
// event is still taken).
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
        if (!input_.isWaiting()) {
            idle_.invalidate();
            return;
        }
        if (!steps_.empty()) {
            auto step = std::move(steps_.front());
            steps_.pop_front();
            idle_.invalidate();
            step();
        } else if (!idle_.isValid()) {
            idle_.start();
        } else if (idle_.elapsed() > 10000) {
            ADD_FAILURE() << "a prompt waited with nothing left to do";
            input_.cancel();
            idle_.invalidate();
        }
    }

    cad::InteractiveInput& input_;
    std::deque<std::function<void()>> steps_;
    QTimer timer_;
    QElapsedTimer idle_;  // how long the prompt has waited with no step left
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
