// The main window driven as a user drives it: typed commands, the drawing
// view, the jig's drag, menus, file dialogs, message boxes and the question
// before unsaved changes are lost.

#include <QAbstractItemView>
#include <QCompleter>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QThread>
#include <QUrl>

#include <stdexcept>

#include "cadhost/base/script_words.h"
#include "cadhost/db/database.h"
#include "desktop_test_support.h"

namespace desktoptest {
namespace {

// A drawing of one red line from (0,0) to (100,50) and a green one below it.
std::filesystem::path WriteDrawing(const TempFolder& folder, const std::string& name) {
    // The lines lie at least 10 units apart, so a red pixel and a green pixel each point to one
    // line. The colour is set before std::move hands the line over, since the local pointer is
    // empty afterwards.
    auto db = cad::Database::createDefault();
    auto red = std::make_unique<cad::Line>(cad::Point3d(0, 0, 0), cad::Point3d(100, 50, 0));
    red->setColorIndex(1);
    db->modelSpace().append(std::move(red));
    auto green = std::make_unique<cad::Line>(cad::Point3d(0, -10, 0), cad::Point3d(100, -10, 0));
    green->setColorIndex(3);
    db->modelSpace().append(std::move(green));
    const std::filesystem::path path = folder.path() / name;
    // EXPECT and not ASSERT, because ASSERT returns without a value and so does not compile in a
    // function that returns the path.
    EXPECT_TRUE(db->saveDxf(path));
    return path;
}

enum class Hue { Red, Green };

// Pixels of a frame where the hue stands out (antialiased edges count too).
int CountPixels(const QImage& frame, Hue hue) {
    int count = 0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb p = frame.pixel(x, y);
            const int r = qRed(p), g = qGreen(p), b = qBlue(p);
            // The hue is judged by its lead over the other channels and not by brightness, so
            // blended edge pixels count and grey ones do not. For example (150,60,60) leads by 90
            // and counts as red, while (200,150,150) leads by 50 and does not. Green needs less of
            // a lead over blue, so (40,120,90) still counts.
            if (hue == Hue::Red ? (r > g + 60 && r > b + 60) : (g > r + 40 && g > b + 20)) ++count;
        }
    }
    return count;
}

bool HasColourNear(const QImage& frame, QPointF at, Hue colour, int radius = 3) {
    // Radius 3 gives a patch of 7 by 7 pixels, which allows for rounding and thin lines. Where the
    // patch reaches beyond the frame, QImage::copy fills it with zero pixels, and those count as
    // neither hue.
    QImage patch = frame.copy(QRect(at.toPoint() - QPoint(radius, radius), QSize(2 * radius + 1, 2 * radius + 1)));
    return CountPixels(patch, colour) > 0;
}

QPushButton* ButtonWithText(QDialog& dialog, const QString& text) {
    // findChildren searches the nested widgets too, which is needed because a message box keeps
    // its buttons in a button box. The text must match exactly, and a null result is left to the
    // caller.
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->text() == text) return button;
    }
    return nullptr;
}

// Answers a message box with the button of this text, after checking it.
std::function<void(QDialog&)> AnswerBox(const QString& button, std::string* text = nullptr) {
    // The button text is copied into the closure, but text stays a pointer, so the caller's string
    // must live until the box has been answered. A failed ASSERT leaves just this closure, before
    // the click.
    return [button, text](QDialog& dialog) {
        auto* box = qobject_cast<QMessageBox*>(&dialog);
        ASSERT_NE(box, nullptr) << "a message box was expected";
        if (text) *text = box->text().toStdString();
        QPushButton* chosen = ButtonWithText(dialog, button);
        ASSERT_NE(chosen, nullptr) << "no button " << button.toStdString();
        chosen->click();
    };
}

TEST_F(DesktopTest, TypedCommandRunsAndItsOutputShowsInTheHistory) {
    loadTestModule();
    EXPECT_TRUE(Contains(history(), "** Testmodul geladen")) << history();
    EXPECT_TRUE(window().commandLine().commandNames().contains("TESTHELLO"))
        << "completion knows the module's commands";

    // The steps are set up before the command is typed, because type("testhello") comes back with
    // the command already finished. The answer therefore has to be given from within, while the
    // prompt waits, and done() shows afterwards that this happened.
    SimulatedUser user(host->input());
    user.then([this] {
        EXPECT_EQ(window().commandLine().promptText(), "Name: ");
        EXPECT_EQ(window().commandLine().inputLine()->completer(), nullptr) << "answers are no command names";
        type("Welt und Mond");  // an answer at a prompt is one answer, blanks and all
    });
    type("testhello");
    EXPECT_TRUE(user.done());
    EXPECT_TRUE(Contains(history(), "Befehl: testhello\nName: Welt und Mond\nHallo Welt und Mond, CMDECHO=1"))
        << history();
    // With the command finished, the line asks for commands again and no longer for the name.
    EXPECT_EQ(window().commandLine().promptText(), "Befehl:");

    // Typed key by key, the list of matching names opens; Enter there runs
    // the command at once, the name as typed or as picked from the list.
    struct Typing {
        // The two cases differ in the echoed name: a fully typed "testhello" runs in the spelling
        // typed, while "testh" with the first entry chosen runs as "TESTHELLO" from the list.
        const char* keys;
        bool pickFirst;
        const char* runs;
    };
    for (const Typing& typing :
         {Typing{"testhello", false, "Befehl: testhello"}, Typing{"testh", true, "Befehl: TESTHELLO"}}) {
        SimulatedUser keyboard(host->input());
        keyboard.then([this] { type("Tastatur"); });
        QLineEdit* line = window().commandLine().inputLine();
        for (const char* c = typing.keys; *c != '\0'; ++c) {
            // Single key presses are needed because a completer reacts to edits by the user and
            // not to setText(). The line edit inserts the event's text, so the key code can stay
            // unknown.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(*c)));
            QApplication::sendEvent(line, &press);
        }
        QAbstractItemView* list = line->completer()->popup();
        ASSERT_TRUE(list->isVisible()) << "the names that match are offered";
        if (typing.pickFirst) {
            list->setCurrentIndex(list->model()->index(0, 0));
        }
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // Enter goes to the list and not to the line, since an open completion popup is what
        // receives the keys.
        QApplication::sendEvent(list, &enter);
        EXPECT_TRUE(keyboard.done()) << typing.keys;
        // The history keeps growing, so the answer "Tastatur" is what tells these runs from the
        // earlier one answered with "Welt und Mond".
        EXPECT_TRUE(Contains(history(), std::string(typing.runs) + "\nName: Tastatur")) << history();
        EXPECT_FALSE(list->isVisible());
    }

    // Up and Down page through the lines entered before, back to the draft.
    {
        QLineEdit* line = window().commandLine().inputLine();
        // An unfinished entry has to survive the paging: two steps up pass the last answer and the
        // command before it, two steps down lead back to "ent", and one more changes nothing.
        line->setText("ent");
        auto press = [line](Qt::Key key) {
            QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(line, &event);
            return line->text().toStdString();
        };
        EXPECT_EQ(press(Qt::Key_Up), "Tastatur");   // answers count as entered lines
        EXPECT_EQ(press(Qt::Key_Up), "TESTHELLO");  // the name as picked from the list
        EXPECT_EQ(press(Qt::Key_Down), "Tastatur");
        EXPECT_EQ(press(Qt::Key_Down), "ent");
        EXPECT_EQ(press(Qt::Key_Down), "ent");
        // The draft is removed so that the commands typed next start on an empty line.
        line->clear();
    }

    type("GIBTSNICHT");
    EXPECT_TRUE(Contains(history(), "Unbekannter Befehl \"GIBTSNICHT\"")) << history();
    // Answers typed on the command name's line are taken in order.
    type("TESTHELLO Erde");
    EXPECT_TRUE(Contains(history(), "Hallo Erde")) << history();
    // Enter on an empty line repeats the last command.
    SimulatedUser again(host->input());
    // The name is asked for anew: had the repeat included "Erde" from the line before, "Hallo
    // Mars" would not appear.
    again.then([this] { type("Mars"); });
    type("");
    EXPECT_TRUE(Contains(history(), "Hallo Mars")) << history();
}

TEST_F(DesktopTest, OpenedDrawingIsShownAndTheViewZoomsAndPans) {
    const auto path = WriteDrawing(folder, "plan.dxf");
    // The path is quoted so that a blank in the temporary folder's name cannot split it into two
    // answers.
    window().runCommandLine("OPEN " + cad::QuoteScriptText(path.string()));
    EXPECT_EQ(session().drawingPath(), path) << history();
    EXPECT_TRUE(window().windowTitle().startsWith("plan.dxf")) << window().windowTitle().toStdString();
    EXPECT_FALSE(window().isModified());

    QImage frame = view().grabFrame();
    // The pixel positions belong to the same camera as the frame just taken; nothing may move the
    // view in between. The halfway point between them is the picture of (50,25), the middle of the
    // red line.
    const QPointF start = view().toPixel({0, 0, 0}), end = view().toPixel({100, 50, 0});
    EXPECT_TRUE(HasColourNear(frame, (start + end) / 2, Hue::Red)) << "the red line shows";
    EXPECT_GT(CountPixels(frame, Hue::Green), 50) << "the green line shows";
    EXPECT_TRUE(QRectF(view().rect()).contains(start) && QRectF(view().rect()).contains(end))
        << "opening zooms to the drawing's extents";

    // The wheel zooms around the cursor: the point under it stays there.
    const QPointF cursor(200, 150);
    const cad::Point3d before = view().toWorld(cursor);
    // An angle delta of 240 is two notches of an ordinary wheel, 120 each. The world point under
    // the cursor was taken beforehand, as the zoom changes the mapping.
    QWheelEvent wheel(cursor, view().mapToGlobal(cursor), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view(), &wheel);
    const cad::Point3d after = view().toWorld(cursor);
    EXPECT_NEAR(after.x, before.x, 1e-9);
    EXPECT_NEAR(after.y, before.y, 1e-9);
    EXPECT_GT(view().pixelsPerUnit(), 0);

    // The middle button drags the picture along.
    const QPointF pinned = view().toPixel({100, 50, 0});
    SendMouse(view(), QEvent::MouseButtonPress, QPoint(300, 300), Qt::MiddleButton);
    SendMouse(view(), QEvent::MouseMove, QPoint(340, 280));
    SendMouse(view(), QEvent::MouseButtonRelease, QPoint(340, 280), Qt::MiddleButton);
    const QPointF moved = view().toPixel({100, 50, 0});
    // The mouse went from (300,300) to (340,280), so a fixed world point has to shift by exactly
    // 40 pixels to the right and 20 up; pixel rows count downwards.
    EXPECT_NEAR(moved.x() - pinned.x(), 40, 1e-6);
    EXPECT_NEAR(moved.y() - pinned.y(), -20, 1e-6);

    // While the camera moves, the kept picture is shown moved; the drawing is
    // rendered anew once the camera rests.
    view().grabFrame();
    // The frame just grabbed brings the kept picture up to date, so that a later rise of this
    // counter can be put down to the pan.
    const int renders = view().drawingRenderCount();
    view().panBy(QPointF(15, 0));
    QImage shown(view().size(), QImage::Format_ARGB32_Premultiplied);
    // QWidget::render paints at once, before the event loop has had a chance to run anything that
    // waits for the camera to rest.
    view().render(&shown);
    EXPECT_EQ(view().drawingRenderCount(), renders) << "a moving camera does not wait for a full frame";
    EXPECT_TRUE(HasColourNear(shown, (view().toPixel({0, 0, 0}) + view().toPixel({100, 50, 0})) / 2, Hue::Red))
        << "the kept picture moved with the camera";
    QElapsedTimer waited;
    waited.start();
    // Processing events lets the view notice that the camera rests, and repaint() gives it the
    // occasion to draw anew. The ten seconds turn a view that never settles into a failed check
    // instead of a hanging test, and the short sleep keeps the loop from spinning.
    while (!view().isSettled() && waited.elapsed() < 10000) {
        QApplication::processEvents();
        QThread::msleep(5);
        view().repaint();
    }
    EXPECT_TRUE(view().isSettled());
    // Exactly one new rendering, although the loop may have repainted many times.
    EXPECT_EQ(view().drawingRenderCount(), renders + 1);

    // The cursor's drawing coordinates stand in the status bar.
    MoveMouse(view(), QPoint(123, 234));
    const cad::Point3d under = view().toWorld(QPointF(123, 234));
    EXPECT_EQ(window().coordinates().text(), QString::asprintf("%.4f, %.4f, %.4f", under.x, under.y, 0.0));

    // A double middle click zooms back to the extents.
    SendMouse(view(), QEvent::MouseButtonDblClick, QPoint(10, 10), Qt::MiddleButton);
    // The wheel and both pans have moved the camera since the drawing was opened, so the far end
    // of the red line shows whether the fit was made again.
    EXPECT_TRUE(QRectF(view().rect()).contains(view().toPixel({100, 50, 0})));

    // A broken drawing is refused with its file and line; the shown one stays.
    const auto broken = folder.write("kaputt.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nkeine Zahl\n");
    window().runCommandLine("OPEN " + cad::QuoteScriptText(broken.string()));
    EXPECT_TRUE(Contains(history(), "Zeichnung nicht geöffnet: ")) << history();
    EXPECT_TRUE(Contains(history(), "kaputt.dxf")) << history();
    // A failed opening leaves both the session's path and the top of the recent files as they
    // were.
    EXPECT_EQ(session().drawingPath(), path);
    EXPECT_EQ(window().recentFiles().front(), std::filesystem::absolute(path));

    // A drawing dropped on the window opens; other files are not taken.
    const auto other = WriteDrawing(folder, "zweiter.dxf");
    // The text file is turned away when the drag enters, so no drop is sent for it; its name is
    // enough for that, since notiz.txt is never written.
    for (const auto& [file, taken] : {std::pair{folder.path() / "notiz.txt", false}, std::pair{other, true}}) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window(), &enter);
        EXPECT_EQ(enter.isAccepted(), taken) << file;
        if (!taken) continue;
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window(), &drop);
        // Work that the drop has posted to the event loop gets its turn here, before the session's
        // path is checked.
        QApplication::processEvents();
    }
    EXPECT_EQ(session().drawingPath(), other) << history();

    // The recent files, newest first, open again from the File menu.
    QMenu* recent = nullptr;
    // The recent files are recognised by being a submenu of the File menu; with several submenus
    // the last one would be taken.
    for (QAction* action : window().fileMenu()->actions()) {
        if (action->menu() != nullptr) recent = action->menu();
    }
    ASSERT_NE(recent, nullptr);
    // Two entries, for plan.dxf and zweiter.dxf: the broken drawing was refused and did not get
    // into the list.
    ASSERT_EQ(recent->actions().size(), 2);
    EXPECT_TRUE(recent->actions()[0]->text().endsWith("zweiter.dxf"));
    // The newest entry stands at index 0, so index 1 is plan.dxf, which was opened first.
    recent->actions()[1]->trigger();
    EXPECT_EQ(session().drawingPath(), std::filesystem::absolute(path)) << history();

    // A drawing the session opens on its own (a module, a test) is what
    // "Zoom Grenzen" fits, even before the view painted it.
    auto small = cad::Database::createDefault();
    // This line lies far away from the earlier drawing, whose extents end at (100,50). A fit to
    // those old extents would leave (505,502.5) outside the view.
    small->modelSpace().append(std::make_unique<cad::Line>(cad::Point3d(500, 500, 0), cad::Point3d(510, 505, 0)));
    const auto third = folder.path() / "dritter.dxf";
    ASSERT_TRUE(small->saveDxf(third));
    ASSERT_TRUE(session().openDrawing(third));
    view().zoomExtents();
    EXPECT_TRUE(QRectF(view().rect()).contains(view().toPixel({505, 502.5, 0})));
    // If 100 units were fitted instead of 10, this scale would take a view more than 1000 pixels
    // wide.
    EXPECT_GT(view().pixelsPerUnit(), 10.0) << "fitted to the 10 units of the new drawing";
}

TEST_F(DesktopTest, JigFollowsTheMouseAndAClickPlacesTheBlock) {
    loadTestModule();
    // These are filled during the drag and checked after the command has ended, because the
    // dragged block and its picture exist only while the prompt is open.
    QImage during;
    cad::Point3d picked;
    const int rendersBefore = view().drawingRenderCount();
    int rendersWhileDragging = 0;
    SimulatedUser user(host->input());
    user.then([&] {
        EXPECT_EQ(window().commandLine().promptText(), "Einfügepunkt: ");
        MoveMouse(view(), QPoint(300, 250));
        const auto* reference = dynamic_cast<const cad::BlockReference*>(view().transient());
        ASSERT_NE(reference, nullptr) << "the jig's block reference is drawn";
        const cad::Point3d there = view().toWorld(QPointF(300, 250));
        // During the drag the reference follows the exact cursor position, hence the tight
        // tolerance; rounding comes in with the click.
        EXPECT_NEAR(reference->position().x, there.x, 1e-9);
        EXPECT_NEAR(reference->position().y, there.y, 1e-9);
        MoveMouse(view(), QPoint(200, 300));
        // The frame is taken after the second move and before the click, so it shows the dragged
        // block at its last place and not yet the placed lines.
        during = view().grabFrame();
        rendersWhileDragging = view().drawingRenderCount();
        picked = view().toWorld(QPointF(200, 300));
        Click(view(), QPoint(200, 300));
    });
    type("TESTPLACE");
    ASSERT_TRUE(user.done());

    // The block's lines (green by their layer) stand at the cursor, 10 units long.
    const QPointF base = view().toPixel(picked);
    // The tip is 5 units from the base, halfway along the 10 units. Both positions are worked out
    // after the command, which fits the earlier frame as long as the camera has not moved since.
    const QPointF tip = view().toPixel({picked.x + 5, picked.y, 0});
    EXPECT_TRUE(HasColourNear(during, tip, Hue::Green)) << "the dragged block is drawn where the cursor is";
    EXPECT_LE(rendersWhileDragging - rendersBefore, 2) << "moving the block does not render the drawing again";
    EXPECT_FALSE(HasColourNear(during, base + QPointF(0, 40), Hue::Green)) << "nothing is drawn below the block";

    EXPECT_TRUE(Contains(history(), "Platziert bei")) << history();
    const auto entities = session().drawing().modelSpace().entities();
    ASSERT_EQ(entities.size(), 2u) << "the exploded block's lines, no reference";
    auto* first = dynamic_cast<cad::Line*>(entities[0]);
    ASSERT_NE(first, nullptr);
    // The pick is rounded to a tenth of a pixel.
    const double tenthOfAPixel = 0.1 / view().pixelsPerUnit();
    // picked is the exact cursor position, while the line starts at the rounded one. At 10 pixels
    // per unit the two may differ by 0.01 units.
    EXPECT_NEAR(first->startPoint().x, picked.x, tenthOfAPixel);
    EXPECT_NEAR(first->startPoint().y, picked.y, tenthOfAPixel);
    EXPECT_EQ(view().transient(), nullptr);
    // The same spot is looked at again with the dragged reference gone, so the green found here
    // comes from the lines in the drawing.
    EXPECT_TRUE(HasColourNear(view().grabFrame(), tip, Hue::Green)) << "the placed lines are drawn";
    EXPECT_TRUE(window().isModified());
    EXPECT_TRUE(window().isWindowModified());
}

TEST_F(DesktopTest, EscapeOrTypedCoordinatesEndTheDrag) {
    loadTestModule();
    struct Case {
        const char* name;
        // The cases get the fixture as a parameter, so that one table can hold them without
        // captures; each acts in the middle of the drag.
        std::function<void(DesktopTest&)> act;
        std::size_t entities;
        const char* shown;
    };
    const Case cases[] = {
        {"Escape in the command line",
         [](DesktopTest& t) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(t.window().commandLine().inputLine(), &escape);
         },
         0, "*Abbruch*\nPlatzierung abgebrochen"},
        {"Escape in the view",
         [](DesktopTest& t) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&t.view(), &escape);
         },
         0, "Platzierung abgebrochen"},
        {"Escape elsewhere in the window",
         [](DesktopTest& t) {
             // The key is sent to a widget that has no use for it, to show that Escape ends the
             // drag wherever in the window it is pressed.
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(t.window().statusBar(), &escape);
         },
         0, "Platzierung abgebrochen"},
        {"typed coordinates", [](DesktopTest& t) { t.type("7,8"); }, 2, "Platziert bei 7,8,0"},
        {"keys typed in the view go to the command line",
         [](DesktopTest& t) {
             // The characters pile up in the command line as "3,4", and the Enter sent to the view
             // submits them; the missing z becomes 0.
             for (auto [key, text] : {std::pair{Qt::Key_3, "3"}, {Qt::Key_Comma, ","}, {Qt::Key_4, "4"}}) {
                 QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString::fromLatin1(text));
                 QApplication::sendEvent(&t.view(), &press);
             }
             QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
             QApplication::sendEvent(&t.view(), &enter);
         },
         2, "Platziert bei 3,4,0"},
        {"the right button is Enter: a point is still wanted, then Escape",
         [](DesktopTest& t) {
             SendMouse(t.view(), QEvent::MouseButtonPress, QPoint(50, 50), Qt::RightButton);
             // The right button gives an empty answer, which the prompt refuses before asking
             // again. The zero timer fires once control is back in the event loop, so the cancel
             // meets the second prompt.
             QTimer::singleShot(0, [&t] { t.host->input().cancel(); });
         },
         0, "Punkt erforderlich.\nEinfügepunkt: *Abbruch*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new drawing for each case, so that the entity count starts from zero: 2 stands for a
        // placed block, 0 for a cancelled one.
        session().newDrawing();
        SimulatedUser user(host->input());
        user.then([&] {
            // The move makes the drag follow the mouse first, so that each case ends a drag
            // already under way.
            MoveMouse(view(), QPoint(100, 100));
            c.act(*this);
        });
        type("TESTPLACE");
        EXPECT_TRUE(user.done());
        EXPECT_EQ(session().drawing().modelSpace().entities().size(), c.entities);
        EXPECT_TRUE(Contains(history(), c.shown)) << history();
        EXPECT_EQ(view().transient(), nullptr);
    }
}

// A jig whose sample fails: the failure must not pass through Qt's event
// dispatch; the drag ends as cancelled, with the message.
class FailingJig : public cad::Jig {
public:
    cad::DragStatus sample() override {
        cad::Point3d point;
        const cad::DragStatus status = acquirePoint(point);
        // It throws only once a point has come in. Any other status, such as a cancel, is passed
        // on, so the drag can still end in the ordinary way.
        if (status == cad::DragStatus::Normal) throw std::runtime_error("Stichprobe misslungen");
        return status;
    }
    bool update() override { return true; }
    // Without an entity there is nothing to draw, which leaves the failing sample as the one thing
    // under test.
    const cad::Entity* entity() const override { return nullptr; }
};

TEST_F(DesktopTest, JigThatFailsWhileFollowingTheMouseEndsTheDrag) {
    std::optional<cad::DragStatus> result;
    // The command stores into a local of this test by reference, so it may run only while this
    // test is running. An optional is used so that a command that never ran differs from a
    // cancelled drag.
    session().commands().add("TEST", "FAILDRAG", "FAILDRAG", 0, [&] {
        FailingJig jig;
        jig.setPrompt("\nPunkt: ");
        result = jig.drag();
    });
    SimulatedUser user(host->input());
    user.then([this] {
        // Two moves are needed: if the drag went on after the first failure, the second move would
        // report it again.
        MoveMouse(view(), QPoint(100, 100));
        MoveMouse(view(), QPoint(120, 100));
    });
    window().runCommandLine("FAILDRAG");
    EXPECT_EQ(result, cad::DragStatus::Cancel);
    EXPECT_TRUE(Contains(history(), "Fehler beim Ziehen: Stichprobe misslungen")) << history();
    // The first and last places of the text are the same when it occurs once; the check before has
    // made sure that it occurs at all.
    EXPECT_EQ(history().find("Stichprobe misslungen"), history().rfind("Stichprobe misslungen"))
        << "reported once, not for every move";
}

TEST_F(DesktopTest, PartialMenuRunsItsCommand) {
    loadTestModule();
    const auto menuFile = folder.write("test.cuix",
                                       "cadhost-menu 1\ngroup TEST_MENU\nmenu \"Test\"\n  item \"Hallo sagen\" "
                                       "\"^C^CTESTHELLO\"\n  separator\n  menu \"Mehr\"\n    item \"Platzieren\" "
                                       "\"TESTPLACE\"\n  end\nend\n");
    // The item's macro begins with ^C^C, yet the history is expected to show the plain line
    // "Befehl: TESTHELLO", as if the name had been typed.
    window().runCommandLine("CUILOAD " + cad::QuoteScriptText(menuFile.string()));
    ASSERT_EQ(window().partialMenus().size(), 1u) << history();
    QMenu* menu = window().partialMenus().front();
    EXPECT_EQ(menu->title(), "Test");
    // The group's name becomes the object name, while the title is the menu's own text.
    EXPECT_EQ(menu->objectName(), "TEST_MENU");
    QAction* hello = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->text() == "Hallo sagen") hello = action;
    }
    ASSERT_NE(hello, nullptr);

    SimulatedUser user(host->input());
    user.then([&] {
        EXPECT_FALSE(hello->isEnabled()) << "menus wait while a command runs";
        type("Menü");
    });
    // As with a typed command, trigger() returns after the command has finished, so the answer has
    // to be prepared beforehand.
    hello->trigger();
    EXPECT_TRUE(user.done());
    EXPECT_TRUE(Contains(history(), "Befehl: TESTHELLO\nName: Menü\nHallo Menü")) << history();
    EXPECT_TRUE(hello->isEnabled());
}

TEST_F(DesktopTest, OpeningADrawingThatNeededRepairsSaysSo) {
    // Two layers of one name: the history lists the repair, a notice says
    // that there was one; a drawing without repairs opens without a word.
    const auto path = folder.write("geflickt.dxf",
                                   "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n5\n10\n2\n0\n0\n"
                                   "LAYER\n5\n11\n2\nFluss\n0\nLAYER\n5\n12\n2\nFluss\n0\nENDTAB\n0\nENDSEC\n0\nEOF\n");
    std::string notice;
    // The answer is queued before the command, because the notice appears while OPEN is running.
    // An empty queue afterwards proves that the box came up.
    dialogAnswers.push_back(AnswerBox("OK", &notice));
    window().runCommandLine("OPEN " + cad::QuoteScriptText(path.string()));
    EXPECT_TRUE(dialogAnswers.empty()) << "the notice was shown";
    EXPECT_EQ(notice,
              "geflickt.dxf: beim Lesen repariert: 1 Stelle (1 umbenannt)\n\nEinzelheiten stehen im Befehlsverlauf.");
    // The 12 in the report is the handle of the second "Fluss", the value after its group code 5.
    // The first layer of that name keeps it, and the later one gets "$1" added.
    EXPECT_TRUE(Contains(history(),
                         "geflickt.dxf: beim Lesen repariert: 1 Stelle (1 umbenannt)\n"
                         "  12 LAYER: Name \"Fluss\" doppelt, umbenannt in \"Fluss$1\""))
        << history();
    // A repair made while reading does not count as a change, so closing would not ask about it.
    EXPECT_FALSE(window().isModified());

    window().runCommandLine("OPEN " + cad::QuoteScriptText(WriteDrawing(folder, "plan.dxf").string()));
    EXPECT_EQ(session().drawingPath().filename(), "plan.dxf") << "no notice stood in the way";
}

TEST_F(DesktopTest, UnsavedChangesAreAskedForBeforeTheyAreLost) {
    loadTestModule();
    EXPECT_FALSE(window().isModified()) << "loading a module changes no drawing";
    // The point on the command's line answers the prompt directly, so no drag and no simulated
    // user are needed.
    window().runCommandLine("TESTPLACE 1,1");
    // ASSERT, because all that follows relies on the question being asked; without a change the
    // queued answers would meet no box.
    ASSERT_TRUE(window().isModified());

    // Cancel keeps the window and the drawing.
    std::string question;
    dialogAnswers.push_back(AnswerBox("Abbrechen", &question));
    window().close();
    EXPECT_TRUE(window().isVisible());
    EXPECT_TRUE(Contains(question, "wurde geändert.\nÄnderungen speichern?")) << question;
    EXPECT_EQ(session().drawing().modelSpace().entities().size(), 2u);

    // NEW asks too; "Ja" saves through the file dialog first.
    const auto saved = folder.path() / "gesichert.dxf";
    // The answers are used in this order: "Ja" for the question, then the file dialog, which comes
    // because the drawing has no file yet.
    dialogAnswers.push_back(AnswerBox("Ja"));
    dialogAnswers.push_back([&](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        ASSERT_NE(files, nullptr);
        EXPECT_EQ(files->windowTitle(), "Zeichnung speichern unter:");
        EXPECT_EQ(files->acceptMode(), QFileDialog::AcceptSave);
        // The name is given without an extension, so the file checked below exists only if ".dxf"
        // was added.
        files->selectFile(QString::fromStdString((folder.path() / "gesichert").string()));
        // accept() is protected in QFileDialog but public in QDialog. Being virtual, it still runs
        // the file dialog's own version through the cast.
        static_cast<QDialog*>(files)->accept();
    });
    window().runCommandLine("NEW");
    EXPECT_TRUE(std::filesystem::exists(saved)) << "the default extension is added; " << history();
    // NEW went on once the file was written: the two placed lines are gone from the session but
    // kept in the saved file.
    EXPECT_TRUE(session().drawing().modelSpace().entities().empty());
    EXPECT_FALSE(window().isModified());

    // When saving fails, nothing is lost: the message names the file, the window stays.
    const auto gone = folder.path() / "weg";
    std::filesystem::create_directories(gone);
    // Saving here first gives the drawing a path. Once the folder has been removed, the later save
    // fails without asking for a name, and so a single answer is queued.
    window().runCommandLine("SAVEAS " + cad::QuoteScriptText((gone / "plan.dxf").string()));
    window().runCommandLine("TESTPLACE 3,3");
    std::filesystem::remove_all(gone);
    dialogAnswers.push_back(AnswerBox("Ja"));
    window().close();
    EXPECT_TRUE(window().isVisible());
    // The failed save must not clear the mark, or the next attempt to close would drop the changes
    // without a question.
    EXPECT_TRUE(window().isModified());
    EXPECT_TRUE(Contains(history(), "Zeichnung nicht gespeichert: ")) << history();
    EXPECT_TRUE(Contains(history(), (gone / "plan.dxf").string())) << history();

    // A saved drawing closes without a question; a changed one asks and "Nein" lets it go.
    window().runCommandLine("TESTPLACE 2,2");
    dialogAnswers.push_back(AnswerBox("Nein"));
    window().close();
    EXPECT_FALSE(window().isVisible());
}

TEST_F(DesktopTest, UnsavedChangesFollowTheDrawingNotTheCommandsRun) {
    loadTestModule();
    const auto expectModified = [this](bool modified, const char* after) {
        EXPECT_EQ(window().isModified(), modified) << after << "\n" << history();
        EXPECT_EQ(window().isWindowModified(), modified) << after;
        // Three places have to agree: the window's own answer, Qt's mark on the window and the
        // DBMOD variable. The expected value is exactly the objects flag, even after the change of
        // LTSCALE.
        EXPECT_EQ(session().variables().getShort("DBMOD"), modified ? cad::kDbmodObjects : 0) << after;
    };

    // Commands that change nothing of the drawing: cancelled at the first
    // prompt, finished without touching it, a session variable, nothing to do.
    SimulatedUser user(host->input());
    user.then([this] {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(window().commandLine().inputLine(), &escape);
    });
    type("TESTHELLO");
    EXPECT_TRUE(user.done());
    expectModified(false, "a command cancelled at its prompt");
    window().runCommandLine("TESTHELLO Welt");
    window().runCommandLine("SETVAR CMDECHO 1");
    // The drawing is still empty at this point, so there is no entity to colour and the command
    // reports that.
    window().runCommandLine("TESTCOLOUR 3");
    EXPECT_TRUE(Contains(history(), "Keine Farbe gesetzt")) << history();
    expectModified(false, "commands that leave the drawing alone");

    // The module's drawing command changes it; saving makes it unchanged.
    window().runCommandLine("TESTPLACE 1,1");
    expectModified(true, "TESTPLACE");
    const auto path = folder.path() / "plan.dxf";
    window().runCommandLine("SAVEAS " + cad::QuoteScriptText(path.string()));
    ASSERT_TRUE(std::filesystem::exists(path)) << history();
    expectModified(false, "SAVEAS");

    // An entity property set by a module counts, and SAVE takes it back.
    window().runCommandLine("TESTCOLOUR 5");
    // The entity coloured here comes from the TESTPLACE above, which is why placing has to come
    // before it.
    EXPECT_EQ(session().drawing().modelSpace().entities().back()->colorIndex(), 5);
    expectModified(true, "TESTCOLOUR");
    // SAVE needs no name and no dialog, because SAVEAS has given the drawing its path.
    window().runCommandLine("SAVE");
    expectModified(false, "SAVE");

    // A variable of the drawing counts too; the question comes before the window closes.
    window().runCommandLine("SETVAR LTSCALE 2");
    expectModified(true, "SETVAR LTSCALE");
    dialogAnswers.push_back(AnswerBox("Nein"));
    window().close();
    EXPECT_FALSE(window().isVisible());
}

TEST_F(DesktopTest, FileDialogAndMessageBoxesShowWhatTheCommandAsks) {
    cad::FileDialogOptions options;
    options.title = "Profildatei zum Öffnen auswählen:";
    options.filter = "Wasserbau Profildatei (*.txt,*.dat)|*.txt;*.dat|";
    options.defaultExtension = "*.txt";
    // The file is really written, since the dialog is meant to pick an existing one for opening.
    const auto profile = folder.write("profil.dat", "x");
    std::optional<std::string> chosen;
    dialogAnswers.push_back([&](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        ASSERT_NE(files, nullptr);
        EXPECT_EQ(files->windowTitle(), QString::fromStdString(options.title));
        EXPECT_EQ(files->parentWidget(), &window());
        EXPECT_EQ(files->selectedNameFilter(), "Wasserbau Profildatei (*.txt,*.dat)") << "shown as given";
        // The patterns are added after the name as QtNameFilters builds it, although the name
        // already has them in its own brackets; Qt matches files by the last pair.
        EXPECT_EQ(files->nameFilters(), QStringList{"Wasserbau Profildatei (*.txt,*.dat) (*.txt *.dat)"});
        EXPECT_EQ(files->defaultSuffix(), "txt");
        // The German button text depends on Qt's translation file, so it is checked only where
        // that file is installed.
        if (QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_de.qm")) {
            EXPECT_EQ(files->labelText(QFileDialog::Accept).toStdString(), "&Öffnen")
                << "Qt's own texts are German too";
        }
        files->setDirectory(QString::fromStdString(folder.path().string()));
        files->selectFile(QString::fromStdString(profile.string()));
        static_cast<QDialog*>(files)->accept();
    });
    // A dialog only comes when nothing was typed ahead: run it inside a command.
    session().commands().add("TEST", "WAEHLEN", "WAEHLEN", 0, [&] {
        std::string path;
        // The path is stored only on Ok, so a cancelled dialog leaves chosen empty and cannot pass
        // for an answer.
        if (session().getFileName(options, path) == cad::PromptStatus::Ok) chosen = path;
    });
    window().runCommandLine("WAEHLEN");
    EXPECT_EQ(chosen, profile.string());

    // A typed-ahead answer is taken without a dialog.
    chosen.reset();
    window().runCommandLine("WAEHLEN " + cad::QuoteScriptText((folder.path() / "anderes").string()));
    // The default extension is added to a typed name too, making "anderes" into "anderes.txt". No
    // such file is written here, so the name is taken without the file having to exist.
    EXPECT_EQ(chosen, (folder.path() / "anderes.txt").string());

    struct BoxCase {
        cad::MessageBoxIcon icon;
        cad::MessageBoxButtons buttons;
        bool owned;
        QMessageBox::Icon shown;
        QString press;
        cad::MessageBoxResult result;
    };
    // Each row pairs the requested icon and buttons with what Qt must show, and the German button
    // to press with the result the command gets. The first row has no owner and so expects a box
    // without a parent.
    const BoxCase boxes[] = {
        {cad::MessageBoxIcon::Stop, cad::MessageBoxButtons::Ok, false, QMessageBox::Critical, "OK",
         cad::MessageBoxResult::Ok},
        {cad::MessageBoxIcon::Exclamation, cad::MessageBoxButtons::OkCancel, true, QMessageBox::Warning, "Abbrechen",
         cad::MessageBoxResult::Cancel},
        {cad::MessageBoxIcon::Question, cad::MessageBoxButtons::YesNo, true, QMessageBox::Question, "Nein",
         cad::MessageBoxResult::No},
    };
    for (const BoxCase& c : boxes) {
        cad::MessageBoxOptions box;
        box.caption = "CHVT Tiefmark 5.0";
        box.text = "Fehler beim Öffnen des Registrierungsschlüssels.";
        box.icon = c.icon;
        box.buttons = c.buttons;
        box.owner = c.owned ? host->frontEnd().mainWindow() : nullptr;
        // Capturing the row by reference works because messageBox() returns only after the box was
        // answered, still within the same pass of the loop.
        dialogAnswers.push_back([&](QDialog& dialog) {
            auto* shown = qobject_cast<QMessageBox*>(&dialog);
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->windowTitle(), "CHVT Tiefmark 5.0");
            EXPECT_EQ(shown->text(), "Fehler beim Öffnen des Registrierungsschlüssels.");
            EXPECT_EQ(shown->icon(), c.shown);
            EXPECT_EQ(shown->parentWidget(), c.owned ? static_cast<QWidget*>(&window()) : nullptr);
            ButtonWithText(dialog, c.press)->click();
        });
        EXPECT_EQ(host->frontEnd().messageBox(session(), box), c.result);
    }
}

}  // namespace
}  // namespace desktoptest
