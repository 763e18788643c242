#pragma once

// The command line below the drawing view: the history of everything the
// session printed, the prompt that waits, and the input line with
// completion of command names. Up and Down bring back lines entered before.

#include <QWidget>

#include <string_view>

class QCompleter;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStringListModel;

namespace cad {

class CommandLineWidget : public QWidget {
    Q_OBJECT

public:
    explicit CommandLineWidget(QWidget* parent = nullptr);

    // Text as the session prints it: "\n" starts a new line; the line being
    // written last is the prompt shown before the input line.
    void print(std::string_view text);
    // The whole history as shown.
    QString historyText() const;
    QString promptText() const;
    // Shown as the prompt while nothing is being written (no command runs).
    void setIdlePrompt(const QString& prompt);
    void setCommandNames(const QStringList& names);
    QStringList commandNames() const;
    // Whether typing offers the command names (not while a command asks:
    // its answers are no command names).
    void offerCommandNames(bool offer);

    QLineEdit* inputLine() const { return input_; }
    QPlainTextEdit* history() const { return history_; }

signals:
    // Enter in the input line, with its text (the line is emptied).
    void lineEntered(const QString& line);
    void cancelRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPrompt();
    void submit();
    void recall(int step);

    QPlainTextEdit* history_;
    QLabel* prompt_;
    QLineEdit* input_;
    QStringListModel* names_;
    QCompleter* completer_;
    QString current_;  // the line being written
    QString idlePrompt_ = QStringLiteral("Befehl:");
    bool idle_ = true;
    QStringList entered_;     // lines entered, oldest first
    qsizetype recalled_ = 0;  // position in entered_ while Up and Down page through it
    QString draft_;           // what was typed before paging started
};

}  // namespace cad
