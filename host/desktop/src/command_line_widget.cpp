/*
 * A small console: a read-only history above, a prompt label and an input line below. Printed text
 * is cut at line breaks; finished lines move into the history, while the unfinished rest stays in
 * current_ and stands as the prompt beside the input. What the user enters goes out through
 * lineEntered and Escape through cancelRequested, so the widget itself runs nothing. Name
 * completion and the recall of earlier lines share the one input, which is why an event filter
 * decides who gets a key.
 */
#include "cadhost/desktop/command_line_widget.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStringListModel>
#include <QVBoxLayout>

#include <algorithm>

namespace cad {

namespace {

constexpr int kHistoryBlocks = 5000;  // lines kept in the history
constexpr int kHistoryRows = 6;
constexpr qsizetype kRecalledLines = 200;  // entered lines that Up brings back

}  // namespace

CommandLineWidget::CommandLineWidget(QWidget* parent)
    : QWidget(parent),
      history_(new QPlainTextEdit(this)),
      prompt_(new QLabel(this)),
      input_(new QLineEdit(this)),
      names_(new QStringListModel(this)),
      completer_(new QCompleter(names_, this)) {
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    history_->setReadOnly(true);
    history_->setFont(fixed);
    history_->setMaximumBlockCount(kHistoryBlocks);
    history_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Without focus, a click into the history leaves the keyboard with the input line.
    history_->setFocusPolicy(Qt::NoFocus);
    history_->setObjectName(QStringLiteral("commandHistory"));
    const int rowHeight = QFontMetrics(fixed).lineSpacing();
    // A line spacing of 16 and a frame of 1 give 16 * 6 + 2 + 8 = 106 pixels.
    history_->setFixedHeight(rowHeight * kHistoryRows + 2 * history_->frameWidth() + 8);
    prompt_->setFont(fixed);
    prompt_->setObjectName(QStringLiteral("commandPrompt"));
    input_->setFont(fixed);
    input_->setObjectName(QStringLiteral("commandInput"));
    input_->setFrame(false);

    completer_->setCaseSensitivity(Qt::CaseInsensitive);
    completer_->setCompletionMode(QCompleter::PopupCompletion);
    input_->setCompleter(completer_);
    input_->installEventFilter(this);
    // Enter while the list of names is open runs the command (the picked
    // name, or the text as typed): one Enter, as everywhere else.
    completer_->popup()->installEventFilter(this);

    auto* inputRow = new QHBoxLayout;
    inputRow->setContentsMargins(4, 0, 4, 2);
    inputRow->setSpacing(4);
    inputRow->addWidget(prompt_);
    inputRow->addWidget(input_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(history_);
    layout->addLayout(inputRow);

    connect(input_, &QLineEdit::returnPressed, this, &CommandLineWidget::submit);
    showPrompt();
}

// With "X" in current_, the text "\nA\nB" splits into "", "A" and "B": X and A go to the history,
// B becomes the prompt.
void CommandLineWidget::print(std::string_view text) {
    const QString added = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const QStringList parts = added.split(u'\n');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            history_->appendPlainText(current_);
            current_.clear();
        }
        current_ += parts[i];
    }
    idle_ = false;
    history_->verticalScrollBar()->setValue(history_->verticalScrollBar()->maximum());
    showPrompt();
}

QString CommandLineWidget::historyText() const {
    QString text = history_->toPlainText();
    if (!current_.isEmpty()) text += u'\n' + current_;
    return text;
}

QString CommandLineWidget::promptText() const { return prompt_->text(); }

void CommandLineWidget::setIdlePrompt(const QString& prompt) {
    idlePrompt_ = prompt;
    // A finished line stays in the history; the idle prompt stands instead.
    if (!current_.isEmpty()) {
        history_->appendPlainText(current_);
        current_.clear();
    }
    idle_ = true;
    showPrompt();
}

void CommandLineWidget::showPrompt() { prompt_->setText(idle_ || current_.isEmpty() ? idlePrompt_ : current_); }

void CommandLineWidget::setCommandNames(const QStringList& names) { names_->setStringList(names); }

QStringList CommandLineWidget::commandNames() const { return names_->stringList(); }

// The completer is a child of this widget, not of the line edit, so taking it off with null does
// not delete it and it can be set again.
void CommandLineWidget::offerCommandNames(bool offer) {
    if (!offer) completer_->popup()->hide();
    input_->setCompleter(offer ? completer_ : nullptr);
}

// Clears the input and updates the recall list before emitting, because a receiver may run a whole
// command with nested prompts before emit returns. Blank lines and a repeat of the last line are
// not remembered but still go out.
void CommandLineWidget::submit() {
    const QString line = input_->text();
    input_->clear();
    if (!line.trimmed().isEmpty() && (entered_.isEmpty() || entered_.back() != line)) {
        entered_.push_back(line);
        if (entered_.size() > kRecalledLines) entered_.removeFirst();
    }
    recalled_ = entered_.size();
    emit lineEntered(line);
}

// recalled_ equal to the list's size means the user's own draft. With three lines, Up saves the
// draft and shows entry 2, Down returns to 3 and restores it; further steps stop at either end.
void CommandLineWidget::recall(int step) {
    if (entered_.isEmpty()) return;
    if (recalled_ == entered_.size()) draft_ = input_->text();
    recalled_ = std::clamp<qsizetype>(recalled_ + step, 0, entered_.size());
    input_->setText(recalled_ == entered_.size() ? draft_ : entered_[recalled_]);
}

bool CommandLineWidget::eventFilter(QObject* watched, QEvent* event) {
    QAbstractItemView* popup = completer_->popup();
    if (watched == popup && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const QModelIndex picked = popup->currentIndex();
            // The popup can have a current row that is not selected; then the typed text stands.
            if (picked.isValid() && popup->selectionModel()->isSelected(picked)) {
                input_->setText(picked.data(completer_->completionRole()).toString());
            }
            popup->hide();
            submit();
            // Consumed here, so that the completer does not handle the same Enter after the
            // submit.
            return true;
        }
        return false;
    }
    // While the list is open, Up and Down move in it instead of recalling lines.
    if (watched == input_ && event->type() == QEvent::KeyPress && !popup->isVisible()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            recall(key == Qt::Key_Up ? -1 : 1);
            return true;
        }
    }
    if (watched == input_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        if (popup->isVisible()) return false;  // Escape closes the list first
        input_->clear();
        emit cancelRequested();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace cad
