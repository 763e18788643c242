// The pieces of the desktop front end that need no window: file filters in
// Qt's form, the command line's tokens and the points written for picks.

#include <gtest/gtest.h>

#include "cadhost/desktop/desktop_front_end.h"
#include "cadhost/desktop/file_filters.h"
#include "cadhost/desktop/interactive_input.h"

namespace {

// The input is a run of name|patterns| pairs with the patterns parted by semicolons; each result
// is the name followed by the patterns in brackets, parted by blanks. An empty name is replaced by
// its patterns, empty patterns become *, and a string without a usable pair still gives the one
// filter "* (*)".
TEST(QtNameFilters, PlatformFilterStringsBecomeOneQtFilterPerPair) {
    struct Case {
        const char* platform;
        QStringList qt;
    };
    const Case cases[] = {
        {"Wasserbau Profildatei (*.txt,*.dat)|*.txt;*.dat|", {"Wasserbau Profildatei (*.txt,*.dat) (*.txt *.dat)"}},
        {"Zeichnung (*.dxf)|*.dxf|Alle Dateien|*.*|", {"Zeichnung (*.dxf) (*.dxf)", "Alle Dateien (*.*)"}},
        {"Ohne Schluss|*.txt", {"Ohne Schluss (*.txt)"}},  // no closing bar: the pair still counts
        {"Leer||", {"Leer (*)"}},
        {"|*.txt|", {"*.txt (*.txt)"}},
        {"", {"* (*)"}},
        {"||Nach Leerem|*.a|", {"* (*)"}},  // an empty pair ends the list
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cad::QtNameFilters(c.platform), c.qt) << c.platform;
    }
}

TEST(DefaultSuffix, TakesTheExtensionInAnyOfItsSpellings) {
    // Blanks around the extension and a leading "*." or "." are dropped, so " *.dat " gives "dat".
    // A bare wildcard names no extension and gives an empty suffix.
    const std::pair<const char*, const char*> cases[] = {
        {"*.txt", "txt"}, {".dxf", "dxf"}, {"dxf", "dxf"}, {"*.*", ""}, {"*", ""}, {"", ""}, {" *.dat ", "dat"}};
    for (const auto& [given, suffix] : cases) EXPECT_EQ(cad::DefaultSuffix(given), suffix) << given;
}

TEST(InteractiveInput, CommandLinesSplitLikeScriptsAnswersStayWhole) {
    cad::InteractiveInput input;
    EXPECT_EQ(input.submitCommandLine("  "), std::nullopt);
    // The first word comes back as the command; the rest waits for nextToken(), where the quotes
    // have kept the path's blank and are themselves gone.
    EXPECT_EQ(input.submitCommandLine("OPEN \"C:/Meine Pläne/a.dxf\" 1,2"), "OPEN");
    EXPECT_EQ(input.nextToken(), "C:/Meine Pläne/a.dxf");
    EXPECT_EQ(input.nextToken(), "1,2");
    EXPECT_FALSE(input.hasPending());

    // None of these may be split, dropped or unescaped, not even the empty answer, which stands
    // for a bare Enter.
    const char* answers[] = {"zwei Wörter", "", "; kein Kommentar", "mit \"Anführung\" und \\"};
    for (const char* answer : answers) input.submitAnswer(answer);
    for (const char* answer : answers) EXPECT_EQ(input.nextToken(), answer);

    input.cancel();
    EXPECT_EQ(input.nextToken(), "*Cancel*");
    // Closing wins over an answer that is still queued: "verloren" is not handed out any more.
    input.submitAnswer("verloren");
    input.close();
    EXPECT_EQ(input.nextToken(), std::nullopt) << "a closed input cancels every prompt without waiting";
}

TEST(FormatPointAnswer, ReadsBackAsTheSamePoint) {
    // Thirds and long fractions show whether enough digits are written for a double to be read
    // back unchanged.
    const cad::Point3d points[] = {{0, 0, 0}, {1.0 / 3.0, -2e-12, 5}, {123456789.123456789, 0.1, -0.0}};
    for (const cad::Point3d& p : points) {
        std::optional<cad::Point3d> back = cad::ParsePoint(cad::FormatPointAnswer(p));
        ASSERT_TRUE(back) << cad::FormatPointAnswer(p);
        EXPECT_EQ(*back, p);
    }
}

}  // namespace

namespace {

TEST(FormatPickedPoint, RoundsToATenthOfAPixel) {
    struct Case {
        cad::Point3d point;
        double pixelsPerUnit;
        const char* text;
    };
    // The step is the largest power of ten within a tenth of a pixel. At 5.4 pixels per unit that
    // tenth is 0.0185 units, so the step is 0.01; at 0.005 it is 20 units, so the step is 10 and
    // 1234.5 becomes 1230.
    const Case cases[] = {
        {{-64.81481481481481, -22.800925925925924, 0}, 5.4, "-64.81,-22.8,0"},
        {{12.345678, 0.00004, 0}, 1000.0, "12.3457,0,0"},                             // a pixel is a thousandth
        {{-0.00001, 3, 0}, 100.0, "0,3,0"},                                           // no minus zero
        {{1234.5, 98765.4, 0}, 0.005, "1230,98770,0"},                                // far out: tens
        {{1.0 / 3.0, 2.0 / 3.0, 0}, 0.0, "0.3333333333333333,0.6666666666666666,0"},  // no zoom: exact
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cad::FormatPickedPoint(c.point, c.pixelsPerUnit), c.text);
        const auto back = cad::ParsePoint(cad::FormatPickedPoint(c.point, c.pixelsPerUnit));
        ASSERT_TRUE(back);
        // Without a zoom there is no pixel to measure the error in.
        if (c.pixelsPerUnit > 0) {
            EXPECT_LE(std::abs(back->x - c.point.x) * c.pixelsPerUnit, 0.1);
        }
    }
}

}  // namespace
