#pragma once
// Widgets of the Qt backend that Qt does not have as such: the static
// control (text, picture, or a window for a graphics view) and the check
// box whose text wraps.

#include "cadhost/ui/dialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

#include <functional>

namespace cad::qt {

QCursor ToQCursor(CursorHandle cursor);

class StaticWidget : public QFrame, public NativeWindow {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    StaticWidget(const ControlTemplate& control, QWidget* parent);

    void setText(const QString& text);
    QString text() const { return text_; }
    void setPixmap(const QPixmap& pixmap);

    // The graphics view hook.
    bool attach(PreviewEventHandler* handler);
    void detach();
    bool isAttached() const { return handler_ != nullptr; }
    void setClassCursor(CursorHandle cursor);
    CursorHandle classCursor() const { return classCursor_; }
    void showCursor(CursorHandle cursor);
    CursorHandle shownCursor() const { return shown_; }
    void capture(bool on);
    bool hasCapture() const { return capture_; }

    // NativeWindow
    PixelSize clientSize() const override;
    void present(const PixelImage& frame) override;
    void* toolkitHandle() const override { return const_cast<StaticWidget*>(this); }
    const QImage& frame() const { return frame_; }

    // Runs every call into the handler (the dialog keeps exceptions from
    // crossing Qt's event loop).
    void setGuard(std::function<void(const std::function<void()>&)> guard) { guard_ = std::move(guard); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void call(const std::function<void()>& work) {
        if (guard_)
            guard_(work);
        else
            work();
    }

    const ControlTemplate& template_;
    std::function<void(const std::function<void()>&)> guard_;
    QString text_;
    QPixmap pixmap_;
    PreviewEventHandler* handler_ = nullptr;
    CursorHandle classCursor_ = nullptr;
    CursorHandle shown_ = nullptr;
    bool capture_ = false;
    bool painting_ = false;
    QImage frame_;
};

// A group box as the platform draws it: an etched frame whose top line runs
// through the middle of the title.
class GroupBoxWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle)
public:
    GroupBoxWidget(const QString& title, QWidget* parent) : QWidget(parent), title_(title) {}
    void setTitle(const QString& title) {
        title_ = title;
        update();
    }
    QString title() const { return title_; }
    // Where the title's text starts, in pixels from the left edge.
    static constexpr int kTitleIndent = 6;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
};

// A check box with its text in a label beside it, so that a multi-line
// check box wraps its text as the platform's does.
class CheckBoxWidget : public QWidget {
    Q_OBJECT
public:
    CheckBoxWidget(const ControlTemplate& control, QWidget* parent);
    QCheckBox* box() const { return box_; }
    QLabel* label() const { return label_; }
    void setText(const QString& text) { label_->setText(text); }
    QString text() const { return label_->text(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCheckBox* box_;
    QLabel* label_;
};

}  // namespace cad::qt
