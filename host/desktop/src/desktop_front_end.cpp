/*
 * Answers a session's requests for points, drags, files and message boxes with the drawing view
 * and Qt dialogs. For points and drags the waiting itself is left to lineAnswers_: a pick in the
 * view is turned into text and queued in input_, so mouse and keyboard answers take the same path.
 * The view's signals are connected only for the length of one prompt, and base_, picksObjects_ and
 * picking_ carry that prompt's state to the handlers. Until attach() has given a view, or when the
 * session reads from another input, these requests and the file choice go to lineAnswers_ alone.
 */
#include "cadhost/desktop/desktop_front_end.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <vector>

#include "cadhost/base/numbers.h"
#include "cadhost/desktop/drawing_view.h"
#include "cadhost/desktop/file_filters.h"
#include "cadhost/desktop/interactive_input.h"
#include "cadhost/editor/session.h"

namespace cad {

namespace {

std::string FormatNumber(double value) {
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

QMessageBox::Icon QtIcon(MessageBoxIcon icon) {
    switch (icon) {
        case MessageBoxIcon::Stop:
            return QMessageBox::Critical;
        case MessageBoxIcon::Exclamation:
            return QMessageBox::Warning;
        case MessageBoxIcon::Question:
            return QMessageBox::Question;
        case MessageBoxIcon::Information:
            return QMessageBox::Information;
        case MessageBoxIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

// Ties Qt's button to the label shown on it and to the result the caller gets.
struct ButtonChoice {
    QMessageBox::StandardButton button;
    const char* text;
    MessageBoxResult result;
};

// The buttons in the platform's order, with the platform's German labels.
std::vector<ButtonChoice> ButtonsOf(MessageBoxButtons buttons) {
    const ButtonChoice ok{QMessageBox::Ok, "OK", MessageBoxResult::Ok};
    const ButtonChoice cancel{QMessageBox::Cancel, "Abbrechen", MessageBoxResult::Cancel};
    const ButtonChoice yes{QMessageBox::Yes, "Ja", MessageBoxResult::Yes};
    const ButtonChoice no{QMessageBox::No, "Nein", MessageBoxResult::No};
    const ButtonChoice retry{QMessageBox::Retry, "Wiederholen", MessageBoxResult::Retry};
    switch (buttons) {
        case MessageBoxButtons::Ok:
            return {ok};
        case MessageBoxButtons::OkCancel:
            return {ok, cancel};
        case MessageBoxButtons::YesNo:
            return {yes, no};
        case MessageBoxButtons::YesNoCancel:
            return {yes, no, cancel};
        case MessageBoxButtons::RetryCancel:
            return {retry, cancel};
        case MessageBoxButtons::AbortRetryIgnore:
            return {{QMessageBox::Abort, "Abbrechen", MessageBoxResult::Abort},
                    retry,
                    {QMessageBox::Ignore, "Ignorieren", MessageBoxResult::Ignore}};
    }
    // Reached only by a value outside the enumeration; the box still needs a button, since
    // messageBox() takes the front one as default.
    return {ok};
}

// Disconnects what a prompt connected, whichever way the prompt ends.
struct Connections {
    std::vector<QMetaObject::Connection> list;
    // The connected lambdas refer to objects of the running prompt, such as the jig, so no
    // connection may outlive the call, not even when an exception ends it.
    ~Connections() {
        for (const auto& connection : list) QObject::disconnect(connection);
    }
};

// A point picked in the view as a prompt's answer: a snapped point exactly,
// a free one to a tenth of a pixel.
std::string PickedPointAnswer(const AidedPoint& aided, const DrawingView& view) {
    // Rounding a snapped point would move it off the corner it was snapped to, so it keeps all its
    // digits.
    return aided.snap ? FormatPointAnswer(aided.point) : FormatPickedPoint(aided.point, view.pixelsPerUnit());
}

}  // namespace

std::string FormatPointAnswer(const Point3d& point) {
    return FormatNumber(point.x) + "," + FormatNumber(point.y) + "," + FormatNumber(point.z);
}

std::string FormatPickedPoint(const Point3d& point, double pixelsPerUnit) {
    // Written as a negation so that NaN is caught along with zero and negative scales; without a
    // usable scale nothing is rounded.
    if (!(pixelsPerUnit > 0.0) || !std::isfinite(pixelsPerUnit)) return FormatPointAnswer(point);
    // The power of ten at or below a tenth of a pixel. At 4 pixels per unit that tenth is 0.025
    // units, its logarithm about -1.6 and the exponent -2, so two decimals; at 0.005 pixels per
    // unit it is 20 units, giving exponent 1 and steps of 10.
    const int exponent = static_cast<int>(std::floor(std::log10(0.1 / pixelsPerUnit)));
    auto format = [exponent](double value) {
        if (!std::isfinite(value)) return FormatNumber(value);
        if (exponent >= 0) {
            const double step = std::pow(10.0, exponent);
            // Adding 0.0 turns a negative zero into a plain one: -3 in steps of 10 rounds to -0
            // and is written as "0".
            return FormatNumber(std::round(value / step) * step + 0.0);
        }
        // Fixed notation with at least one decimal: trailing zeros go, and the point with them.
        std::string text = FormatReal(value, std::chars_format::fixed, std::min(-exponent, 17));
        // The decimal point stops the search, so zeros of the whole part survive: "100.00" becomes
        // "100" and "12.50" becomes "12.5".
        const std::size_t last = text.find_last_not_of('0');
        text.resize(text[last] == '.' ? last : last + 1);
        // A small negative value such as -0.001 at two decimals has been trimmed from "-0.00" to
        // "-0" by now.
        if (text == "-0") text.erase(0, 1);
        return text;
    };
    // Only x and y are rounded to the view's scale; z keeps its full digits.
    return format(point.x) + "," + format(point.y) + "," + FormatNumber(point.z + 0.0);
}

PixelSize WidgetWindow::clientSize() const {
    return widget_ != nullptr ? PixelSize{widget_->width(), widget_->height()} : PixelSize{};
}

DesktopFrontEnd::DesktopFrontEnd(InteractiveInput& input) : input_(input) {}

DesktopFrontEnd::~DesktopFrontEnd() = default;

void DesktopFrontEnd::attach(QWidget* main, DrawingView* view) {
    main_ = main;
    view_ = view;
    window_ = main != nullptr ? std::make_unique<WidgetWindow>(main) : nullptr;
}

// Answers already queued, for instance typed ahead on the command's line, take the place of a
// dialog, so one opens only when the queue is empty.
bool DesktopFrontEnd::asksUser(Session& session) const {
    return view_ != nullptr && &session.input() == &input_ && !input_.hasPending();
}

PromptStatus DesktopFrontEnd::getPoint(Session& session, const PointRequest& request, Point3d& point,
                                       std::string& keyword) {
    if (view_ == nullptr || &session.input() != &input_) return lineAnswers_.getPoint(session, request, point, keyword);
    view_->drawingChanged();  // the command may have drawn before it asks
    DrawingView& view = *view_;
    // Kept in members because aidedPoint() reads them on each cursor move; they are reset below so
    // that a later prompt does not start from this base.
    base_ = request.base;
    picksObjects_ = request.picksObjects;
    view.setRubberBand(request.base, request.window);
    const auto track = [this, &view, &session](const Point3d& p) {
        const AidedPoint aided = aidedPoint(session, p);
        view.setTrackedPoint(aided.point);
        view.setSnapMarker(aided.snap);
    };
    Connections connections;
    connections.list.push_back(QObject::connect(&view, &DrawingView::cursorMoved, &view, track));
    connections.list.push_back(
        QObject::connect(&view, &DrawingView::pointPicked, &view, [this, &view, &session](const Point3d& p) {
            // Picks count only while lineAnswers_ below is asking; picking_ is set just before
            // that call and cleared right after it.
            if (!picking_) return;
            input_.submitAnswer(PickedPointAnswer(aidedPoint(session, p), view));
        }));
    // The cursor may already rest in the view, and then no move event comes; one call by hand
    // shows the rubber band and snap marker at once.
    const QPoint cursor = view.mapFromGlobal(QCursor::pos());
    if (view.rect().contains(cursor)) track(view.toWorld(cursor));
    picking_ = true;
    // Returns only when the prompt is answered or cancelled; while it waits in the nested event
    // loop, the handlers connected above run.
    PromptStatus status = lineAnswers_.getPoint(session, request, point, keyword);
    picking_ = false;
    base_.reset();
    picksObjects_ = false;
    view.setRubberBand(std::nullopt, false);
    view.setSnapMarker(std::nullopt);
    return status;
}

DragStatus DesktopFrontEnd::drag(Session& session, Jig& jig) {
    if (view_ == nullptr || &session.input() != &input_) return lineAnswers_.drag(session, jig);
    DrawingView& view = *view_;
    view.drawingChanged();
    // Each mouse move is a sample; the entity moves when the jig takes it.
    // An exception must not pass through Qt's event dispatch: it ends the
    // drag as a cancel, with its message.
    bool failed = false;
    auto follow = [&view, &jig, &session, &failed, this](const Point3d& cursor) {
        // After an error, moves may still arrive until the prompt has read the cancel; the jig is
        // not called again.
        if (failed) return;
        try {
            // The drawing aids work while the jig drags (the profile snaps
            // to the site plan's corners, to the grid, level with its start).
            const AidedPoint aided = aidedPoint(session, cursor);
            view.setSnapMarker(aided.snap);
            const Point3d p = aided.point;
            // The sample must be set before sample() is called, as the jig judges the point just
            // stored. The view gets the entity anew only when sample() is Normal and update()
            // reports a change.
            jig.setCurrentSample(DragStatus::Normal, p);
            if (jig.sample() == DragStatus::Normal && jig.update()) view.setTransient(jig.entity());
        } catch (const std::exception& error) {
            session.print(std::string("\nFehler beim Ziehen: ") + error.what());
            view.setTransient(nullptr);
            failed = true;
            // A cancel also answers the next prompt when none waits yet, so an error in the first
            // follow() call, made before the drag starts asking, ends the drag too.
            input_.cancel();
        }
    };
    // Declared after failed and follow, hence destroyed before them: the handlers are gone before
    // what they use.
    Connections connections;
    connections.list.push_back(QObject::connect(&view, &DrawingView::cursorMoved, &view, follow));
    connections.list.push_back(
        QObject::connect(&view, &DrawingView::pointPicked, &view, [this, &view, &session](const Point3d& p) {
            if (!picking_) return;
            input_.submitAnswer(PickedPointAnswer(aidedPoint(session, p), view));
        }));
    // Shows the entity before the first mouse move.
    view.setTransient(jig.entity());
    const QPoint cursor = view.mapFromGlobal(QCursor::pos());
    if (view.rect().contains(cursor)) follow(view.toWorld(cursor));

    picking_ = true;
    DragStatus status = lineAnswers_.drag(session, jig);
    picking_ = false;
    // The jig belongs to the caller, so the view lets go of its entity before this returns.
    view.setTransient(nullptr);
    view.setSnapMarker(std::nullopt);
    view.drawingChanged();
    return status;
}

AidedPoint DesktopFrontEnd::aidedPoint(Session& session, const Point3d& world) const {
    // Without a view there is no scale to aid with; the point passes unchanged and unsnapped.
    if (view_ == nullptr) return {world, std::nullopt};
    return aids_.adjust(&session.modelSpaceIndex(), world, view_->pixelsPerUnit(), base_, picksObjects_);
}

int DesktopFrontEnd::runDialog(QDialog& dialog) {
    if (dialogHook_) {
        // exec() blocks, so the hook is posted first and runs once the dialog's event loop turns.
        // With the dialog as context the call is dropped if the dialog is gone by then, and the
        // hook is tested again because it may have been cleared meanwhile.
        QTimer::singleShot(0, &dialog, [this, &dialog] {
            if (dialogHook_) dialogHook_(dialog);
        });
    }
    return dialog.exec();
}

std::optional<std::string> DesktopFrontEnd::selectFile(Session& session, const FileDialogOptions& options) {
    if (!asksUser(session)) return lineAnswers_.selectFile(session, options);
    QFileDialog dialog(main_, QString::fromStdString(options.title));
    dialog.setObjectName(QStringLiteral("fileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(options.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Only opening with fileMustExist limits the choice to existing files; saving has to accept
    // new names.
    dialog.setFileMode(!options.save && options.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    const QStringList filters = QtNameFilters(options.filter);
    dialog.setNameFilters(filters);
    // filterIndex counts from one: 2 selects filters[1], while 0 or a number past the end falls
    // back to the first filter.
    const qsizetype index = options.filterIndex - 1;
    dialog.selectNameFilter(filters.value(index >= 0 && index < filters.size() ? index : 0));
    dialog.setDefaultSuffix(DefaultSuffix(options.defaultExtension));
    // The folder: that of a proposed file with one (a drawing saved under a
    // new name starts beside itself), else where a file of this kind was last
    // chosen, else the drawing's folder, else the working folder.
    const QString kind = DefaultSuffix(options.defaultExtension).toLower();
    const QFileInfo proposed(QString::fromStdString(options.initialFile));
    QString folder = folderOf(session, kind);
    // QFileInfo gives "." as the path of a bare file name; such a proposal names no folder and
    // must not replace the remembered one.
    if (!options.initialFile.empty() && proposed.path() != QStringLiteral(".")) folder = proposed.absolutePath();
    if (folder.isEmpty() && !session.drawingPath().empty())
        folder = QFileInfo(QString::fromStdString(session.drawingPath().string())).absolutePath();
    dialog.setDirectory(folder.isEmpty() || !QDir(folder).exists() ? QDir::currentPath() : folder);
    if (!options.initialFile.empty()) dialog.selectFile(proposed.fileName());
    if (runDialog(dialog) != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    const QFileInfo file(chosen.front());
    // Ends like a cancelled dialog for the caller, but with a message, and before the folder is
    // remembered.
    if (options.pathMustExist && !file.absoluteDir().exists()) {
        session.print("\nPfad nicht gefunden: \"" + file.absolutePath().toStdString() + "\"");
        return std::nullopt;
    }
    rememberFolder(session, kind, file.absolutePath());
    return file.absoluteFilePath().toStdString();
}

// Opens the key without creating it; a missing key or value gives an empty string, which sends
// selectFile() on to the next choice of folder. Files without a suffix share the name "Dateien",
// here and in rememberFolder().
QString DesktopFrontEnd::folderOf(Session& session, const QString& kind) const {
    const RegistryKey key = session.registry().openKey(Hive::CurrentUser, kFileDialogFoldersKey);
    if (!key) return {};
    return QString::fromStdString(key.readString(kind.isEmpty() ? "Dateien" : kind.toStdString()).value_or(""));
}

void DesktopFrontEnd::rememberFolder(Session& session, const QString& kind, const QString& folder) {
    RegistryKey key = session.registry().createKey(Hive::CurrentUser, kFileDialogFoldersKey);
    if (key) key.writeString(kind.isEmpty() ? "Dateien" : kind.toStdString(), folder.toStdString());
}

// Widgets need a QApplication; with a plain QCoreApplication or none the question goes to the
// command line. Unlike selectFile(), this does not look at the queue, so answers typed ahead do
// not answer a box.
MessageBoxResult DesktopFrontEnd::messageBox(Session& session, const MessageBoxOptions& options) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return lineAnswers_.messageBox(session, options);
    }
    // No owner means no owner: the box stands on its own, as asked.
    QWidget* owner = options.owner != nullptr ? static_cast<QWidget*>(options.owner->toolkitHandle()) : nullptr;
    QMessageBox box(QtIcon(options.icon), QString::fromStdString(options.caption), QString::fromStdString(options.text),
                    QMessageBox::NoButton, owner);
    box.setObjectName(QStringLiteral("messageBox"));
    const std::vector<ButtonChoice> choices = ButtonsOf(options.buttons);
    std::vector<std::pair<QAbstractButton*, MessageBoxResult>> buttons;
    for (const ButtonChoice& choice : choices) {
        QPushButton* button = box.addButton(choice.button);
        // addButton() brings Qt's own label, so the text is replaced after it.
        button->setText(QString::fromUtf8(choice.text));
        buttons.emplace_back(button, choice.result);
    }
    box.setDefaultButton(static_cast<QPushButton*>(buttons.front().first));
    runDialog(box);
    for (const auto& [button, result] : buttons) {
        if (box.clickedButton() == button) return result;
    }
    // Closed without a button: the box's way out.
    for (const ButtonChoice& choice : choices) {
        if (choice.result == MessageBoxResult::Cancel) return MessageBoxResult::Cancel;
    }
    // A box with a single button gives that button's result, so OK alone still means Ok; the
    // others report Cancel.
    return choices.size() == 1 ? choices.front().result : MessageBoxResult::Cancel;
}

}  // namespace cad
