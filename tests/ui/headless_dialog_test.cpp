/*
 * Runs dialogs without a window: a HeadlessBackend takes action lines from a queue, drives the
 * dialog with them and prints into a string. The tests compare the recorded handler calls, the
 * printed text and the modal result. The fixture owns queue and string, and the backend's
 * callbacks reach both through the fixture's `this` pointer. A backend must be current before
 * doModal() is called, which then blocks until an action ends the dialog or the queue runs out.
 * Lines still queued afterwards show where reading stopped.
 */
#include "test_dialog.h"

#include "cadhost/ui/headless_backend.h"

#include <gtest/gtest.h>

#include <deque>

namespace cad::testing {
namespace {

// GoogleTest builds a new fixture object for each test, so `script` and `output` start empty and
// no test sees the lines of another.
class HeadlessDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestResources();
        // With an empty refusal function a bad line is reported and skipped.
        useBackend({});
    }

    // The backend on `script` and `output`; with a refusal function, as a
    // script that stops at its first failing step uses it.
    void useBackend(RefusalFunction refused) {
        // The third argument, which would name the position in the source, stays empty; messages
        // then carry the backend's own count, as in "Aktionszeile 4".
        SetCurrentDialogBackend(std::make_shared<HeadlessBackend>(
            [this]() -> std::optional<std::string> {
                // An empty optional means end of input, which ends the dialog with IDCANCEL.
                if (script.empty()) return std::nullopt;
                std::string line = script.front();
                script.pop_front();
                return line;
            },
            [this](std::string_view text) { output += text; }, std::function<std::string()>{}, std::move(refused)));
    }

    // Replaces the whole queue, so lines left over from an earlier run in the same test are not
    // read by the next dialog.
    int run(RecordingDialog& dialog, std::deque<std::string> lines) {
        script = std::move(lines);
        // The dialog is already constructed here; its template is found only if kTestModule is
        // current when doModal() looks for it. The guard restores the previous module after the
        // result has been computed.
        ResourceModuleGuard resources(kTestModule);
        return dialog.doModal();
    }

    // The front is the next line. A line leaves the queue when it is handed to the backend, so
    // what remains was never read.
    std::deque<std::string> script;
    // Printed text is appended, so a test with several runs has to clear it between them.
    std::string output;
};

TEST_F(HeadlessDialogTest, ActionsReachTheHandlersAndOkEndsTheDialog) {
    RecordingDialog dialog;
    // Thirteen lines give thirteen events, but not one each: `keys` edits once per character
    // ("Titelä", "Titeläb"), `type` once for its whole text, and the second `check 15 off` changes
    // nothing and records nothing. Gamma is selected from the start, so adding entry 0 reports
    // "Alpha,Gamma". A semicolon inside quotes belongs to the text; outside them it starts a
    // comment.
    const int result =
        run(dialog, {"select 10 \"1:50\"   ; by text", "select 10 #0", "select 11 #0", "deselect 11 \"Gamma\"",
                     "select 12 #2", "select 13 \"25.000\"", "type 13 \"12,5\"", "keys 14 \"äb\"",
                     "type 14 \"x;y\" ; a comment", "check 15 off", "check 15 off", "click 15", "click 1", "dump"});
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.events,
              (std::vector<std::string>{"10 selection 1:50", "10 selection 1:100", "11 selection Alpha,Gamma",
                                        "11 selection Alpha", "12 selection 0.00", "13 selection 25.000",
                                        "13 edit 12,5", "14 edit Titelä", "14 edit Titeläb", "14 edit x;y",
                                        "15 unchecked", "15 checked", "ok"}));
    EXPECT_TRUE(dialog.initialised);
    EXPECT_TRUE(dialog.destroyed);
    EXPECT_FALSE(dialog.isRunning());
    EXPECT_EQ(ActiveDialog(), nullptr);
    EXPECT_EQ(script.size(), 1u) << "the dialog must stop reading when it ends";
    // Empty output shows both that no line was refused and that the final `dump` did not run.
    EXPECT_EQ(output, "");
}

// The first dialog is cancelled because its lines run out, the second because control 2 is
// clicked. There `click 1` stays unread, and cancelling records no event.
TEST_F(HeadlessDialogTest, EndOfInputCancels) {
    RecordingDialog dialog;
    EXPECT_EQ(run(dialog, {"select 10 #1"}), IDCANCEL);
    EXPECT_TRUE(dialog.destroyed);
    RecordingDialog second;
    EXPECT_EQ(run(second, {"click 2", "click 1"}), IDCANCEL);
    EXPECT_EQ(second.events, std::vector<std::string>{});
}

// The order is that of the template, not of the ids: -1 stands between 2 and 10. Hidden control 18
// and disabled control 20 are listed too. Printed lines begin with their line break instead of
// ending with it, and selected positions count from 0.
TEST_F(HeadlessDialogTest, DumpShowsEveryControlInTemplateOrder) {
    RecordingDialog dialog;
    run(dialog, {"dump"});
    EXPECT_EQ(output,
              "\ndialog 900 \"Prüfdialog für Größen\""
              "\ncontrol 1 default-push-button \"Erstellen\" enabled visible"
              "\ncontrol 2 push-button \"Abbrechen\" enabled visible"
              "\ncontrol -1 group-box \"Längenmaßstab\" enabled visible"
              "\ncontrol 10 list-box \"\" enabled visible items=3 selected=#1"
              "\ncontrol 11 list-box \"\" enabled visible items=3 selected=#2"
              "\ncontrol 12 combo-list \"0.0\" enabled visible items=3 selected=#1"
              "\ncontrol 13 combo-edit \"12.500\" enabled visible items=2 selected=#0"
              "\ncontrol 14 edit \"Titel\" enabled visible focus"
              "\ncontrol 15 check-box \"Null unterdrücken\" enabled visible checked"
              "\ncontrol 16 static \"Überhöhung:\" enabled visible"
              "\ncontrol 17 static-image \"Statisch\" enabled visible image=901"
              "\ncontrol 18 icon-button \"\" enabled hidden image=902 tooltip=\"Einstellungen exportieren\""
              "\ncontrol 19 static \"GS Preview\" enabled visible"
              "\ncontrol 20 push-button \"<\" disabled visible");
}

// Every refused action, once as a user's line that is skipped, once as a
// script's step that ends the dialog as cancelled before the next line.
TEST_F(HeadlessDialogTest, BadActionsAreReportedWithTheirLineAndSkippedOrEndTheScript) {
    struct Case {
        std::string line;
        // The text after the prefix "Dialog 900, Aktionszeile 4: " that all cases share.
        std::string message;
    };
    // `#3` is the first position past a list of three, since positions run from 0 to 2. The
    // offered texts appear in the order of the list, so a change to the test dialog's entries
    // changes that message.
    const Case cases[] = {
        {"jump 1", "unbekannte Aktion \"jump\""},
        {"select 10 \"1:1\"",
         "Steuerelement 10 hat keinen Eintrag \"1:1\"; angeboten: \"1:100\", \"1:1000\", \"1:50\""},
        {"select 10 #3", "Steuerelement 10 hat keinen Eintrag an Position #3 (es hat 3)"},
        {"select 10", "erwartet: select ID \"text\" oder select ID #N"},
        {"select 99 #0", "es gibt kein Steuerelement 99"},
        {"select x #0", "\"x\" ist keine Nummer eines Steuerelements"},
        {"click 20", "Steuerelement 20 ist gesperrt: nichts getan"},
        {"click 18", "Steuerelement 18 ist ausgeblendet: nichts getan"},
        {"click 16", "Steuerelement 16 ist keine Schaltfläche"},
        {"check 15 yes", "ein Kontrollkästchen wird \"on\" oder \"off\" gesetzt, nicht \"yes\""},
        {"type 10 \"x\"", "Steuerelement 10 hat kein Eingabefeld"},
        {"type 14 \"open", "einem Text fehlt das schließende Anführungszeichen"},
        {"deselect 10 #0", "nur ein Listenfeld mit Mehrfachauswahl kann einen Eintrag abwählen"},
        {"preview wheel 1", "kein Steuerelement zeigt eine Grafikansicht"},
        {"\"click\" 1", "eine Aktion beginnt mit ihrem Namen, nicht mit einem Text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string expected = "Dialog 900, Aktionszeile 4: " + c.message;
        output.clear();
        RecordingDialog dialog;
        // `click 1` still runs after the refused line, hence IDOK and the single event.
        EXPECT_EQ(run(dialog, {"# comment", "; comment", "", c.line, "click 1"}), IDOK);
        EXPECT_EQ(output, "\n" + expected);
        EXPECT_EQ(dialog.events, std::vector<std::string>{"ok"});

        output.clear();
        std::vector<std::string> refusals;
        useBackend([&](std::string_view message) { refusals.emplace_back(message); });
        RecordingDialog stopped;
        // The same lines now end in IDCANCEL, because the refusal function makes the first bad
        // line the last one read.
        EXPECT_EQ(run(stopped, {"# comment", "; comment", "", c.line, "click 1"}), IDCANCEL);
        EXPECT_EQ(output, "\n" + expected);
        EXPECT_EQ(refusals, std::vector<std::string>{expected});
        // The streamed front() is evaluated only if the check fails, and then the vector has an
        // element.
        EXPECT_TRUE(stopped.events.empty()) << stopped.events.front();
        EXPECT_EQ(script.size(), 1u) << "the line after the refused one is not read";
        // The next case's first run needs the skipping backend again. This also takes the other
        // backend out of use before `refusals`, which its lambda refers to, goes out of scope.
        useBackend({});
    }
}

TEST_F(HeadlessDialogTest, MessagesNameTheScriptLineWhenTheSourceKnowsIt) {
    // useBackend() passes no position function, so the backend is built by hand. The returned text
    // takes the place of "Aktionszeile 1" in the message.
    SetCurrentDialogBackend(std::make_shared<HeadlessBackend>(
        [this]() -> std::optional<std::string> {
            if (script.empty()) return std::nullopt;
            std::string line = script.front();
            script.pop_front();
            return line;
        },
        [this](std::string_view text) { output += text; }, [] { return std::string("run.scr:12"); }));
    RecordingDialog dialog;
    run(dialog, {"frobnicate"});
    EXPECT_EQ(output, "\nDialog 900, run.scr:12: unbekannte Aktion \"frobnicate\"");
}

TEST_F(HeadlessDialogTest, KeepFocusQueryIsAnsweredByTheDialog) {
    RecordingDialog dialog;
    run(dialog, {"keepfocus"});
    EXPECT_EQ(output, "\nkeep focus: yes");
}

// The wrappers are members of the dialog and can be called before doModal(). Writes are then
// dropped, and reads answer as for an empty control: count 0, text "", selection -1. attach()
// reports its failure as false.
TEST_F(HeadlessDialogTest, WrappersDoNothingOutsideTheModalRun) {
    RecordingDialog dialog;
    dialog.scales.addString("1:10");
    dialog.edit.setText("x");
    EXPECT_EQ(dialog.scales.count(), 0);
    EXPECT_EQ(dialog.edit.text(), "");
    EXPECT_EQ(dialog.scales.currentSelection(), -1);
    PreviewEventHandler handler;
    EXPECT_FALSE(dialog.preview.attach(handler));
}

// The exact-string search must not take a prefix for a match: "1:100" is
// not "1:1000".
TEST_F(HeadlessDialogTest, FindStringExactMatchesWholeTextsAndWraps) {
    // Does not call the base onInitDialog(), so the list holds just the four texts added here. The
    // searches have to run inside it, as the wrappers do nothing outside the modal run.
    class Finder : public RecordingDialog {
    public:
        std::vector<int> found;

    protected:
        bool onInitDialog() override {
            for (const char* text : {"1:1000", "1:100", "1:10", "1:100"}) scales.addString(text);
            // Braced lists are evaluated from left to right, so currentSelection() follows the
            // failed selectString() and shows that nothing got selected. Given 1, the search
            // begins after that entry and finds the equal text at 3.
            found = {scales.findStringExact("1:100"), scales.findStringExact("1:100", 1),
                     scales.findStringExact("1:10"),  scales.findStringExact("1:1"),
                     scales.selectString("1:5000"),   scales.currentSelection()};
            // Ending during initialisation must give IDOK; reading the empty queue would give
            // IDCANCEL.
            endDialog(IDOK);
            return true;
        }
    } finder;
    EXPECT_EQ(run(finder, {}), IDOK);
    EXPECT_EQ(finder.found, (std::vector<int>{1, 3, 2, -1, -1, -1}));
}

// Sets the id alone, which is what a dump prints for a cursor.
CursorResource Cursor(int id) {
    CursorResource cursor;
    cursor.id = id;
    return cursor;
}

// addString() returns the position at the time of insertion: "mitte" 0, "Zebra" 1, then "anfang"
// 0, which moves both down, then "Mitte" 2. Case is ignored, as "Zebra" would otherwise precede
// "mitte", and an equal text goes behind the one already there.
TEST_F(HeadlessDialogTest, ASortedListKeepsItsItemsInOrder) {
    DialogTemplate t;
    t.id = 950;
    t.controls = {{30, ControlKind::ListBox, "", {0, 0, 50, 50}, StyleSorted}};
    ResourceRegistry::instance().addDialog(kTestModule, t);
    class Sorted : public Dialog {
    public:
        Sorted() : Dialog(950, nullptr) {}
        std::vector<int> positions;
        std::vector<std::string> items;

    protected:
        bool onInitDialog() override {
            ListBox list(*this, 30);
            for (const char* text : {"mitte", "Zebra", "anfang", "Mitte"}) positions.push_back(list.addString(text));
            for (int i = 0; i < list.count(); ++i) items.push_back(list.itemText(i));
            return true;
        }
    } dialog;
    ResourceModuleGuard resources(kTestModule);
    // The queue is empty, so the dialog ends right after its initialisation.
    dialog.doModal();
    EXPECT_EQ(dialog.positions, (std::vector<int>{0, 1, 0, 2}));
    EXPECT_EQ(dialog.items, (std::vector<std::string>{"anfang", "mitte", "Mitte", "Zebra"}));
}

// Records events and also calls back into the control, so that one scripted action can cause a
// second event, such as a paint after a wheel step.
class RecordingPreview : public PreviewEventHandler {
public:
    explicit RecordingPreview(PreviewControl& control) : control_(control) {}
    std::vector<std::string> events;
    void onPaint() override { events.push_back("paint"); }
    void onResize(PixelSize size) override {
        events.push_back("resize " + std::to_string(size.width) + "x" + std::to_string(size.height));
    }
    bool onMouseWheel(int delta, PreviewMouse) override {
        events.push_back("wheel " + std::to_string(delta));
        control_.invalidate();
        return true;
    }
    void onLButtonDown(PreviewMouse at) override {
        events.push_back("lbutton " + std::to_string(at.x) + "," + std::to_string(at.y));
        // Causes the "set-focus" that follows the button event.
        control_.setFocus();
    }
    void onMButtonDown(PreviewMouse) override {
        events.push_back("mbutton-down");
        control_.captureMouse();
        // The class cursor is cleared before the hand is shown; the dump taken during the pan
        // expects cursor 5000.
        control_.setClassCursor(nullptr);
        ShowCursor(&hand);
    }
    void onMButtonUp(PreviewMouse) override {
        events.push_back("mbutton-up");
        control_.releaseMouse();
        control_.setClassCursor(&cross);
    }
    void onMButtonDoubleClick(PreviewMouse) override { events.push_back("dblclk"); }
    void onMouseMove(PreviewMouse at) override {
        events.push_back("move " + std::to_string(at.x) + "," + std::to_string(at.y));
    }
    void onSetFocus() override { events.push_back("set-focus"); }
    void onKillFocus() override { events.push_back("kill-focus"); }

    CursorResource hand = Cursor(5000);
    CursorResource cross = Cursor(5001);

private:
    PreviewControl& control_;
};

TEST_F(HeadlessDialogTest, PreviewEventsReachTheAttachedHandler) {
    class PreviewDialog : public RecordingDialog {
    public:
        // Members of the base class are constructed first, so `preview` exists when the handler
        // binds to it.
        RecordingPreview handler{preview};
        bool attached = false;
        PixelSize size;
        std::string dumpAfterPan;

    protected:
        bool onInitDialog() override {
            RecordingDialog::onInitDialog();
            attached = preview.attach(handler);
            size = preview.clientSize();
            return true;
        }
    } dialog;
    // The dump stands between pressing and releasing the middle button, so it sees the hand cursor
    // and the mouse capture. One wheel step counts 120, which turns -1 into -120.
    run(dialog, {"preview lbutton-down 5 6", "preview wheel -1", "preview mbutton-down 10 10", "preview move 20 15",
                 "dump", "preview mbutton-up 20 15", "preview move 21 15", "preview mbutton-dblclk 1 1",
                 "preview resize 200 100", "focus 14", "preview bogus 1 1", "preview move 1"});
    EXPECT_TRUE(dialog.attached);
    // 60 * 6 / 4 = 90, and 50 * 13 / 8 = 81.25, which becomes 81.
    EXPECT_EQ(dialog.size, (PixelSize{90, 81}));  // 60 x 50 dialog units of the 6 x 13 base units
    // `focus 14` takes the focus from the view, hence the closing "kill-focus"; the two refused
    // lines after it add no event.
    EXPECT_EQ(dialog.handler.events,
              (std::vector<std::string>{"lbutton 5,6", "set-focus", "wheel -120", "paint", "mbutton-down", "move 20,15",
                                        "mbutton-up", "move 21,15", "dblclk", "resize 200x100", "kill-focus"}));
    EXPECT_NE(output.find("\ncontrol 19 static \"GS Preview\" enabled visible focus view=90x81 cursor=5000 capture"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("Aktionszeile 11: unbekanntes Vorschauereignis \"bogus\""), std::string::npos) << output;
    EXPECT_NE(output.find("Aktionszeile 12: erwartet: preview move X Y"), std::string::npos) << output;
}

}  // namespace
}  // namespace cad::testing
