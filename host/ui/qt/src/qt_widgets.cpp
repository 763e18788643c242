/*
 * Paints and runs the widgets that stand in for static controls, group boxes and check boxes.
 * StaticWidget has two modes: with no handler it draws its text or pixmap, and between attach and
 * detach it passes paint, size, mouse and focus events to the handler through call(), and so
 * through the guard if one is set. Pictures come back by present, which stores a copy for
 * paintEvent to draw, either in the paint under way or in a later one that it requests. Positions
 * and sizes exchanged with the handler refer to contentsRect, inside the frame.
 */
#include "qt_widgets.h"

#include <QBitmap>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace cad::qt {

QCursor ToQCursor(CursorHandle cursor) {
    if (!cursor || cursor->width <= 0 || cursor->height <= 0) return QCursor(Qt::ArrowCursor);
    const QSize size(cursor->width, cursor->height);
    // Both planes are byte-aligned rows, most significant bit first: Qt's
    // monochrome format, with Qt's meaning of the two planes.
    const QBitmap bitmap = QBitmap::fromData(size, cursor->bitmap.data(), QImage::Format_Mono);
    const QBitmap mask = QBitmap::fromData(size, cursor->mask.data(), QImage::Format_Mono);
    return QCursor(bitmap, mask, cursor->hotSpotX, cursor->hotSpotY);
}

StaticWidget::StaticWidget(const ControlTemplate& control, QWidget* parent)
    : QFrame(parent), template_(control), text_(QString::fromStdString(control.text)) {
    if (control.has(StyleSunken)) setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setFocusPolicy(Qt::NoFocus);
}

void StaticWidget::setText(const QString& text) {
    text_ = text;
    update();
}

void StaticWidget::setPixmap(const QPixmap& pixmap) {
    pixmap_ = pixmap;
    update();
}

bool StaticWidget::attach(PreviewEventHandler* handler) {
    if (!handler) return false;
    handler_ = handler;
    setMouseTracking(true);
    // A click does not take the focus by itself: the view's handler decides.
    setFocusPolicy(template_.has(StyleTabStop) ? Qt::TabFocus : Qt::NoFocus);
    // paintEvent fills the contents itself, so Qt need not erase the background first, which could
    // show as flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    return true;
}

// The handler is cleared first, so events caused by the rest of the work find none; a mouse
// capture still held is given back.
void StaticWidget::detach() {
    handler_ = nullptr;
    setMouseTracking(false);
    capture(false);
    update();
}

// A null cursor leaves the shown one as it is and turns off the reset in mouseMoveEvent.
void StaticWidget::setClassCursor(CursorHandle cursor) {
    classCursor_ = cursor;
    if (cursor) showCursor(cursor);
}

void StaticWidget::showCursor(CursorHandle cursor) {
    shown_ = cursor;
    setCursor(ToQCursor(cursor));
}

void StaticWidget::capture(bool on) {
    if (on == capture_) return;
    capture_ = on;
    if (on)
        grabMouse();
    else
        releaseMouse();
}

PixelSize StaticWidget::clientSize() const {
    const QRect area = contentsRect();
    return {area.width(), area.height()};
}

// The QImage constructor only wraps the caller's pixels, so copy() is needed for the frame to
// outlive this call. Rows are taken as packed, four bytes a pixel: 200 pixels make 800 bytes a
// row.
void StaticWidget::present(const PixelImage& frame) {
    frame_ = QImage(reinterpret_cast<const uchar*>(frame.pixels.data()), frame.width, frame.height, frame.width * 4,
                    QImage::Format_ARGB32_Premultiplied)
                 .copy();
    // Inside paintEvent the frame is drawn right after the handler returns.
    if (!painting_) update();
}

// The handler runs before the QPainter is opened and may call present while painting_ is set.
// Without that flag each such paint would request the next, and the widget would keep repainting.
// If the handler presents nothing, the last frame is drawn again. The border comes last.
void StaticWidget::paintEvent(QPaintEvent* event) {
    if (handler_) {
        painting_ = true;
        call([&] { handler_->onPaint(); });
        painting_ = false;
        QPainter painter(this);
        const QRect area = contentsRect();
        painter.fillRect(area, palette().base());
        if (!frame_.isNull()) painter.drawImage(area.topLeft(), frame_);
        painter.end();
        QFrame::paintEvent(event);
        return;
    }
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect area = contentsRect();
    if (!pixmap_.isNull()) {
        // The size is in logical pixels: 64 device pixels at a ratio of 2 take up 32.
        QRect target(QPoint(), pixmap_.size() / pixmap_.devicePixelRatio());
        if (template_.has(StyleImageCentred))
            target.moveCenter(area.center());
        else
            target.moveTopLeft(area.topLeft());
        painter.drawPixmap(target, pixmap_);
        return;
    }
    if (template_.kind == ControlKind::StaticImage) return;
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text_);
}

void StaticWidget::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    if (handler_) call([&] { handler_->onResize(clientSize()); });
}

namespace {
PreviewMouse At(const QMouseEvent* event, const QRect& contents) {
    const QPoint p = event->position().toPoint() - contents.topLeft();
    return {p.x(), p.y()};
}
}  // namespace

void StaticWidget::wheelEvent(QWheelEvent* event) {
    if (!handler_) return QFrame::wheelEvent(event);
    const QPoint p = event->position().toPoint() - contentsRect().topLeft();
    const int delta = event->angleDelta().y();
    if (delta != 0) call([&] { handler_->onMouseWheel(delta, {p.x(), p.y()}); });
    event->accept();
}

void StaticWidget::mousePressEvent(QMouseEvent* event) {
    if (!handler_) return QFrame::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) call([&] { handler_->onLButtonDown(At(event, contentsRect())); });
    if (event->button() == Qt::MiddleButton) call([&] { handler_->onMButtonDown(At(event, contentsRect())); });
    event->accept();
}

void StaticWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (!handler_) return QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::MiddleButton) call([&] { handler_->onMButtonUp(At(event, contentsRect())); });
    event->accept();
}

void StaticWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!handler_) return QFrame::mouseDoubleClickEvent(event);
    // The second press of a double click arrives as the double click alone.
    if (event->button() == Qt::MiddleButton) call([&] { handler_->onMButtonDoubleClick(At(event, contentsRect())); });
    if (event->button() == Qt::LeftButton) call([&] { handler_->onLButtonDown(At(event, contentsRect())); });
    event->accept();
}

void StaticWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!handler_) return QFrame::mouseMoveEvent(event);
    // The pointer over a window shows its class cursor, if it has one.
    if (classCursor_ && shown_ != classCursor_) showCursor(classCursor_);
    // The handler comes after the class cursor, so a cursor it shows for this position stays until
    // the next move.
    call([&] { handler_->onMouseMove(At(event, contentsRect())); });
    event->accept();
}

void StaticWidget::focusInEvent(QFocusEvent* event) {
    QFrame::focusInEvent(event);
    if (handler_) call([&] { handler_->onSetFocus(); });
}

void StaticWidget::focusOutEvent(QFocusEvent* event) {
    QFrame::focusOutEvent(event);
    if (handler_) call([&] { handler_->onKillFocus(); });
}

// Two rectangles, one pixel apart, give the etched line. drawRect covers one pixel more than the
// given width, hence the 2: at a width of 100 the first frame spans columns 0 to 98 and the second
// 1 to 99.
void GroupBoxWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const int top = metrics.height() / 2;
    const QRect frame(0, top, width() - 2, height() - top - 2);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(frame);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(frame.translated(1, 1));
    if (title_.isEmpty()) return;
    // A long title is cut so that the indent stays free on both sides: a width of 100 leaves 100 -
    // 2 * 6 = 88 pixels.
    const int textWidth = std::min(metrics.horizontalAdvance(title_), width() - 2 * kTitleIndent);
    const QRect titleArea(kTitleIndent - 2, 0, textWidth + 4, metrics.height());
    painter.fillRect(titleArea, palette().color(QPalette::Window));
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(QRect(kTitleIndent, 0, textWidth, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter, title_);
}

CheckBoxWidget::CheckBoxWidget(const ControlTemplate& control, QWidget* parent)
    : QWidget(parent), box_(new QCheckBox(this)), label_(new QLabel(QString::fromStdString(control.text), this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    layout->addWidget(box_, 0, Qt::AlignVCenter);
    layout->addWidget(label_, 1);
    label_->setWordWrap(control.has(StyleMultiLine));
    label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label_->installEventFilter(this);
    // Focus given to the whole control goes to the box, which is the part that handles the keys.
    setFocusProxy(box_);
    if (!control.has(StyleTabStop)) box_->setFocusPolicy(Qt::ClickFocus);
}

// Makes the label act as part of the box. click() toggles the box and emits clicked, so the dialog
// is told just as for a click on the box itself. A release outside the label does not toggle it.
bool CheckBoxWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == label_ && event->type() == QEvent::MouseButtonRelease && isEnabled()) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && label_->rect().contains(mouse->position().toPoint())) {
            box_->setFocus(Qt::MouseFocusReason);
            box_->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace cad::qt
