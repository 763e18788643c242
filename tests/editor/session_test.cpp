/*
 * Exercises a session from its creation to its end: scripts, failures, opening and saving, system
 * variables, queued expressions, menus, prompts and the installation key. Most checks read the
 * command line's text, which grows through a session, together with the state that the step should
 * have changed or left alone. The drawing belongs to the session, but another database can be made
 * the working one for a while, and several tests rely on this to tell the two apart. Tables of
 * cases keep one rule and its exceptions together. Sessions are created one after another, because
 * the process allows only one.
 */
#include <gtest/gtest.h>

#include "cadhost/editor/installation.h"
#include "cadhost/editor/session.h"
#include "test_support.h"

namespace {

using cadtest::Contains;
using cadtest::MakeSession;
using cadtest::TempFolder;

TEST(Session, IsTheOneCurrentSessionOfTheProcess) {
    TempFolder folder;
    EXPECT_EQ(cad::Session::current(), nullptr);
    {
        auto session = MakeSession(folder);
        EXPECT_EQ(cad::Session::current(), session.get());
        // The refused second session must not disturb the first: the next check finds the first
        // one still current.
        EXPECT_THROW(MakeSession(folder), std::logic_error);
        EXPECT_EQ(cad::Session::current(), session.get());
    }
    EXPECT_EQ(cad::Session::current(), nullptr);
}

TEST(Session, UnknownCommandIsAnsweredAndTheScriptGoesOn) {
    TempFolder folder;
    // The second line works as the probe: FILEDIA becomes 0 only if the script goes on after the
    // unknown command. Its spelling also shows that case and the prefix "_." do not matter.
    auto session = MakeSession(folder, "FROBNICATE with answers\n_.setvar FILEDIA 0\n");
    EXPECT_FALSE(session->run()) << "a step failed";
    EXPECT_TRUE(
        Contains(session->commandLine().text(), "\nUnbekannter Befehl \"FROBNICATE\".  Drücken Sie F1 für Hilfe."));
    // If the rest of the line were kept, "with" and "answers" would be taken for commands in turn.
    EXPECT_FALSE(Contains(session->commandLine().text(), "\"with\"")) << "the rest of the line is dropped";
    EXPECT_EQ(session->variables().getShort("FILEDIA"), 0);
}

// Each step that fails, as the first line of a script: the second line never
// runs, and the failure names the step's line.
TEST(Session, ScriptStopsAtItsFirstFailingStep) {
    TempFolder folder;
    const std::string missingFolder = (folder.path() / "nonexist" / "x.dxf").string();
    // A folder placed where the drawing file should go. The path leading to it exists, so SAVEAS
    // gets past that check and fails at the writing, with a different reason than for the missing
    // folder.
    const std::filesystem::path taken = folder.path() / "taken.dxf";
    std::filesystem::create_directory(taken);
    struct Case {
        std::string step;
        std::string reason;
    };
    const Case cases[] = {
        {"FROBNICATE 1 2", "Unbekannter Befehl \"FROBNICATE\".  Drücken Sie F1 für Hilfe."},
        {"SAVEAS \"" + missingFolder + "\"", "Pfad nicht gefunden: \""},
        {"SAVEAS \"" + taken.string() + "\"", "Zeichnung nicht gespeichert: " + taken.string() + ": "},
        {"OPEN \"" + (folder.path() / "none.dxf").string() + "\"", "Datei nicht gefunden: \""},
        {"APPLOAD \"" + (folder.path() / "None.arx").string() + "\"", "Anwendung nicht geladen: "},
        {"APPUNLOAD None.arx", "Anwendung nicht entladen: "},
        {"CUILOAD none.cuix", "Anpassungsdatei kann nicht geladen werden: "},
        {"SETVAR NOSUCHVAR 1", "Unbekannte Variable \"NOSUCHVAR\"."},
        {"SETVAR LTSCALE zwei", "Wert \"zwei\" für LTSCALE ungültig."},
        {"EXPLODE X", "*Ungültige Auswahl*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        cad::SessionOptions options;
        options.registryFolder = folder.path() / "registry";
        // NEW is the marker: its echo "Befehl: NEW" appears only once the script gets past the
        // first line.
        options.input = std::make_unique<cad::TextInput>(c.step + "\nNEW\n", "run.scr");
        options.stopAtFirstFailure = true;
        // The session ends with each round of the loop, which lets the next case create its own.
        cad::Session session(std::move(options));
        EXPECT_FALSE(session.run());
        ASSERT_TRUE(session.failure().has_value()) << session.commandLine().text();
        // Only the beginning is compared, because some reasons go on with a path or with text from
        // the system.
        EXPECT_TRUE(session.failure()->reason.starts_with(c.reason)) << session.failure()->reason;
        EXPECT_EQ(session.failure()->location, "run.scr:1");
        EXPECT_TRUE(Contains(session.commandLine().text(), "\n" + c.reason)) << "the command line shows it";
        EXPECT_FALSE(Contains(session.commandLine().text(), "Befehl: NEW")) << session.commandLine().text();

        // A program running independent steps on the session goes on after one failed.
        session.clearFailure();
        EXPECT_FALSE(session.failure().has_value());
        // The input still holds the unread second line, so run() goes on from there and does not
        // repeat the failed step.
        EXPECT_TRUE(session.run());
        EXPECT_TRUE(Contains(session.commandLine().text(), "Befehl: NEW"));
    }
}

TEST(Session, OpeningShowsWhatReadingRepairedAndAuditWhatTheDrawingNeeds) {
    TempFolder folder;
    // A line of a linetype the drawing's linetype table lacks.
    const auto plan =
        folder.write("plan.dxf",
                     "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n0\nLTYPE\n2\nContinuous\n0\nENDTAB\n0\nENDSEC\n"
                     "0\nSECTION\n"
                     "2\nENTITIES\n0\nLINE\n5\n20\n8\n0\n6\nSTRICH\n0\nENDSEC\n0\nEOF\n");
    auto session = MakeSession(folder, "OPEN \"" + plan.string() + "\"\nAUDIT\n");
    EXPECT_TRUE(session->run()) << session->commandLine().text();
    const std::string text = session->commandLine().text();
    // One expected text serves both commands: OPEN prints the repairs when reading, and AUDIT
    // repeats the same list later.
    const std::string report =
        "\nplan.dxf: beim Lesen repariert: 1 Stelle (1 ersetzt)\n  20 LINE: Linientyp \"STRICH\" fehlt, durch VonLayer "
        "ersetzt";
    EXPECT_TRUE(Contains(text, "Zeichnungsdatei öffnen: " + plan.string() + report)) << "OPEN shows it\n" << text;
    // Nothing is left to repair now, because the linetype was already replaced while the file was
    // read.
    EXPECT_TRUE(Contains(text, "Befehl: AUDIT" + report + "\nJetzt zu reparieren: nichts")) << text;

    // What the drawing needs once a record it uses is erased.
    session->drawing().layers().add(std::make_unique<cad::LayerRecord>("Weg"));
    cad::Entity& line = *session->drawing().modelSpace().entities().front();
    // The line gets the layer while the record still exists, and only then is the record erased.
    // This order leaves the line pointing at an erased layer, which is the damage AUDIT has to
    // name.
    line.setLayer(session->drawing().layers().lookup("Weg"));
    session->drawing().layers().find("Weg")->erase();
    session->command({std::string("AUDIT")});
    EXPECT_TRUE(Contains(session->commandLine().text(),
                         "\nJetzt zu reparieren: 1 Stelle (1 ersetzt)\n  20 LINE: Layer gelöscht, durch \"0\" ersetzt"))
        << session->commandLine().text();
}

TEST(Session, SystemVariablesHaveTypesRangesAndHomes) {
    TempFolder folder;
    auto session = MakeSession(folder);
    cad::SystemVariables& vars = session->variables();
    using cad::HostValue;
    using cad::VariableStatus;
    struct Case {
        const char* name;
        HostValue value;
        VariableStatus status;
    };
    // The cases run in order on one session, so a later refused value also tests that the earlier
    // accepted one stays. CMDECHO is set to 0, then 2 is out of range and 1.0 has the wrong type.
    // The name "cmdecho" gives OutOfRange and not Unknown, which shows that case is ignored.
    const Case cases[] = {
        {"CMDECHO", HostValue(std::int16_t{0}), VariableStatus::Ok},
        {"cmdecho", HostValue(std::int16_t{2}), VariableStatus::OutOfRange},
        {"CMDECHO", HostValue(1.0), VariableStatus::WrongType},
        {"DIMZIN", HostValue(std::int16_t{8}), VariableStatus::Ok},
        {"DIMZIN", HostValue(std::int16_t{16}), VariableStatus::OutOfRange},
        {"LTSCALE", HostValue(0.015), VariableStatus::Ok},
        {"LTSCALE", HostValue(0.0), VariableStatus::OutOfRange},
        {"LTSCALE", HostValue(std::string("2")), VariableStatus::WrongType},
        {"CLAYER", HostValue(std::string("0")), VariableStatus::Ok},
        {"CLAYER", HostValue(std::string("NO SUCH LAYER")), VariableStatus::OutOfRange},
        {"DWGNAME", HostValue(std::string("x.dxf")), VariableStatus::ReadOnly},
        {"CMDACTIVE", HostValue(std::int16_t{1}), VariableStatus::ReadOnly},
        {"NOSUCHVAR", HostValue(std::int16_t{1}), VariableStatus::Unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vars.set(c.name, c.value), c.status);
    }
    // Still the 0 from the first case: neither refused value got through. The same holds for
    // DIMZIN with 8 and LTSCALE with 0.015.
    EXPECT_EQ(vars.getShort("CMDECHO"), 0);
    EXPECT_EQ(session->drawing().dimzin(), 8) << "DIMZIN lives in the drawing";
    EXPECT_DOUBLE_EQ(session->drawing().ltscale(), 0.015);
    // Reading an unknown name gives no value at all, so a caller has to test the result before
    // using it.
    EXPECT_FALSE(vars.get("NOSUCHVAR").has_value());
    EXPECT_EQ(std::get<std::string>(*vars.get("DWGNAME")), "Zeichnung1.dxf");

    // A drawing of the session's own keeps its variables when another is working.
    auto preview = cad::Database::createDefault();
    {
        // While this object lives, database() and the drawing's variables mean the preview, and
        // drawing() still gives the session's own. Its end puts the working database back, so the
        // preview, created before it, outlives it.
        cad::Session::WorkingDatabaseScope scope(*session, *preview);
        EXPECT_EQ(&session->database(), preview.get());
        EXPECT_EQ(vars.setShort("DIMZIN", 0), VariableStatus::Ok);
    }
    EXPECT_EQ(&session->database(), &session->drawing());
    // The 0 written within the scope went to the preview, and the drawing kept the 8 from the
    // table above.
    EXPECT_EQ(session->drawing().dimzin(), 8);
    EXPECT_EQ(preview->dimzin(), 0);
}

TEST(Session, DbmodTellsWhetherTheDrawingChangedSinceOpenedMadeOrSaved) {
    TempFolder folder;
    auto session = MakeSession(folder);
    cad::SystemVariables& vars = session->variables();
    const auto dbmod = [&] { return vars.getShort("DBMOD", -1); };
    // Turns each text into a host value, so a test can write a command line as a plain list of
    // words.
    const auto run = [&](std::vector<std::string> line) {
        cad::HostValues arguments(line.begin(), line.end());
        return session->command(arguments);
    };
    EXPECT_EQ(dbmod(), 0) << "a new drawing";
    EXPECT_EQ(vars.setShort("DBMOD", 0), cad::VariableStatus::ReadOnly);

    // Session variables, commands that find nothing to do and a drawing of
    // the session's own (a preview) leave the user's drawing unchanged.
    EXPECT_EQ(run({"SETVAR", "CMDECHO", "0"}), cad::CommandCallStatus::Ok);
    EXPECT_EQ(vars.setShort("FILEDIA", 0), cad::VariableStatus::Ok);
    EXPECT_EQ(vars.set("LASTPOINT", cad::HostValue(cad::Point3d(1, 2, 0))), cad::VariableStatus::Ok);
    run({"EXPLODE", "L"});
    // A refused value must not count as a change, although DIMZIN belongs to the drawing.
    EXPECT_EQ(vars.setShort("DIMZIN", 99), cad::VariableStatus::OutOfRange);
    auto preview = cad::Database::createDefault();
    {
        cad::Session::WorkingDatabaseScope scope(*session, *preview);
        EXPECT_EQ(vars.setShort("DIMZIN", 0), cad::VariableStatus::Ok);
        // Adding and erasing would both mark a drawing as changed. They happen in the preview, and
        // DBMOD has to stay 0 even while the preview is the working database.
        preview->modelSpace().append(std::make_unique<cad::Line>());
        preview->modelSpace().eraseEntities();
        EXPECT_EQ(dbmod(), 0) << "DBMOD is the session's drawing's";
    }
    EXPECT_EQ(dbmod(), 0);

    // A variable of the drawing is a change; saving makes it unchanged again.
    EXPECT_EQ(run({"SETVAR", "LTSCALE", "0.5"}), cad::CommandCallStatus::Ok);
    EXPECT_EQ(dbmod(), cad::kDbmodObjects);
    const auto path = folder.path() / "plan.dxf";
    EXPECT_EQ(run({"SAVEAS", path.string()}), cad::CommandCallStatus::Ok);
    EXPECT_EQ(dbmod(), 0);

    // A failed save keeps the change; opening and a new drawing start unchanged.
    session->drawing().modelSpace().append(std::make_unique<cad::Line>());
    EXPECT_EQ(dbmod(), cad::kDbmodObjects);
    // The folder does not exist, so nothing is written. If the mark were cleared before the
    // writing had succeeded, the user could lose the change without being told.
    EXPECT_FALSE(session->saveDrawing(folder.path() / "no" / "such" / "folder.dxf").ok());
    EXPECT_EQ(dbmod(), cad::kDbmodObjects);
    // Reads the file that SAVEAS wrote earlier. The LTSCALE of 0.5 comes back from it, and the
    // line added since then is given up with the old drawing.
    ASSERT_TRUE(session->openDrawing(path).ok());
    EXPECT_EQ(dbmod(), 0);
    EXPECT_DOUBLE_EQ(session->drawing().ltscale(), 0.5);
    // The change is made directly on a record, without a command or a variable, and still has to
    // be noticed.
    session->drawing().layers().find("0")->setColorIndex(1);
    EXPECT_TRUE(session->isDrawingModified());
    run({"NEW"});
    EXPECT_EQ(dbmod(), 0);
}

TEST(Session, QueuedExpressionsRunOnlyTheCommandForm) {
    TempFolder folder;
    folder.write("menu.cuix", "cadhost-menu 1\ngroup TEST_MENU\nmenu \"Test\"\n  item \"Hallo\" \"TESTHELLO\"\nend\n");
    auto session = MakeSession(folder);
    std::string menu = (folder.path() / "menu.cuix").string();
    session->queueExpression("(command \"_.CUILOAD\" \"" + menu + "\")");
    // Any function other than command is refused. The file is still needed afterwards, and its
    // existence is the proof that nothing was deleted.
    session->queueExpression("(vl-file-delete \"" + menu + "\")");
    // An argument has to be a quoted text. A nested expression is not worked out, so the whole
    // call is dropped and FILEDIA keeps its 1.
    session->queueExpression("(command \"_.SETVAR\" \"FILEDIA\" (+ 0 0))");
    // Two expressions in one entry are refused together. Not even the valid first one runs, and
    // QUIT never reaches the session.
    session->queueExpression("(command \"_.SETVAR\" \"CLAYER\" \"0\") (command \"QUIT\")");
    // The function name ignores case, and a line break or a tab separates arguments as well as a
    // blank does.
    session->queueExpression("(COMMAND \"SETVAR\"\n \"DIMZIN\"\t\"8\")");
    // After the C++ literal is read, the argument is a\qb. An unknown escape is refused and not
    // passed on in some guessed form.
    session->queueExpression("(command \"SETVAR\" \"CLAYER\" \"a\\qb\")");
    // Queueing alone runs nothing: the group appears only after evaluateQueuedExpressions below.
    EXPECT_FALSE(session->isMenuGroupLoaded("test_menu"));
    session->evaluateQueuedExpressions();

    const std::string& text = session->commandLine().text();
    EXPECT_TRUE(session->isMenuGroupLoaded("test_menu"));
    ASSERT_EQ(session->menuGroups().size(), 1u);
    EXPECT_EQ(session->menuGroups()[0].menus.at(0).items.at(0).macro, "TESTHELLO");
    EXPECT_TRUE(std::filesystem::exists(menu)) << "another function is never run";
    EXPECT_TRUE(
        Contains(text, "\nAusdruck wird nicht ausgewertet (nur die Funktion command wird ausgewertet): (vl-file"));
    EXPECT_TRUE(Contains(text, "(nur Texte in doppelten Anführungszeichen werden als Argumente ausgewertet)"));
    EXPECT_TRUE(Contains(text, "(mehr als ein Ausdruck)"));
    EXPECT_TRUE(Contains(text, "(unbekannte Escape-Folge \\q)"));
    EXPECT_FALSE(session->quitRequested());
    EXPECT_EQ(session->variables().getShort("FILEDIA"), 1);
    EXPECT_EQ(session->variables().getShort("DIMZIN"), 8);

    // The same menu group a second time is refused by the host.
    session->queueExpression("(command \"_.CUILOAD\" \"" + menu + "\")");
    // The queue was emptied by the first evaluation, so this call handles only the new entry. The
    // refusal leaves the number of groups at 1.
    session->evaluateQueuedExpressions();
    EXPECT_TRUE(Contains(session->commandLine().text(), "\"TEST_MENU\" ist bereits geladen"));
    EXPECT_EQ(session->menuGroups().size(), 1u);
}

TEST(Menus, MalformedMenuFileNamesFileAndLine) {
    TempFolder folder;
    struct Case {
        std::string text;
        int line;
    };
    // Builds a file with the given number of menus inside each other, each closed again, so that
    // depth is the only thing that can be wrong with it.
    auto nested = [](std::size_t depth) {
        std::string text = "cadhost-menu 1\ngroup G\n";
        for (std::size_t level = 0; level < depth; ++level) text += "menu \"M\"\n";
        for (std::size_t level = 0; level < depth; ++level) text += "end\n";
        return text;
    };
    const Case cases[] = {
        {nested(cad::kMaxMenuDepth + 1), 3 + static_cast<int>(cad::kMaxMenuDepth)},
        {"", 1},
        {"menu file\n", 1},
        {"cadhost-menu 1\nmenu \"A\"\nend\n", 2},
        {"cadhost-menu 1\ngroup G\nitem \"a\" \"b\"\n", 3},
        {"cadhost-menu 1\ngroup G\nmenu \"A\n", 3},
        {"cadhost-menu 1\ngroup G\nmenu \"A\"\n  item \"x\"\n", 4},
        {"cadhost-menu 1\ngroup G\nmenu \"A\"\n", 3},
        {"cadhost-menu 1\ngroup G\nend\n", 3},
        {"cadhost-menu 1\ngroup G\ntoolbar \"T\"\n", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::filesystem::path file = folder.write("bad.cuix", c.text);
        std::string error;
        EXPECT_FALSE(cad::ReadMenuFile(file, error).has_value());
        // The message has to begin with the file, the line number and a colon, so that the user
        // can go straight to the place.
        EXPECT_EQ(error.rfind(file.string() + ":" + std::to_string(c.line) + ": ", 0), 0u) << error;
    }
    std::string error;
    // Exactly the greatest allowed depth still loads. Together with the first case this fixes the
    // limit from both sides.
    EXPECT_TRUE(cad::ReadMenuFile(folder.write("deep.cuix", nested(cad::kMaxMenuDepth)), error)) << error;
    EXPECT_FALSE(cad::ReadMenuFile(folder.path() / "missing.cuix", error));
    EXPECT_TRUE(Contains(error, "missing.cuix: kann nicht gelesen werden: Datei oder Ordner nicht vorhanden"));
}

TEST(Session, FileChoiceOnTheCommandLine) {
    TempFolder folder;
    std::string base = folder.path().string();
    // The name differs from the second answer, "profile", by one letter. One of them exists as
    // typed and the other does not, and this decides whether an extension is added.
    folder.write("profil", "a profile without extension");
    auto session = MakeSession(folder, base + "/no/such/folder/a\n" + base + "/profile\n" + base + "/profil\n\"\"\n");
    cad::FileDialogOptions options;
    options.title = "Profildatei zum Öffnen auswählen:";
    options.filter = "Wasserbau Profildatei (*.txt,*.dat)|*.txt;*.dat|";
    options.defaultExtension = "*.txt";
    std::string path;
    // This one call uses up two answers: the first names a folder that does not exist, is reported
    // and asked again, and the second is taken. The pattern "*.txt" supplies the extension ".txt".
    ASSERT_EQ(session->getFileName(options, path), cad::PromptStatus::Ok);
    EXPECT_EQ(path, base + "/profile.txt") << "the default extension is added";
    const std::string& text = session->commandLine().text();
    EXPECT_TRUE(Contains(text, "\nProfildatei zum Öffnen auswählen: "));
    EXPECT_TRUE(Contains(text, "\nPfad nicht gefunden: \"" + base + "/no/such/folder\""));
    ASSERT_EQ(session->getFileName(options, path), cad::PromptStatus::Ok);
    EXPECT_EQ(path, base + "/profil") << "a file that exists as typed is taken as it is";
    EXPECT_EQ(session->getFileName(options, path), cad::PromptStatus::Cancel) << "an empty answer cancels";
    // The fourth answer was the last one. The end of input has to cancel too, as asking again
    // would never finish.
    EXPECT_EQ(session->getFileName(options, path), cad::PromptStatus::Cancel) << "so does the end of input";
}

TEST(Session, MessageBoxesArePrintedLoggedAndAnsweredAtOnce) {
    TempFolder folder;
    auto session = MakeSession(folder);
    cad::MessageBoxOptions box;
    box.caption = "CHVT Tiefmark 5.0";
    box.text = "Fehler beim Öffnen des Registrierungsschlüssels.";
    box.icon = cad::MessageBoxIcon::Stop;
    // Nobody is there to press a button, so the box is answered at once: with Ok here, and with
    // Yes when the buttons are Yes and No.
    EXPECT_EQ(session->messageBox(box), cad::MessageBoxResult::Ok);
    box.buttons = cad::MessageBoxButtons::YesNo;
    box.icon = cad::MessageBoxIcon::Question;
    box.text = "Weiter?";
    EXPECT_EQ(session->messageBox(box), cad::MessageBoxResult::Yes);
    // The icon decides the word in front of the text, "Fehler" for Stop and "Frage" for Question,
    // and the caption stands in brackets.
    EXPECT_EQ(session->commandLine().text(),
              "\n[CHVT Tiefmark 5.0] Fehler: Fehler beim Öffnen des Registrierungsschlüssels."
              "\n[CHVT Tiefmark 5.0] Frage: Weiter?");
    // The cast to a reference throws if the session has another front end, so the log below is
    // read only from the right type.
    auto& headless = dynamic_cast<cad::HeadlessFrontEnd&>(session->frontEnd());
    ASSERT_EQ(headless.messageBoxes().size(), 2u);
    EXPECT_EQ(headless.messageBoxes()[0].icon, cad::MessageBoxIcon::Stop);
    EXPECT_EQ(session->mainWindow(), nullptr);
}

TEST(Installation, KeyIsWrittenOnceWhereInstallationsAreLookedFor) {
    TempFolder folder;
    cad::Registry registry(folder.path() / "registry");
    std::string message;
    ASSERT_TRUE(cad::RegisterInstallation(registry, message)) << message;
    // The path is written out here and not taken from InstallationKeyPath(), so a change in that
    // function cannot go unnoticed.
    cad::RegistryKey key = registry.openKey(cad::Hive::LocalMachine, "Software\\Autodesk\\AutoCAD\\R23.1");
    ASSERT_TRUE(key) << registry.message();
    // Compares the whole list: a second product key beside the expected one would fail the check
    // as well.
    EXPECT_EQ(key.subKeyNames(), std::vector<std::string>{cad::kInstallationProductKey});
    key = registry.openKey(cad::Hive::LocalMachine, cad::InstallationKeyPath());
    ASSERT_TRUE(key) << registry.message();
    EXPECT_TRUE(key.readString("ProductName", 255));
    EXPECT_TRUE(key.readString("Language", 255));

    // A user's own value is kept on a second run.
    cad::RegistryKey writer = registry.createKey(cad::Hive::LocalMachine, cad::InstallationKeyPath());
    ASSERT_TRUE(writer) << registry.message();
    // Stands for a value the user has changed. The second registration must fill in only what is
    // missing and leave this one as it is.
    ASSERT_TRUE(writer.writeString("Language", "English"));
    ASSERT_TRUE(cad::RegisterInstallation(registry, message));
    key = registry.openKey(cad::Hive::LocalMachine, cad::InstallationKeyPath());
    ASSERT_TRUE(key) << registry.message();
    EXPECT_EQ(key.readString("Language"), "English");
}

}  // namespace

namespace {

TEST(Explode, ReplacesOnlyABlockReferenceWholly) {
    TempFolder folder;
    auto session = MakeSession(folder, "EXPLODE L\nEXPLODE Alle _Last\nEXPLODE l\nEXPLODE L\n");
    cad::Database& db = session->drawing();
    auto block = std::make_unique<cad::BlockRecord>("B");
    block->append(std::make_unique<cad::Line>(cad::Point3d(0, 0, 0), cad::Point3d(1, 0, 0)));
    cad::ObjectId blockId = db.blocks().add(std::move(block));
    auto kept = std::make_unique<cad::BlockRecord>("KEPT");
    kept->append(std::make_unique<cad::Line>(cad::Point3d(0, 0, 0), cad::Point3d(1, 0, 0)));
    // The raw entity is what prevents this block from being exploded. The line next to it could be
    // moved, so the case shows that a reference is replaced completely or not at all.
    kept->append(std::make_unique<cad::RawEntity>("HATCH", std::vector<cad::RawTag>{{8, "0"}}));
    cad::ObjectId keptId = db.blocks().add(std::move(kept));

    // Empty model space: nothing found.
    session->execute(std::string("EXPLODE"));
    EXPECT_TRUE(Contains(session->commandLine().text(), "\n0 gefunden"));

    // A reference to a block with something that cannot be moved stays.
    db.modelSpace().append(std::make_unique<cad::BlockReference>(cad::Point3d(5, 0, 0), keptId));
    session->execute(std::string("EXPLODE"));
    EXPECT_TRUE(Contains(session->commandLine().text(), "*Ungültige Auswahl*"));
    // The reference is still the only entity: no copy of the block's movable line was left in
    // model space.
    ASSERT_EQ(db.modelSpace().entities().size(), 1u);
    EXPECT_NE(dynamic_cast<cad::BlockReference*>(db.modelSpace().entities()[0]), nullptr);

    db.modelSpace().append(std::make_unique<cad::BlockReference>(cad::Point3d(5, 0, 0), blockId));
    session->execute(std::string("EXPLODE"));
    std::vector<cad::Entity*> entities = db.modelSpace().entities();
    // The refused reference keeps its place at index 0. The second reference is gone, and the
    // single line of its block stands at index 1.
    ASSERT_EQ(entities.size(), 2u);
    auto* line = dynamic_cast<cad::Line*>(entities[1]);
    ASSERT_NE(line, nullptr);
    // The line starts at x = 0 in the block and the reference stands at 5, so the exploded line
    // starts at 0 + 5 = 5.
    EXPECT_DOUBLE_EQ(line->startPoint().x, 5.0);

    // A line is not exploded.
    session->execute(std::string("EXPLODE"));
    EXPECT_TRUE(Contains(session->commandLine().text(), "\n1 Objekt konnte nicht aufgelöst werden."));
    // A selection that cannot be exploded is only reported, and the line is neither erased nor
    // doubled.
    EXPECT_EQ(db.modelSpace().entities().size(), 2u);
}

}  // namespace
