/*
 * Builds Qt dialogs from dialog templates and runs them modally behind the peer interfaces.
 * QtDialog makes a widget for each control of its template and wraps it in a QtControl, through
 * which the dialog's code reads and changes it. User actions travel the other way, from a Qt
 * signal through dispatch and guarded to Dialog::notify. The end of a dialog is kept in ended_,
 * code_ and failure_, which endModal and guarded set and runModal turns into a return value or a
 * rethrown exception. A session without a QApplication gets the headless backend instead.
 */
#include "cadhost/ui/qt_backend.h"
#include "cadhost/ui/dialog.h"

#include "qt_widgets.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace cad {

namespace {

// The platform's MulDiv: a * b / c rounded half away from zero.
int MulDiv(int a, int b, int c) { return static_cast<int>(std::lround(static_cast<double>(a) * b / c)); }

QString ToQString(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QPixmap PixmapOf(const std::vector<std::uint8_t>& png) {
    QPixmap pixmap;
    pixmap.loadFromData(png.data(), static_cast<uint>(png.size()), "PNG");
    return pixmap;
}

// Adapts one Qt widget to the control interface. An operation that does not fit the kind of widget
// does nothing or returns an empty value: addString on a button returns -1.
class QtControl : public ControlPeer {
public:
    // Keeps a reference to the control's template and a plain pointer to the widget. The template
    // must therefore outlive this object; the widget belongs to the dialog, its Qt parent.
    QtControl(const ControlTemplate& control, QWidget* widget) : template_(control), widget_(widget) {}

    const ControlTemplate& controlTemplate() const override { return template_; }
    QWidget* widget() const { return widget_; }

    std::string text() const override {
        if (auto* w = qobject_cast<QPushButton*>(widget_)) return w->text().toStdString();
        if (auto* w = qobject_cast<qt::GroupBoxWidget*>(widget_)) return w->title().toStdString();
        if (auto* w = qobject_cast<QLineEdit*>(widget_)) return w->text().toStdString();
        if (auto* w = qobject_cast<QComboBox*>(widget_)) return w->currentText().toStdString();
        if (auto* w = qobject_cast<qt::StaticWidget*>(widget_)) return w->text().toStdString();
        if (auto* w = qobject_cast<qt::CheckBoxWidget*>(widget_)) return w->text().toStdString();
        return {};
    }
    void setText(std::string_view text) override {
        const QString value = ToQString(text);
        if (auto* w = qobject_cast<QPushButton*>(widget_)) w->setText(value);
        if (auto* w = qobject_cast<qt::GroupBoxWidget*>(widget_)) w->setTitle(value);
        if (auto* w = qobject_cast<QLineEdit*>(widget_)) {
            const QSignalBlocker blocker(w);
            w->setText(value);
        }
        if (auto* w = qobject_cast<QComboBox*>(widget_); w && w->isEditable()) {
            const QSignalBlocker blocker(w);
            w->setEditText(value);
        }
        if (auto* w = qobject_cast<qt::StaticWidget*>(widget_)) w->setText(value);
        if (auto* w = qobject_cast<qt::CheckBoxWidget*>(widget_)) w->setText(value);
    }

    // Returns the index at which the new item stands, or -1 for a widget without items. Example
    // for a sorted list holding "alpha", "Beta" and "gamma": adding "beta" passes "alpha" and its
    // equal "Beta", stops at "gamma" and returns 2.
    int addString(std::string_view text) override {
        if (auto* w = list()) {
            const QSignalBlocker blocker(w);
            const QString item = ToQString(text);
            int at = w->count();
            if (template_.has(StyleSorted)) {
                // In order ignoring case, a new item after its equals (as headless).
                at = 0;
                while (at < w->count() && QString::compare(w->item(at)->text(), item, Qt::CaseInsensitive) <= 0) ++at;
            }
            w->insertItem(at, item);
            return at;
        }
        if (auto* w = combo()) {
            const QSignalBlocker blocker(w);
            // QComboBox selects the first item put into an empty box and copies it into the edit
            // field, so the typed text is saved here and put back once the selection is cleared.
            const QString keep = w->currentText();
            w->addItem(ToQString(text));
            // A new item does not become the selection, as on the platform.
            if (w->count() == 1) {
                w->setCurrentIndex(-1);
                if (w->isEditable()) w->setEditText(keep);
            }
            return w->count() - 1;
        }
        return -1;
    }
    int count() const override {
        if (auto* w = list()) return w->count();
        if (auto* w = combo()) return w->count();
        return 0;
    }
    std::string itemText(int index) const override {
        if (index < 0 || index >= count()) return {};
        if (auto* w = list()) return w->item(index)->text().toStdString();
        if (auto* w = combo()) return w->itemText(index).toStdString();
        return {};
    }
    void resetContent() override {
        if (auto* w = list()) {
            const QSignalBlocker blocker(w);
            w->clear();
        }
        if (auto* w = combo()) {
            const QSignalBlocker blocker(w);
            w->clear();
        }
    }
    // With multiple selection this is the list's current row, whether it is selected or not; with
    // single selection it is the selected row, or -1 if there is none.
    int currentSelection() const override {
        if (auto* w = list()) {
            if (w->selectionMode() == QAbstractItemView::MultiSelection) return w->currentRow();
            const auto items = w->selectedItems();
            return items.isEmpty() ? -1 : w->row(items.front());
        }
        if (auto* w = combo()) return w->currentIndex();
        return -1;
    }
    // An index outside the items, such as -1, clears the selection. Signals are blocked on the
    // list and on its selection model, so that a selection made by code does not reach the dialog
    // as SelectionChange.
    void setCurrentSelection(int index) override {
        if (auto* w = list()) {
            const QSignalBlocker blocker(w);
            const QSignalBlocker modelBlocker(w->selectionModel());
            w->clearSelection();
            if (index >= 0 && index < w->count()) {
                w->setCurrentRow(index);
                w->item(index)->setSelected(true);
                w->scrollToItem(w->item(index));
            }
        }
        if (auto* w = combo()) {
            const QSignalBlocker blocker(w);
            w->setCurrentIndex(index >= 0 && index < w->count() ? index : -1);
        }
    }
    std::vector<int> selectedItems() const override {
        std::vector<int> out;
        if (auto* w = list()) {
            for (int i = 0; i < w->count(); ++i)
                if (w->item(i)->isSelected()) out.push_back(i);
        }
        if (auto* w = combo(); w && w->currentIndex() >= 0) out.push_back(w->currentIndex());
        return out;
    }
    // A list box with multiple selection changes just the one item. With single selection,
    // deselecting clears the selection only if that item holds it: with row 2 selected,
    // deselecting row 1 changes nothing. A combo box ignores a deselection.
    void setItemSelected(int index, bool selected) override {
        auto* w = list();
        if (!w || index < 0 || index >= w->count()) {
            if (combo() && selected) setCurrentSelection(index);
            return;
        }
        if (w->selectionMode() != QAbstractItemView::MultiSelection) {
            if (selected)
                setCurrentSelection(index);
            else if (currentSelection() == index)
                setCurrentSelection(-1);
            return;
        }
        const QSignalBlocker blocker(w);
        w->item(index)->setSelected(selected);
    }

    bool isChecked() const override {
        auto* w = qobject_cast<qt::CheckBoxWidget*>(widget_);
        return w && w->box()->isChecked();
    }
    void setChecked(bool checked) override {
        if (auto* w = qobject_cast<qt::CheckBoxWidget*>(widget_)) {
            const QSignalBlocker blocker(w->box());
            w->box()->setChecked(checked);
        }
    }
    bool isEnabled() const override { return widget_->isEnabled(); }
    void setEnabled(bool enabled) override { widget_->setEnabled(enabled); }
    // isHidden tells whether the control itself was hidden. QWidget::isVisible would be false for
    // every control until the dialog is on the screen.
    bool isVisible() const override { return !widget_->isHidden(); }
    void setVisible(bool visible) override { widget_->setVisible(visible); }
    // The focus may sit on a child: CheckBoxWidget hands it to the check box inside.
    bool hasFocus() const override {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == widget_ || widget_->isAncestorOf(focus));
    }
    // Before the dialog is shown its widgets are not visible and cannot take the focus yet, so the
    // wish is remembered; runModal asks for it through takePendingFocus once the event loop runs.
    void setFocus() override {
        widget_->setFocus(Qt::OtherFocusReason);
        if (QApplication::focusWidget() != widget_ && !widget_->isVisible()) pendingFocus_ = true;
    }

    void setImage(const ImageResource* image) override {
        auto* w = qobject_cast<qt::StaticWidget*>(widget_);
        if (!w) return;
        imageId_ = image ? image->id : 0;
        w->setPixmap(image ? PixmapOf(image->png) : QPixmap());
    }
    void setIcon(const IconResource* icon) override {
        auto* w = qobject_cast<QPushButton*>(widget_);
        if (!w) return;
        imageId_ = icon ? icon->id : 0;
        w->setIcon(icon ? QIcon(PixmapOf(icon->png)) : QIcon());
    }
    int imageId() const override { return imageId_; }
    // The text is kept here as well as in the widget, because setToolTipsActive blanks the
    // widget's tip to switch it off and needs the original to switch it on again.
    void setToolTip(std::string_view text) override {
        toolTip_ = std::string(text);
        widget_->setToolTip(ToQString(text));
    }
    std::string toolTip() const override { return toolTip_; }

    bool attachPreview(PreviewEventHandler* handler) override {
        auto* w = qobject_cast<qt::StaticWidget*>(widget_);
        return w && w->attach(handler);
    }
    void detachPreview() override {
        if (auto* w = qobject_cast<qt::StaticWidget*>(widget_)) w->detach();
    }
    NativeWindow* previewWindow() override {
        auto* w = qobject_cast<qt::StaticWidget*>(widget_);
        return w && w->isAttached() ? w : nullptr;
    }
    void setClassCursor(CursorHandle cursor) override {
        if (auto* w = qobject_cast<qt::StaticWidget*>(widget_)) w->setClassCursor(cursor);
    }
    CursorHandle classCursor() const override {
        auto* w = qobject_cast<qt::StaticWidget*>(widget_);
        return w ? w->classCursor() : nullptr;
    }
    void captureMouse(bool capture) override {
        if (auto* w = qobject_cast<qt::StaticWidget*>(widget_)) w->capture(capture);
    }
    bool hasMouseCapture() const override {
        auto* w = qobject_cast<qt::StaticWidget*>(widget_);
        return w && w->hasCapture();
    }
    void invalidate() override { widget_->update(); }

    bool takePendingFocus() { return std::exchange(pendingFocus_, false); }

private:
    QListWidget* list() const { return qobject_cast<QListWidget*>(widget_); }
    QComboBox* combo() const { return qobject_cast<QComboBox*>(widget_); }

    const ControlTemplate& template_;
    QWidget* widget_;
    int imageId_ = 0;
    std::string toolTip_;
    bool pendingFocus_ = false;
};

// The window of one dialog and the owner of its QtControl objects. The Qt widgets behind them are
// children of the window, so Qt deletes them with it.
class QtDialog : public QDialog, public DialogPeer {
public:
    QtDialog(Dialog& dialog, const DialogTemplate& dialogTemplate, ModuleHandle resources, QWidget* parent,
             std::function<void(QDialog&)> shownHook)
        : QDialog(parent), dialog_(dialog), shownHook_(std::move(shownHook)) {
        setWindowTitle(ToQString(dialogTemplate.caption));
        // With CustomizeWindowHint the window gets just the title-bar parts named here instead of
        // Qt's default set, so the template's flags decide about the caption and the close box.
        Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
        if (dialogTemplate.flags & DialogCaption) flags |= Qt::WindowTitleHint;
        if (dialogTemplate.flags & DialogSystemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        setWindowFlags(flags);
        setModal(true);
        // The font comes first: the base units are measured from it, and the template's sizes, the
        // window's as well as the controls', are converted with those units.
        const QFont font = DialogFontOf(dialogTemplate);
        setFont(font);
        units_ = BaseUnitsOf(font);
        setFixedSize(units_.toPixels({0, 0, dialogTemplate.width, dialogTemplate.height}).size());

        for (const ControlTemplate& control : dialogTemplate.controls) {
            QWidget* widget = createWidget(control, resources);
            widget->setObjectName(QStringLiteral("control-%1").arg(control.id));
            if (control.has(StyleHidden)) widget->hide();
            if (control.has(StyleDisabled)) widget->setEnabled(false);
            controls_.push_back(std::make_unique<QtControl>(control, widget));
            if (control.resourceId != 0) {
                const auto& registry = ResourceRegistry::instance();
                if (control.kind == ControlKind::IconButton)
                    controls_.back()->setIcon(registry.icon(resources, control.resourceId));
                if (control.kind == ControlKind::StaticImage)
                    controls_.back()->setImage(registry.image(resources, control.resourceId));
            }
        }
        // Group boxes only frame their neighbours: below them in the stacking
        // order and blind to the mouse, so that what they frame stays reachable.
        for (auto& control : controls_) {
            if (control->controlTemplate().kind == ControlKind::GroupBox) {
                control->widget()->lower();
                control->widget()->setAttribute(Qt::WA_TransparentForMouseEvents);
            }
        }
    }

    // If an id occurs more than once, the first control in template order is returned.
    // Notifications carry only the id, so the dialog cannot tell such controls apart.
    QtControl* find(ControlId id) {
        for (auto& control : controls_)
            if (control->controlTemplate().id == id) return control.get();
        return nullptr;
    }

    ControlPeer* control(ControlId id) override { return find(id); }
    std::vector<ControlPeer*> controls() override {
        std::vector<ControlPeer*> out;
        for (auto& control : controls_) out.push_back(control.get());
        return out;
    }

    // Returns at once if the dialog was ended before it was shown. Otherwise exec() blocks until
    // done() is called, which endModal does with its code.
    int runModal() override {
        if (ended_) return code_;
        // A zero timer fires once exec() has shown the window and is running its loop, when
        // widgets can take the focus. If several controls asked for it, the last in template order
        // gets it. The hook needs guarded because it runs inside Qt's event loop.
        QTimer::singleShot(0, this, [this] {
            activateWindow();
            for (auto& control : controls_)
                if (control->takePendingFocus()) control->setFocus();
            if (shownHook_) guarded([this] { shownHook_(*this); });
        });
        const int result = exec();
        // A handler's exception ended the loop; it goes on to doModal's caller.
        if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
        // Closed by Qt itself (done() from elsewhere): its result stands.
        return ended_ ? code_ : result;
    }
    // Only the first call counts. ended_ is set before done(), because done() hides the window,
    // and an event raised by that may lead back here.
    void endModal(int code) override {
        if (ended_) return;
        ended_ = true;
        code_ = code;
        done(code);
    }
    bool isEnded() const override { return ended_; }

    // Centres over the given window, or on a screen if there is none. Example: a 300 by 200 dialog
    // over an 800 by 600 window at (100, 50) uses the centre (499, 349) and moves to (349, 249).
    void centre(const NativeWindow* over) override {
        QRect area;
        if (over && over->toolkitHandle()) {
            auto* window = static_cast<QWidget*>(over->toolkitHandle());
            area = QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
        } else if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
            area = screen->availableGeometry();
        }
        if (area.isValid()) move(area.center() - QPoint(width() / 2, height() / 2));
    }
    void setToolTipsActive(bool active) override {
        for (auto& control : controls_)
            control->widget()->setToolTip(active ? ToQString(control->toolTip()) : QString());
    }
    CursorHandle currentCursor() const override {
        for (const auto& control : controls_)
            if (auto* w = qobject_cast<qt::StaticWidget*>(control->widget()); w && w->isAttached())
                return w->shownCursor();
        return nullptr;
    }
    void showCursor(CursorHandle cursor) override {
        for (auto& control : controls_)
            if (auto* w = qobject_cast<qt::StaticWidget*>(control->widget()); w && w->isAttached())
                w->showCursor(cursor);
    }

    // QDialog::reject is not called, so the dialog stays open until endModal is called.
    void reject() override {
        // The close box and Escape go through the dialog's cancel handler.
        if (!ended_) guarded([this] { dialog_.closeRequested(); });
    }

private:
    // Exceptions must not cross Qt's event loop: the first one ends the dialog
    // and is thrown again where doModal was called.
    template <class F>
    void guarded(F&& work) {
        try {
            work();
        } catch (...) {
            if (!failure_) failure_ = std::current_exception();
            endModal(IDCANCEL);
        }
    }
    // Once an exception is waiting to be rethrown, further notifications are dropped, so the
    // dialog's code is not run again after it failed.
    void dispatch(ControlId id, Notification notification) {
        if (!failure_) guarded([&] { dialog_.notify(id, notification); });
    }

    // Makes the widget for one control and routes its signals to dispatch under the control's id.
    // activated, textEdited and clicked are not emitted when code sets a value;
    // itemSelectionChanged is, which is why QtControl blocks signals on lists.
    QWidget* createWidget(const ControlTemplate& control, ModuleHandle) {
        const QRect rect = units_.toPixels(control.rect);
        QWidget* widget = nullptr;
        const ControlId id = control.id;
        switch (control.kind) {
            case ControlKind::PushButton:
            case ControlKind::DefaultPushButton:
            case ControlKind::IconButton: {
                auto* button = new QPushButton(ToQString(control.text), this);
                // In a QDialog push buttons are auto-default unless told otherwise: the focused
                // one would take over the Enter key from the template's default button.
                button->setAutoDefault(false);
                button->setDefault(control.kind == ControlKind::DefaultPushButton);
                if (control.kind == ControlKind::IconButton) button->setIconSize(QSize(16, 16));
                connect(button, &QPushButton::clicked, this, [this, id] { dispatch(id, Notification::Clicked); });
                widget = button;
                break;
            }
            case ControlKind::GroupBox:
                widget = new qt::GroupBoxWidget(ToQString(control.text), this);
                break;
            case ControlKind::StaticText:
            case ControlKind::StaticImage: {
                auto* stat = new qt::StaticWidget(control, this);
                // Calls into the preview handler take the same way as notifications: nothing is
                // called after a failure, and an exception ends the dialog.
                stat->setGuard([this](const std::function<void()>& work) {
                    if (!failure_) guarded(work);
                });
                widget = stat;
                break;
            }
            case ControlKind::ListBox: {
                auto* list = new QListWidget(this);
                list->setSelectionMode(control.has(StyleMultipleSelection) ? QAbstractItemView::MultiSelection
                                                                           : QAbstractItemView::SingleSelection);
                list->setVerticalScrollBarPolicy(control.has(StyleVerticalScroll) ? Qt::ScrollBarAsNeeded
                                                                                  : Qt::ScrollBarAlwaysOff);
                list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                if (control.has(StyleNotify)) {
                    connect(list, &QListWidget::itemSelectionChanged, this,
                            [this, id] { dispatch(id, Notification::SelectionChange); });
                    connect(list, &QListWidget::itemDoubleClicked, this,
                            [this, id] { dispatch(id, Notification::DoubleClick); });
                }
                widget = list;
                break;
            }
            case ControlKind::ComboDropDownList:
            case ControlKind::ComboDropDown: {
                auto* combo = new QComboBox(this);
                combo->setEditable(control.kind == ControlKind::ComboDropDown);
                // The platform's drop-down combo box takes the typed text as
                // typed: no completion from its list, no new entries.
                if (combo->isEditable()) combo->setCompleter(nullptr);
                combo->setInsertPolicy(QComboBox::NoInsert);
                // The template's height covers the closed box and the list, so one line is taken
                // off for the box. Example: 100 pixels and a font 16 pixels high give 100 / 16 - 1
                // = 5 items. The two max calls prevent a division by zero and keep at least one
                // item visible.
                combo->setMaxVisibleItems(std::max(1, rect.height() / std::max(1, combo->fontMetrics().height()) - 1));
                connect(combo, &QComboBox::activated, this,
                        [this, id] { dispatch(id, Notification::SelectionChange); });
                if (combo->lineEdit())
                    connect(combo->lineEdit(), &QLineEdit::textEdited, this,
                            [this, id] { dispatch(id, Notification::EditChange); });
                // The template gives the height with the list dropped down; closed,
                // a combo box is as high as its font needs.
                combo->setGeometry(rect.x(), rect.y(), rect.width(), combo->sizeHint().height());
                return combo;
            }
            case ControlKind::Edit: {
                auto* edit = new QLineEdit(this);
                connect(edit, &QLineEdit::textEdited, this, [this, id] { dispatch(id, Notification::EditChange); });
                widget = edit;
                break;
            }
            case ControlKind::AutoCheckBox: {
                auto* check = new qt::CheckBoxWidget(control, this);
                connect(check->box(), &QCheckBox::clicked, this, [this, id] { dispatch(id, Notification::Clicked); });
                widget = check;
                break;
            }
        }
        widget->setGeometry(rect);
        // A control without a tab stop can still be clicked into but is skipped by Tab. The check
        // box and static widgets set their own focus policy.
        if (!control.has(StyleTabStop) && control.kind != ControlKind::AutoCheckBox &&
            control.kind != ControlKind::StaticText && control.kind != ControlKind::StaticImage)
            widget->setFocusPolicy(Qt::ClickFocus);
        return widget;
    }

    Dialog& dialog_;
    std::function<void(QDialog&)> shownHook_;
    DialogBaseUnits units_;
    std::vector<std::unique_ptr<QtControl>> controls_;
    bool ended_ = false;
    int code_ = IDCANCEL;
    std::exception_ptr failure_;
};

}  // namespace

// Horizontal values count quarters of the base width, vertical ones eighths of the base height.
// With base units of 6 by 13, a 50 by 14 control becomes 50 * 6 / 4 = 75 pixels wide and 14 * 13 /
// 8 = 22.75, rounded to 23, high.
QRect DialogBaseUnits::toPixels(const DialogRect& rect) const {
    return {MulDiv(rect.x, x, 4), MulDiv(rect.y, y, 8), MulDiv(rect.width, x, 4), MulDiv(rect.height, y, 8)};
}

// The width is the average over the 52 letters, rounded. letters / 26 is twice the average, and
// adding 1 before halving rounds it: 338 pixels give 13, then 14 / 2 = 7, for a true average of
// 6.5. Integer division alone would cut that to 6.
DialogBaseUnits BaseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(letters / 26 + 1) / 2, metrics.height()};
}

// Replaces the Windows dialog fonts by Liberation Sans if it is installed, or else by the system's
// general font. The prefix test also covers "MS Shell Dlg 2". Other names go to QFont unchanged,
// and a size of zero or less becomes 8 points.
QFont DialogFontOf(const DialogTemplate& dialogTemplate) {
    const QString name = ToQString(dialogTemplate.fontName);
    QString family = name;
    if (name.compare("MS Sans Serif", Qt::CaseInsensitive) == 0 ||
        name.startsWith("MS Shell Dlg", Qt::CaseInsensitive)) {
        family = QFontDatabase::hasFamily("Liberation Sans")
                     ? QStringLiteral("Liberation Sans")
                     : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }
    QFont font(family);
    font.setPointSize(dialogTemplate.fontPoints > 0 ? dialogTemplate.fontPoints : 8);
    return font;
}

// Gives null when widgets cannot be created. The peer keeps references to the dialog and into the
// template, so both have to outlive it.
std::unique_ptr<DialogPeer> QtDialogBackend::createDialog(Dialog& dialog, const DialogTemplate& dialogTemplate,
                                                          ModuleHandle resources, const NativeWindow* parent) {
    if (!QtDialogsAvailable()) return nullptr;
    QWidget* parentWidget = parent ? static_cast<QWidget*>(parent->toolkitHandle()) : nullptr;
    return std::make_unique<QtDialog>(dialog, dialogTemplate, resources, parentWidget, shownHook_);
}

QWidget* QtDialogBackend::widgetOf(Dialog& dialog, ControlId id) {
    auto* peer = dynamic_cast<QtDialog*>(dialog.peer());
    if (!peer) return nullptr;
    QtControl* control = peer->find(id);
    return control ? control->widget() : nullptr;
}

// Widgets need a QApplication: a plain QCoreApplication or QGuiApplication fails the cast, and so
// does having no application object.
bool QtDialogsAvailable() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

// The QApplication must exist before this call, or the headless backend is chosen even for an
// interactive session. With Qt the other three arguments are dropped.
std::shared_ptr<DialogBackend> MakeDialogBackend(bool headlessSession, LineSource lines, PrintFunction print,
                                                 std::function<std::string()> location) {
    if (!headlessSession && QtDialogsAvailable()) return std::make_shared<QtDialogBackend>();
    return std::make_shared<HeadlessBackend>(std::move(lines), std::move(print), std::move(location));
}

}  // namespace cad
