/*
 * Ties the drawing view, command line, menus and panels to one Session. Command menu items,
 * panels, recent files, dropped files and typed lines end in runCommandLine(), which queues the
 * words after the command name as input, executes the command and refreshes the window. A prompt
 * of that command waits in a nested event loop, so the window's handlers can run in the middle of
 * runCommandLine(); that is why they test isCommandActive(). During a command, typed lines become
 * answers and Escape a cancel. The file commands are registered with the session too, so the menu
 * and the command line take the same path.
 */
#include "cadhost/desktop/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

#include "cadhost/base/script_words.h"
#include "cadhost/desktop/command_line_widget.h"
#include "cadhost/desktop/desktop_front_end.h"
#include "cadhost/desktop/drawing_view.h"
#include "cadhost/desktop/interactive_input.h"
#include "cadhost/desktop/panels.h"
#include "cadhost/editor/picking.h"
#include "cadhost/editor/session.h"

namespace cad {

namespace {

constexpr const char* kCaption = "cadhost";

// An empty path means a drawing without a file; the title, the save question and the save dialog
// then show the same default name.
QString DrawingName(const std::filesystem::path& path) {
    return path.empty() ? QStringLiteral("Zeichnung1.dxf") : QString::fromStdString(path.filename().string());
}

// "^C^C" in front of a menu macro cancels a running command; here menus only
// run while none runs, so the marks are dropped.
std::string MacroCommandLine(std::string macro) {
    while (macro.size() >= 2 && macro[0] == '^' && (macro[1] == 'C' || macro[1] == 'c')) macro.erase(0, 2);
    // "^C^CLINE" loses two characters twice and gives "LINE"; a "^C" further inside the macro
    // stays.
    return macro;
}

}  // namespace

// The order of the last steps counts: buildMenus() takes the toggle actions of the panels, and
// refresh() uses the panels as well as the undo and redo actions. So the panels come first, then
// the menus, then refresh().
MainWindow::MainWindow(Session& session, DesktopFrontEnd& frontEnd, InteractiveInput& input)
    : session_(session),
      frontEnd_(frontEnd),
      input_(input),
      view_(new DrawingView),
      commandLine_(new CommandLineWidget),
      coordinates_(new QLabel) {
    auto* centre = new QWidget(this);
    auto* layout = new QVBoxLayout(centre);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The layout makes the centre widget the parent of both widgets, so Qt deletes them with the
    // window.
    layout->addWidget(view_, 1);
    layout->addWidget(commandLine_);
    setCentralWidget(centre);
    view_->setObjectName(QStringLiteral("drawingView"));
    coordinates_->setObjectName(QStringLiteral("cursorCoordinates"));
    coordinates_->setMinimumWidth(260);
    statusBar()->addPermanentWidget(coordinates_);
    resize(1100, 760);
    setAcceptDrops(true);

    // The lambda looks the drawing up at each call instead of holding a block, because NEW and
    // OPEN replace the drawing.
    view_->followBlock([this] { return &session_.drawing().modelSpace(); });
    connect(view_, &DrawingView::cursorMoved, this, &MainWindow::trackCursor);
    // Picks while no command runs select (a prompt takes its own picks).
    connect(view_, &DrawingView::pointPicked, this, [this](const Point3d& p) {
        if (!session_.isCommandActive()) pickAt(p, QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier));
    });
    // The pick box: five pixels around the cursor, whatever the zoom.
    connect(view_, &DrawingView::cameraChanged, this, [this] { session_.setPickRadius(5.0 / view_->pixelsPerUnit()); });
    connect(view_, &DrawingView::cancelRequested, this, &MainWindow::cancelPrompt);
    connect(view_, &DrawingView::enterRequested, this, [this] {
        // An empty answer stands for Enter at a prompt. Without a waiting prompt it is dropped, or
        // it would stay queued and answer a later one.
        if (input_.isWaiting()) input_.submitAnswer("");
    });
    // Typing with the pointer in the view writes into the command line.
    connect(view_, &DrawingView::textTyped, this, [this](QKeyEvent* event) {
        QLineEdit* line = commandLine_->inputLine();
        line->setFocus();
        // sendEvent() delivers before it returns, so the copy can live on the stack. The focus has
        // moved by then, and the keys that follow reach the line directly.
        QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text());
        QApplication::sendEvent(line, &copy);
    });
    connect(commandLine_, &CommandLineWidget::cancelRequested, this, &MainWindow::cancelPrompt);
    connect(commandLine_, &CommandLineWidget::lineEntered, this, &MainWindow::onLineEntered);

    // What was printed before the window existed (the banners of modules
    // loaded at start) comes first.
    commandLine_->print(session_.commandLine().text());
    commandLine_->setIdlePrompt(QStringLiteral("Befehl:"));
    session_.commandLine().setListener([this](std::string_view text) { commandLine_->print(text); });
    input_.setWaitListener([this](bool waiting) {
        // Keep the user's typing in the command line while a prompt waits.
        if (waiting && !commandLine_->inputLine()->hasFocus() && !view_->hasFocus())
            commandLine_->inputLine()->setFocus();
        // readLine() reports each wait before it starts, so what the previous answer chose is
        // highlighted by the time the user is asked again.
        if (waiting) showSelection();
    });
    // Ctrl+Z, Ctrl+Y, Ctrl+A and Del in an empty command line are the
    // window's (undo, redo, select all, erase), not the line's.
    commandLine_->inputLine()->installEventFilter(this);

    const CommandRunner run = [this](const std::string& line) { runCommandLine(line); };
    layerPanel_ = new LayerPanel(session_, run, this);
    propertiesPanel_ = new PropertiesPanel(session_, run, this);
    addDockWidget(Qt::RightDockWidgetArea, layerPanel_);
    addDockWidget(Qt::RightDockWidgetArea, propertiesPanel_);
    // Later changes arrive through cameraChanged; this sets the radius for the camera the view
    // starts with. At 2 pixels per unit, five pixels are 2.5 drawing units.
    session_.setPickRadius(5.0 / view_->pixelsPerUnit());

    registerFileCommands();
    buildMenus();
    buildStatusBar();
    refresh();
    commandLine_->inputLine()->setFocus();
}

MainWindow::~MainWindow() {
    // The session and the input come from outside and can outlive the window. Their listeners and
    // the file commands capture this, so all of them are taken out before the window is gone.
    session_.commandLine().setListener({});
    input_.setWaitListener({});
    session_.commands().removeGroup(kDesktopCommandGroup);
}

// ---- Menus -------------------------------------------------------------------

void MainWindow::buildMenus() {
    fileMenu_ = menuBar()->addMenu(QStringLiteral("&Datei"));
    fileMenu_->setObjectName(QStringLiteral("fileMenu"));
    // The lambda keeps the bare pointer, so line has to be a string literal. The command in lower
    // case becomes the object name, and the entry in commandActions_ lets setCommandRunning()
    // switch the item off.
    auto command = [this](QMenu* menu, const QString& label, const char* line, QKeySequence keys) {
        QAction* action = menu->addAction(label, this, [this, line] { runCommandLine(line); });
        action->setShortcut(keys);
        action->setObjectName(QString::fromLatin1(line).toLower());
        commandActions_.push_back(action);
        return action;
    };
    command(fileMenu_, QStringLiteral("&Neu"), "NEW", QKeySequence::New);
    command(fileMenu_, QStringLiteral("Ö&ffnen..."), "OPEN", QKeySequence::Open);
    recentMenu_ = fileMenu_->addMenu(QStringLiteral("&Zuletzt geöffnet"));
    fileMenu_->addSeparator();
    command(fileMenu_, QStringLiteral("&Speichern"), "SAVE", QKeySequence::Save);
    command(fileMenu_, QStringLiteral("Speichern &unter..."), "SAVEAS", QKeySequence::SaveAs);
    fileMenu_->addSeparator();
    // Closing the window works during a command too: it cancels the command first.
    QAction* quit = fileMenu_->addAction(QStringLiteral("&Beenden"), this, [this] { close(); });
    quit->setShortcut(QKeySequence::Quit);
    quit->setObjectName(QStringLiteral("quit"));

    editMenu_ = menuBar()->addMenu(QStringLiteral("&Bearbeiten"));
    editMenu_->setObjectName(QStringLiteral("editMenu"));
    undoAction_ = command(editMenu_, QStringLiteral("&Rückgängig"), "U", QKeySequence::Undo);
    // Replaces the name "u" that the helper derived from the command.
    undoAction_->setObjectName(QStringLiteral("undo"));
    redoAction_ = command(editMenu_, QStringLiteral("&Wiederherstellen"), "REDO", QKeySequence(Qt::CTRL | Qt::Key_Y));
    editMenu_->addSeparator();
    command(editMenu_, QStringLiteral("&Löschen"), "ERASE", QKeySequence::Delete);
    command(editMenu_, QStringLiteral("&Verschieben"), "MOVE", {});
    command(editMenu_, QStringLiteral("&Kopieren"), "COPY", {});
    command(editMenu_, QStringLiteral("&Drehen"), "ROTATE", {});
    command(editMenu_, QStringLiteral("&Skalieren"), "SCALE", {});
    editMenu_->addSeparator();
    QAction* all = editMenu_->addAction(QStringLiteral("&Alles auswählen"), this, [this] { selectAll(); });
    all->setShortcut(QKeySequence::SelectAll);
    all->setObjectName(QStringLiteral("selectAll"));
    // This item runs no command line, but selectAll() does nothing during a command, so it is
    // greyed together with the others.
    commandActions_.push_back(all);
    editMenu_->addAction(QStringLiteral("Auswahl a&ufheben"), this, [this] { clearSelection(); });

    QMenu* viewMenu = menuBar()->addMenu(QStringLiteral("&Ansicht"));
    viewMenu->addAction(QStringLiteral("Zoom &Grenzen"), this, [this] { view_->zoomExtents(); })
        ->setObjectName(QStringLiteral("zoomExtents"));
    // Both zoom steps hold to the centre of the view, and their factors 1.5 and 1 / 1.5 cancel
    // out: one step in and one step out lead back to the same scale.
    viewMenu->addAction(QStringLiteral("Ver&größern"), this,
                        [this] { view_->zoomAt(QPointF(view_->width() / 2.0, view_->height() / 2.0), 1.5); });
    viewMenu->addAction(QStringLiteral("Ver&kleinern"), this,
                        [this] { view_->zoomAt(QPointF(view_->width() / 2.0, view_->height() / 2.0), 1.0 / 1.5); });
    viewMenu->addSeparator();
    // Qt keeps the check mark of this action in step with the panel, also when the user closes the
    // panel by its own button.
    QAction* layers = layerPanel_->toggleViewAction();
    layers->setText(QStringLiteral("&Layer"));
    viewMenu->addAction(layers);
    QAction* properties = propertiesPanel_->toggleViewAction();
    properties->setText(QStringLiteral("&Eigenschaften"));
    viewMenu->addAction(properties);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Hilfe"));
    help->setObjectName(QStringLiteral("helpMenu"));
    QAction* guide = help->addAction(QStringLiteral("&Benutzerhandbuch"), this, [this] { showHelp(); });
    guide->setShortcut(QKeySequence::HelpContents);
    guide->setObjectName(QStringLiteral("help"));
    help->addAction(QStringLiteral("Ü&ber cadhost"), this, [this] { showAbout(); })
        ->setObjectName(QStringLiteral("about"));
    rebuildRecentFilesMenu();
}

void MainWindow::addMenuItems(QMenu& menu, const std::vector<MenuItem>& items) {
    for (const MenuItem& item : items) {
        switch (item.kind) {
            case MenuItem::Kind::Separator:
                menu.addSeparator();
                break;
            case MenuItem::Kind::Submenu:
                addMenuItems(*menu.addMenu(QString::fromStdString(item.label)), item.items);
                break;
            case MenuItem::Kind::Command: {
                // The cleaned macro is copied into the lambda, so the action no longer depends on
                // the menu item it was built from.
                const std::string line = MacroCommandLine(item.macro);
                QAction* action =
                    menu.addAction(QString::fromStdString(item.label), this, [this, line] { runCommandLine(line); });
                commandActions_.push_back(action);
                break;
            }
        }
    }
}

void MainWindow::rebuildPartialMenus() {
    for (QMenu* menu : partialMenus_) {
        // The items of the menu and of its submenus are all its children.
        for (QAction* action : menu->findChildren<QAction*>()) {
            // The actions leave the list before their menu is deleted; otherwise the next
            // setCommandRunning() would go through dangling pointers.
            commandActions_.erase(std::remove(commandActions_.begin(), commandActions_.end(), action),
                                  commandActions_.end());
        }
        menuBar()->removeAction(menu->menuAction());
        // The menu is not deleted at once because this can run inside the triggered signal of one
        // of its own actions: the action calls runCommandLine(), which calls refresh(), which
        // comes here.
        menu->deleteLater();
    }
    partialMenus_.clear();
    // Built anew after each command, since a command may have changed the session's menu groups.
    for (const MenuGroup& group : session_.menuGroups()) {
        for (const MenuItem& top : group.menus) {
            auto* menu = new QMenu(QString::fromStdString(top.label), this);
            menu->setObjectName(QString::fromStdString(group.name));
            addMenuItems(*menu, top.items);
            menuBar()->addMenu(menu);
            partialMenus_.push_back(menu);
        }
    }
}

void MainWindow::rebuildRecentFilesMenu() {
    recentMenu_->clear();
    const std::vector<std::filesystem::path> files = recentFiles();
    int number = 1;
    for (const std::filesystem::path& file : files) {
        const std::string path = file.string();
        // The digit after '&' is the key that picks the entry. The path is quoted so that one with
        // spaces stays a single token and answers the file prompt whole.
        recentMenu_->addAction(QStringLiteral("&%1 %2").arg(number++).arg(QString::fromStdString(path)), this,
                               [this, path] { runCommandLine("OPEN " + QuoteScriptText(path)); });
    }
    recentMenu_->setEnabled(!files.empty());
}

// ---- Commands ------------------------------------------------------------------

void MainWindow::onLineEntered(const QString& line) {
    if (session_.isCommandActive()) {
        // The line goes in as one answer, spaces included; only a line that starts a command is
        // split into tokens.
        input_.submitAnswer(line.toStdString());
        return;
    }
    runCommandLine(line.toStdString());
}

void MainWindow::cancelPrompt() {
    // Escape cancels the prompt that waits, or else clears the selection.
    if (session_.isCommandActive())
        input_.cancel();
    else
        clearSelection();
}

// execute() comes back when the command has ended, and its prompts keep the event loop going
// meanwhile. A menu, a panel or a timer can therefore call this function again during a command;
// the first test turns such a call away before it touches the input queue.
void MainWindow::runCommandLine(const std::string& typed) {
    if (session_.isCommandActive()) {
        session_.print("\n*Ein Befehl läuft noch* Beenden Sie ihn zuerst (Esc bricht ab).");
        return;
    }
    std::string line = typed;
    if (line.find_first_not_of(" \t") == std::string::npos) {
        if (lastCommand_.empty()) return;
        line = lastCommand_;  // Enter on an empty line repeats the last command
    }
    std::optional<std::string> name = input_.submitCommandLine(line);
    if (!name) return;
    session_.print("\nBefehl: " + *name);
    setCommandRunning(true);
    CommandCallStatus status = session_.execute(*name);
    input_.clearPending();  // what the command did not read is dropped
    session_.evaluateQueuedExpressions();
    // Has to come before refresh(): it enables all command actions, and refresh() then switches
    // undo and redo off again where the journal has nothing to offer.
    setCommandRunning(false);
    // Only the name is kept, so Enter after "OPEN a.dxf" starts OPEN again without the file name.
    // An unknown command leaves the earlier one in place.
    if (status != CommandCallStatus::UnknownCommand) lastCommand_ = *name;
    refresh();
    if (session_.quitRequested()) {
        // QUIT has already asked about unsaved changes; the flag keeps closeEvent() from asking a
        // second time.
        quitConfirmed_ = true;
        close();
    } else if (closeAfterCommand_) {
        // Reset before close(), because the user can still refuse at the save question. The window
        // then stays open, and the next command must not close it.
        closeAfterCommand_ = false;
        close();
    }
}

void MainWindow::setCommandRunning(bool running) {
    for (QAction* action : commandActions_) action->setEnabled(!running);
    layerPanel_->setEnabled(!running);
    propertiesPanel_->setEnabled(!running);
    if (running) {
        // A selection window with only its first corner set is given up, since the points picked
        // from now on belong to the command.
        windowStart_.reset();
        view_->setRubberBand(std::nullopt, false);
    }
    commandLine_->offerCommandNames(!running);
    // The end of a command alone does not enable this menu; it also needs at least one entry.
    recentMenu_->setEnabled(!running && !recentFiles().empty());
}

void MainWindow::refresh() {
    view_->drawingChanged();
    rebuildPartialMenus();
    QStringList names;
    for (const Command* command : session_.commands().commands()) {
        // Both names of a command are offered, the global one and, where it differs, the local
        // one.
        names << QString::fromStdString(command->globalName);
        if (!command->localName.empty() && command->localName != command->globalName) {
            names << QString::fromStdString(command->localName);
        }
    }
    names.removeDuplicates();
    names.sort(Qt::CaseInsensitive);
    commandLine_->setCommandNames(names);
    commandLine_->setIdlePrompt(QStringLiteral("Befehl:"));
    updateTitle();
    const UndoJournal& journal = session_.drawing().undoJournal();
    const bool idle = !session_.isCommandActive();
    undoAction_->setEnabled(idle && journal.canUndo());
    undoAction_->setText(journal.canUndo()
                             ? QStringLiteral("&Rückgängig: %1").arg(QString::fromStdString(journal.undoName()))
                             : QStringLiteral("&Rückgängig"));
    redoAction_->setEnabled(idle && journal.canRedo());
    redoAction_->setText(journal.canRedo()
                             ? QStringLiteral("&Wiederherstellen: %1").arg(QString::fromStdString(journal.redoName()))
                             : QStringLiteral("&Wiederherstellen"));
    // What the command erased or replaced is no longer selected.
    std::erase_if(session_.pickSet(), [this](const ObjectId& id) { return !session_.drawing().get<Entity>(id); });
    layerPanel_->refresh();
    // Comes after the pick set has been purged, so that neither the view nor the properties panel
    // is given the id of an erased entity.
    showSelection();
}

// ---- Selection ---------------------------------------------------------------------

void MainWindow::showSelection() {
    // A copy, because the entities chosen at the running prompt are added for display only and
    // must not enter the pick set.
    std::vector<ObjectId> shown = session_.pickSet();
    const std::vector<ObjectId>& chosen = session_.selectionInProgress();
    shown.insert(shown.end(), chosen.begin(), chosen.end());
    view_->setHighlighted(std::move(shown));
    propertiesPanel_->refresh();
}

// A click does one of three things. If a window was started, it sets the second corner and takes
// the entities found; otherwise it takes the entity within the pick radius; where there is none,
// it starts a window at that point. With remove set, the same clicks take entities out of the pick
// set.
void MainWindow::pickAt(const Point3d& point, bool remove) {
    std::vector<ObjectId>& picked = session_.pickSet();
    const auto add = [&](const Entity& entity) {
        const auto at = std::find(picked.begin(), picked.end(), entity.id());
        if (remove && at != picked.end()) picked.erase(at);
        // An id is added only if it is not there yet, so the pick set holds it once. Removing an
        // entity that is not selected changes nothing.
        if (!remove && at == picked.end()) picked.push_back(entity.id());
    };
    SpatialIndex& index = session_.modelSpaceIndex();
    if (windowStart_) {
        // The direction of the drag decides: from x = 10 to x = 4 it is a crossing window, from x
        // = 4 to x = 10 it is not. Equal x values count as not crossing.
        const bool crossing = point.x < windowStart_->x;
        for (const Entity* entity : EntitiesInWindow(index, *windowStart_, point, crossing)) add(*entity);
        windowStart_.reset();
        view_->setRubberBand(std::nullopt, false);
    } else if (const Entity* hit = PickEntity(index, point, session_.pickRadius())) {
        add(*hit);
    } else {
        windowStart_ = point;
        // Both corners begin at the clicked point; trackCursor() then moves the tracked one as
        // long as no command runs.
        view_->setTrackedPoint(point);
        view_->setRubberBand(point, true);
    }
    showSelection();
}

void MainWindow::selectAll() {
    if (session_.isCommandActive()) return;
    std::vector<ObjectId>& picked = session_.pickSet();
    picked.clear();
    Database& db = session_.drawing();
    db.modelSpace().forEachEntity([&](const Entity& e) {
        const auto* layer = db.get<LayerRecord>(e.layerId());
        // Entities on frozen layers are left out. An entity whose layer record is not found counts
        // as selectable.
        if (!layer || !layer->isFrozen()) picked.push_back(e.id());
    });
    showSelection();
}

void MainWindow::clearSelection() {
    // A started window has to go as well, or the next click would be taken for its second corner.
    windowStart_.reset();
    view_->setRubberBand(std::nullopt, false);
    session_.pickSet().clear();
    showSelection();
}

void MainWindow::trackCursor(const Point3d& world) {
    const AidedPoint aided = frontEnd_.aidedPoint(session_, world);
    // The view gets the raw cursor position, and only between commands, while the coordinates
    // always show the point after the drawing aids have been applied to it.
    if (!session_.isCommandActive()) view_->setTrackedPoint(world);
    const Point3d p = aided.point;
    coordinates_->setText(QString::asprintf("%.4f, %.4f, %.4f", p.x, p.y, p.z));
}

// ---- Status bar ------------------------------------------------------------------------

void MainWindow::buildStatusBar() {
    DrawingAids& aids = frontEnd_.aids();
    struct Switch {
        const char* text;
        const char* tip;
        QKeySequence key;
        // Points into the front end's drawing aids, which have to live as long as the actions: a
        // toggle writes straight through this pointer.
        bool* state;
    };
    const Switch switches[] = {
        {"OFANG", "Objektfang: Endpunkt, Mittelpunkt, Schnittpunkt, Zentrum, Lot, Nächster (F3)", Qt::Key_F3,
         &aids.objectSnap},
        {"ORTHO", "Orthogonal: waagrecht oder senkrecht zum Basispunkt (F8)", Qt::Key_F8, &aids.ortho},
        {"RASTER", "Raster anzeigen (F7)", Qt::Key_F7, &aids.grid},
        {"FANG", "Fang auf die Rasterpunkte (F9)", Qt::Key_F9, &aids.gridSnap},
    };
    for (const Switch& s : switches) {
        auto* action = new QAction(QString::fromLatin1(s.text), this);
        action->setCheckable(true);
        // Done before the connect below, so that taking over the present state does not call the
        // handler.
        action->setChecked(*s.state);
        action->setShortcut(s.key);
        action->setShortcutContext(Qt::WindowShortcut);
        action->setToolTip(QString::fromUtf8(s.tip));
        action->setObjectName(QString::fromLatin1(s.text));
        // The pointer is copied because the table ends with this function, while the lambda lives
        // on with its action.
        bool* state = s.state;
        connect(action, &QAction::toggled, this, [this, state](bool on) {
            *state = on;
            view_->setGrid(frontEnd_.aids().grid, frontEnd_.aids().gridSpacing);
        });
        // Being an action of the window itself, its function key works wherever the focus is in
        // the window.
        addAction(action);
        auto* button = new QToolButton;
        button->setDefaultAction(action);
        button->setAutoRaise(true);
        statusBar()->addPermanentWidget(button);
        statusSwitches_.push_back(action);
    }
    // Stands outside the table because it has no flag among the drawing aids; its state goes to
    // the view alone.
    auto* lineweights = new QAction(QStringLiteral("LST"), this);
    lineweights->setCheckable(true);
    lineweights->setToolTip(QStringLiteral("Linienstärken anzeigen"));
    lineweights->setObjectName(QStringLiteral("LST"));
    connect(lineweights, &QAction::toggled, this, [this](bool on) { view_->setLineweightsShown(on); });
    auto* button = new QToolButton;
    button->setDefaultAction(lineweights);
    button->setAutoRaise(true);
    statusBar()->addPermanentWidget(button);
    statusSwitches_.push_back(lineweights);
}

// Finds a switch by its label, for example "ORTHO"; the result is nullptr when no switch bears
// that text.
QAction* MainWindow::statusSwitch(const QString& text) const {
    for (QAction* action : statusSwitches_)
        if (action->text() == text) return action;
    return nullptr;
}

// ---- Help ------------------------------------------------------------------------------

std::filesystem::path MainWindow::userGuidePath() {
    // The places are tried in order: the environment variable, the doc folder next to the
    // program's folder, then the source documents if the build names them. For a program in
    // /opt/app/bin, parent_path() gives /opt/app, and the search goes on below /opt/app/share/doc.
    std::vector<std::filesystem::path> places;
    if (const QByteArray file = qgetenv("CADHOST_USER_GUIDE"); !file.isEmpty()) places.emplace_back(file.toStdString());
    const std::filesystem::path programs = QCoreApplication::applicationDirPath().toStdString();
    places.push_back(programs.parent_path() / "share" / "doc" / "tiefmark" / "benutzerhandbuch.md");
#ifdef CADHOST_SOURCE_DOCS
    places.push_back(std::filesystem::path(CADHOST_SOURCE_DOCS) / "benutzerhandbuch.md");
#endif
    for (const std::filesystem::path& place : places) {
        std::error_code error;
        // With the error_code overload a place that cannot be examined counts as missing instead
        // of throwing, and the next one is tried. An empty path is returned when none fits.
        if (std::filesystem::is_regular_file(place, error)) return place;
    }
    return {};
}

void MainWindow::showHelp() {
    const std::filesystem::path guide = userGuidePath();
    QFile file(QString::fromStdString(guide.string()));
    // The test for an empty path comes first, so open() is not tried without a name. Both failures
    // lead to the same message.
    if (guide.empty() || !file.open(QIODevice::ReadOnly)) {
        MessageBoxOptions missing;
        missing.caption = kCaption;
        missing.text = "Hilfe nicht gefunden: das Benutzerhandbuch (benutzerhandbuch.md) ist nicht installiert.";
        missing.icon = MessageBoxIcon::Information;
        missing.owner = frontEnd_.mainWindow();
        frontEnd_.messageBox(session_, missing);
        return;
    }
    // A window of its own beside the drawing; shown again when asked again.
    auto* browser = qobject_cast<QTextBrowser*>(helpWindow_);
    // The cast gives nullptr while there is no help window yet. Later calls use the existing one
    // again but read the guide afresh below.
    if (browser == nullptr) {
        browser = new QTextBrowser(this);
        // The flag makes the browser a top-level window although it is a child; as a child it is
        // still deleted with the main window.
        browser->setWindowFlag(Qt::Window);
        browser->setObjectName(QStringLiteral("userGuide"));
        browser->setOpenExternalLinks(true);
        browser->resize(820, 760);
        helpWindow_ = browser;
    }
    browser->setWindowTitle(QStringLiteral("Benutzerhandbuch - cadhost"));
    // Set before the text, so that relative images and links in the guide are looked up in its own
    // folder.
    browser->setSearchPaths({QString::fromStdString(guide.parent_path().string())});
    browser->setMarkdown(QString::fromUtf8(file.readAll()));
    browser->show();
    browser->raise();
}

void MainWindow::showAbout() {
    MessageBoxOptions about;
    about.caption = "Über cadhost";
    about.text = std::string("cadhost ") + CADHOST_VERSION +
                 "\nDer CAD-Host von Tiefmark: DXF-Zeichnungen, Befehlszeile, Module.";
    about.icon = MessageBoxIcon::Information;
    about.owner = frontEnd_.mainWindow();
    frontEnd_.messageBox(session_, about);
}

void MainWindow::updateTitle() {
    // Qt shows its mark for unsaved changes at "[*]" while setWindowModified() is true, and
    // nothing there otherwise.
    setWindowTitle(
        QStringLiteral("%1[*] - %2").arg(DrawingName(session_.drawingPath()), QString::fromLatin1(kCaption)));
    setWindowModified(isModified());
}

// ---- File commands ---------------------------------------------------------------

void MainWindow::registerFileCommands() {
    // The name serves as global and local name alike, so refresh() lists it once. The common group
    // lets the destructor remove all these commands in one call.
    auto add = [this](const char* name, std::function<void()> function) {
        session_.commands().add(kDesktopCommandGroup, name, name, CommandFlags::kModal, std::move(function));
    };
    add("NEW", [this] { newCommand(); });
    add("OPEN", [this] { openCommand(); });
    add("SAVE", [this] { saveCommand(false); });
    add("SAVEAS", [this] { saveCommand(true); });
    add("QUIT", [this] { quitCommand(); });
}

bool MainWindow::isModified() const { return session_.isDrawingModified(); }

// True means that the caller may drop the drawing: nothing was changed, the user declined to save,
// or saving succeeded. A cancelled question, a file prompt left without a name and a failed save
// all give false, and the drawing has to stay.
bool MainWindow::confirmDiscardChanges() {
    if (!isModified()) return true;
    MessageBoxOptions question;
    question.caption = kCaption;
    question.text = "Die Zeichnung \"" + DrawingName(session_.drawingPath()).toStdString() +
                    "\" wurde geändert.\nÄnderungen speichern?";
    question.icon = MessageBoxIcon::Question;
    question.buttons = MessageBoxButtons::YesNoCancel;
    question.owner = frontEnd_.mainWindow();
    switch (frontEnd_.messageBox(session_, question)) {
        case MessageBoxResult::No:
            return true;
        case MessageBoxResult::Yes: {
            std::filesystem::path path = session_.drawingPath();
            if (path.empty()) {
                std::string chosen;
                if (session_.getFileName(saveAsOptions(), chosen) != PromptStatus::Ok) return false;
                path = chosen;
            }
            return saveTo(path);
        }
        default:
            return false;
    }
}

FileDialogOptions MainWindow::saveAsOptions() const {
    // "Speichern unter" proposes the drawing's own name in its own folder.
    FileDialogOptions options = DrawingFileOptions(true);
    // The path is made absolute so that the dialog finds the folder even if the drawing was opened
    // by a relative path.
    options.initialFile = session_.drawingPath().empty() ? DrawingName({}).toStdString()
                                                         : std::filesystem::absolute(session_.drawingPath()).string();
    return options;
}

void MainWindow::newCommand() {
    if (!confirmDiscardChanges()) {
        session_.cancelCommand();
        return;
    }
    session_.newDrawing();
    drawingReplaced();
}

void MainWindow::openCommand() {
    if (!confirmDiscardChanges()) {
        session_.cancelCommand();
        return;
    }
    std::string path;
    // The answer may already be queued: recent and dropped files run "OPEN" with the quoted path
    // behind it.
    if (session_.getFileName(DrawingFileOptions(false), path) != PromptStatus::Ok) return;
    if (!openPath(path)) session_.failCommand();
}

bool MainWindow::openPath(const std::filesystem::path& path) {
    if (Result<void> opened = session_.openDrawing(path); !opened) {
        session_.print("\nZeichnung nicht geöffnet: " + opened.error().describe());
        return false;
    }
    // Comes first after a successful opening: the view has to move from the replaced drawing's
    // model space to the new one before the message box further down appears.
    drawingReplaced();
    rememberRecentFile(path);
    // What reading repaired goes to the history; a short notice says so,
    // only when there was something.
    session_.printRepairs();
    if (const RepairReport& repairs = session_.drawing().repairs(); !repairs.empty()) {
        MessageBoxOptions notice;
        notice.caption = kCaption;
        notice.text = RepairSummary(repairs, path.filename().string()) + "\n\nEinzelheiten stehen im Befehlsverlauf.";
        notice.icon = MessageBoxIcon::Information;
        notice.owner = frontEnd_.mainWindow();
        frontEnd_.messageBox(session_, notice);
    }
    return true;
}

void MainWindow::saveCommand(bool askForName) {
    std::filesystem::path path = session_.drawingPath();
    // SAVE on a drawing without a file asks for a name just as SAVEAS does.
    if (askForName || path.empty()) {
        std::string chosen;
        if (session_.getFileName(saveAsOptions(), chosen) != PromptStatus::Ok) return;
        path = chosen;
    }
    if (!saveTo(path)) session_.failCommand();
}

bool MainWindow::saveTo(const std::filesystem::path& path) {
    if (Result<void> saved = session_.saveDrawing(path); !saved) {
        session_.print("\nZeichnung nicht gespeichert: " + saved.error().describe());
        return false;
    }
    rememberRecentFile(path);
    // Needed here because a save that starts from closeEvent() is not followed by refresh(), which
    // otherwise updates the title.
    updateTitle();
    return true;
}

void MainWindow::quitCommand() {
    if (!confirmDiscardChanges()) {
        session_.cancelCommand();
        return;
    }
    // Only leaves a request. closeEvent() refuses while a command is active, so runCommandLine()
    // closes the window once QUIT has returned.
    session_.requestQuit();
}

void MainWindow::drawingReplaced() {
    view_->setBlock(&session_.drawing().modelSpace());
    updateTitle();
}

// ---- Recent files ------------------------------------------------------------------

std::vector<std::filesystem::path> MainWindow::recentFiles() const {
    std::vector<std::filesystem::path> files;
    const RegistryKey key = session_.registry().openKey(Hive::CurrentUser, kRecentFilesKey);
    // Without the key there is simply no list yet, which is not an error.
    if (!key) return files;
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const std::string path = key.readString("File" + std::to_string(i)).value_or("");
        // Empty slots are skipped, so the result has no gaps. The order stays newest first, as
        // rememberRecentFile() writes it.
        if (!path.empty()) files.emplace_back(path);
    }
    return files;
}

void MainWindow::rememberRecentFile(const std::filesystem::path& path) {
    std::error_code error;
    // An absolute path matches the older entry of the same file and still opens it after the
    // working directory has changed. If it cannot be formed, the path is kept as given.
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) absolute = path;
    std::vector<std::filesystem::path> files = recentFiles();
    // Removing before inserting moves a known file to the front instead of listing it twice: with
    // a, b, c in the list, opening c gives c, a, b.
    files.erase(std::remove(files.begin(), files.end(), absolute), files.end());
    files.insert(files.begin(), absolute);
    if (files.size() > static_cast<std::size_t>(kRecentFileCount)) files.resize(kRecentFileCount);
    if (RegistryKey key = session_.registry().createKey(Hive::CurrentUser, kRecentFilesKey)) {
        for (int i = 1; i <= kRecentFileCount; ++i) {
            const std::size_t index = static_cast<std::size_t>(i - 1);
            // All slots are written, so that old entries do not survive: with two files, File1 and
            // File2 get their paths and any later slots an empty string, which recentFiles()
            // passes over.
            key.writeString("File" + std::to_string(i), index < files.size() ? files[index].string() : std::string());
        }
    }
    rebuildRecentFilesMenu();
}

// ---- Keys and dropped files ------------------------------------------------------------

void MainWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Escape cancels the prompt that waits, or else clears the selection.
        if (session_.isCommandActive())
            cancelPrompt();
        else
            clearSelection();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == commandLine_->inputLine() && event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool windowKey = key->matches(QKeySequence::Undo) || key->matches(QKeySequence::SelectAll) ||
                               key->matches(QKeySequence::Delete) ||
                               (key->key() == Qt::Key_Y && key->modifiers() == Qt::ControlModifier);
        // Qt sends ShortcutOverride first to the widget with the focus, which can claim the key
        // for itself. Returning true keeps the event from the line edit, so the window's shortcut
        // fires. Once the line holds text, the event goes through and Ctrl+Z edits that text.
        if (windowKey && commandLine_->inputLine()->text().isEmpty()) return true;  // the window's shortcut
    }
    return QMainWindow::eventFilter(watched, event);
}

namespace {

// The one local DXF file of a drop, or nothing.
std::optional<std::filesystem::path> DroppedDrawing(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) return std::nullopt;
    const QUrl url = data->urls().front();
    if (!url.isLocalFile() || !url.toLocalFile().endsWith(QStringLiteral(".dxf"), Qt::CaseInsensitive)) {
        return std::nullopt;
    }
    return std::filesystem::path(url.toLocalFile().toStdString());
}

}  // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // A drag that is not accepted here is shown as refused, and no drop event follows for it.
    if (!session_.isCommandActive() && DroppedDrawing(event->mimeData())) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const std::optional<std::filesystem::path> drawing = DroppedDrawing(event->mimeData());
    // Tested again, because a command may have started since the drag entered the window.
    if (!drawing || session_.isCommandActive()) return;
    event->acceptProposedAction();
    // Opened once the drop has ended: the question before unsaved changes
    // must not run inside the drag and drop of another program.
    const std::string line = "OPEN " + QuoteScriptText(drawing->string());
    // With this as context, Qt drops the call if the window is destroyed first. runCommandLine()
    // checks once more whether a command is active.
    QTimer::singleShot(0, this, [this, line] { runCommandLine(line); });
}

// ---- Closing -------------------------------------------------------------------------

void MainWindow::closeEvent(QCloseEvent* event) {
    if (session_.isCommandActive()) {
        // The running command is cancelled first; the window closes after it.
        event->ignore();
        closeAfterCommand_ = true;
        // Only queues the cancel and wakes the prompt. The command ends after this handler has
        // returned; runCommandLine() then sees closeAfterCommand_ and calls close() again, which
        // gets as far as the question below.
        input_.cancel();
        return;
    }
    // quitConfirmed_ is tested first so that the question is skipped after QUIT. Closing by the
    // window frame or the menu asks here.
    if (!quitConfirmed_ && !confirmDiscardChanges()) {
        event->ignore();
        return;
    }
    event->accept();
}

}  // namespace cad
