// PLOT's questions and the job they make, on a plot service that only keeps
// the job; and PLOT in a program without one.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "cadhost/db/layouts.h"
#include "cadhost/editor/plot_service.h"
#include "test_support.h"

namespace {

using cadtest::Contains;
using cadtest::TempFolder;

// Keeps the job in an optional that belongs to the test, because the service itself is handed over
// to the program. The optional has to be alive whenever a plot is made.
class KeptJob : public cad::PlotService {
public:
    explicit KeptJob(std::optional<cad::PlotJob>& job) : job_(job) {}
    // Reports one page for each layout and one for a window plot, whose list of layouts is empty.
    // The page size is fixed and does not follow the job's paper. A job with scale 0, which means
    // fit to the paper, is reported with 2.0 in place of a computed scale.
    bool plot(cad::Database&, const cad::PlotJob& job, std::vector<cad::PlottedPage>& pages, std::string&) override {
        job_ = job;
        for (std::size_t i = 0; i < std::max<std::size_t>(1, job.layouts.size()); ++i)
            pages.push_back({420, 297, job.scale > 0 ? job.scale : 2.0});
        return true;
    }

private:
    std::optional<cad::PlotJob>& job_;
};

class PlotCommand : public ::testing::Test {
protected:
    // The plot service belongs to the whole process and would outlast the test. Removing it lets
    // the test of a program without a service work in whatever order the tests run.
    void TearDown() override { cad::SetPlotService(nullptr); }

    // Runs the script in a session whose drawing has a line in model space
    // and, when asked, two sheets with a line each (besides its untouched
    // default layout); gives the command line's text.
    std::string run(const std::string& script, bool withSheets = true) {
        cad::SessionOptions options;
        options.registryFolder = folder_.path() / "registry";
        options.input = std::make_unique<cad::TextInput>(script, "plot.scr");
        // With this set, a refused answer ends the script, and its reason is kept for failure().
        options.stopAtFirstFailure = true;
        session_.reset();  // one session a process
        session_ = std::make_unique<cad::Session>(std::move(options));
        cad::Database& drawing = session_->drawing();
        drawing.modelSpace().append(std::make_unique<cad::Line>(cad::Point3d{0, 0, 0}, cad::Point3d{40, 10, 0}));
        if (withSheets) {
            for (auto [name, width, height] : {std::tuple{"Blatt 1", 420, 297}, std::tuple{"Blatt 2", 297, 420}}) {
                auto sheet = cad::AddLayout(drawing, name, width, height);
                // This function returns a string, where a fatal assertion cannot be used. The
                // failed check is therefore only noted, and the test of sheet below guards the
                // access to its value.
                EXPECT_TRUE(sheet);
                if (sheet)
                    drawing.get<cad::BlockRecord>(sheet.value().blockId)
                        ->append(std::make_unique<cad::Line>(cad::Point3d{20, 10, 0}, cad::Point3d{200, 10, 0}));
            }
        }
        ranClean_ = session_->run();
        return session_->commandLine().text();
    }
    // Gives an empty string when nothing failed, so a check for a reason fails in the ordinary
    // way. It needs a session and can be called only after run().
    std::string failure() const { return session_->failure() ? session_->failure()->reason : std::string(); }

    // Declared before the session, so it is destroyed after it: the folder still exists while the
    // session closes.
    TempFolder folder_;
    std::unique_ptr<cad::Session> session_;
    bool ranClean_ = false;
};

TEST_F(PlotCommand, TheAnswersMakeTheJob) {
    // The window counts only when layouts is empty. No paper means the sheet's own, and scale 0
    // means fit to the paper.
    struct Case {
        const char* script;
        bool sheets;
        std::vector<std::string> layouts;
        cad::Extents3d window;
        std::optional<cad::PaperSize> paper;
        double scale;
        bool monochrome, clip;
    };
    // These are the corners of the line that run() puts into model space, from 0,0 to 40,10.
    const cad::Extents3d extents({0, 0, 0}, {40, 10, 0});
    // The scripts also show that keywords may be shortened, that layout names ignore case ("blatt
    // 2" finds "Blatt 2"), and that window corners may come in any order: 30,20 and -10,0 become
    // the lower corner -10,0 and the upper corner 30,20. The orientation is asked for A3 and the
    // like, but not for a size typed as 500x200 or for a sheet's own paper.
    const Case cases[] = {
        // Enter throughout: the first sheet on its own paper, 1:1.
        {"PLOT \"\" \"\" \"\" \"\" \"\" a.pdf", true, {"Blatt 1"}, {}, std::nullopt, 1.0, false, false},
        {"PLOT L \"blatt 2\" A4 h 1:2 j b", true, {"Blatt 2"}, {}, cad::PaperSize{210, 297}, 0.5, true, false},
        {"PLOT Layout Alle A3 Quer E N c.pdf",
         true,
         {"Blatt 1", "Blatt 2"},
         {},
         cad::PaperSize{420, 297},
         0,
         false,
         false},
        // A window of model space at 1:100 of metres: 10 mm a unit; the
        // orientation offered first follows the window's shape.
        {"PLOT F 30,20 -10,0 A3 \"\" 1:100 N w.pdf",
         true,
         {},
         cad::Extents3d({-10, 0, 0}, {30, 20, 0}),
         cad::PaperSize{420, 297},
         10.0,
         false,
         true},
        {"PLOT G 500x200 5=1 Ja e.pdf", true, {}, extents, cad::PaperSize{500, 200}, 5.0, true, false},
        // With only the untouched default layout the extents come first;
        // Enter takes A3.
        {"PLOT \"\" \"\" Hoch \"\" \"\" f.pdf", false, {}, extents, cad::PaperSize{297, 420}, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::optional<cad::PlotJob> job;
        cad::SetPlotService(std::make_unique<KeptJob>(job));
        const std::string shown = run(c.script, c.sheets);
        // Ends the test here if no job arrived, since the lines below read from it.
        ASSERT_TRUE(job) << shown;
        EXPECT_TRUE(ranClean_) << failure();
        EXPECT_EQ(job->layouts, c.layouts);
        if (c.layouts.empty()) {
            EXPECT_TRUE(job->window.minPoint().isEqualTo(c.window.minPoint()));
            EXPECT_TRUE(job->window.maxPoint().isEqualTo(c.window.maxPoint()));
        }
        EXPECT_EQ(job->paper.has_value(), c.paper.has_value());
        if (job->paper && c.paper) {
            EXPECT_EQ(job->paper->width, c.paper->width);
            EXPECT_EQ(job->paper->height, c.paper->height);
        }
        EXPECT_DOUBLE_EQ(job->scale, c.scale);
        EXPECT_EQ(job->monochrome, c.monochrome);
        EXPECT_EQ(job->clip, c.clip);
        // The answer "b" in the second case has no extension, so PLOT has to add one.
        EXPECT_EQ(job->output.extension(), ".pdf");
        EXPECT_TRUE(Contains(shown, "Geplottet nach \"" + job->output.string() + "\"")) << shown;
    }
}

TEST_F(PlotCommand, PromptsAskInGermanAndSayWhatWasPlotted) {
    std::optional<cad::PlotJob> job;
    cad::SetPlotService(std::make_unique<KeptJob>(job));
    // The "?" lists the layouts and does not count as the answer. The same prompt comes again and
    // takes the next "" as its default.
    const std::string shown = run("PLOT \"\" ? \"\" \"\" \"\" N plan.pdf");
    for (const char* prompt :
         {"Plotbereich [Layout/Fenster/Grenzen] <Layout>: ", "Layoutname oder [?/Alle] <Blatt 1>: ",
          "Layouts: Blatt 1, Blatt 2", "Papierformat [Layout/A4/A3/A2/A1/A0] oder BREITExHÖHE in mm <Layout>: ",
          "Plotmaßstab (1:N) oder [Einpassen] <1:1>: ", "Monochrom plotten? [Ja/Nein] <Nein>: ", "Plotdatei: ",
          "Geplottet nach \"plan.pdf\": 1 Seite 420 x 297 mm, Maßstab 1:1."})
        EXPECT_TRUE(Contains(shown, prompt)) << prompt << "\n" << shown;
    // A window has no sheet behind it, so "Layout" is missing from the paper choices and A3
    // becomes the default. The scale prompt offers millimetres per unit as well.
    run("PLOT F 0,0 10,10 A4 Quer \"\" N w.pdf");
    EXPECT_TRUE(
        Contains(session_->commandLine().text(), "Papierformat [A4/A3/A2/A1/A0] oder BREITExHÖHE in mm <A3>: "));
    EXPECT_TRUE(
        Contains(session_->commandLine().text(), "Plotmaßstab (1:N oder MM=EINHEITEN) oder [Einpassen] <Einpassen>: "));
}

// A script stops at the first answer PLOT cannot take, with the reason.
TEST_F(PlotCommand, RefusedAnswersEndTheScript) {
    // Shared by all cases and never reset: a single plot in any of them would fill it and fail the
    // check from then on.
    std::optional<cad::PlotJob> job;
    const struct {
        const char* script;
        bool sheets;
        const char* reason;
    } cases[] = {
        {"PLOT Drucken", true, "Erwartet wird Layout/Fenster/Grenzen"},
        {"PLOT L \"Blatt 9\"", true, "Kein Layout \"Blatt 9\" mit Papierformat (Layouts: Blatt 1, Blatt 2)"},
        {"PLOT F 0,0 5,0", true, "Das Fenster hat keine Fläche"},
        {"PLOT G B5", true, "Ungültiges Papierformat"},
        {"PLOT G 100x0", true, "Ungültiges Papierformat"},
        {"PLOT G A4 Q 1:0", true, "Ungültiger Maßstab"},
        {"PLOT G A4 Q Massstab", true, "Ungültiger Maßstab"},
        {"PLOT G A4 Q E Vielleicht", true, "Erwartet wird Ja/Nein"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        cad::SetPlotService(std::make_unique<KeptJob>(job));
        // The added second line is a complete and valid PLOT. If the script went on after the
        // refused answer, that line would make a job.
        run(std::string(c.script) + "\nPLOT G A4 Q E N never.pdf", c.sheets);
        EXPECT_FALSE(ranClean_);
        EXPECT_TRUE(Contains(failure(), c.reason)) << failure();
        EXPECT_FALSE(job) << "nothing plotted, the script's later lines not run";
    }
}

TEST_F(PlotCommand, AProgramWithoutGraphicsSaysItCannotPlot) {
    // The answers are all valid, so the missing plot service is the only thing left that can stop
    // the command.
    run("PLOT G A4 Q E N x.pdf");
    EXPECT_FALSE(ranClean_);
    EXPECT_TRUE(Contains(failure(), "kann nicht plotten")) << failure();
    EXPECT_FALSE(Contains(session_->commandLine().text(), "Plotbereich")) << "it says so before it asks";
}

// In the form 1:N the unit's length counts: 1000 / 100 = 10 and 1000 / 250 = 4 millimetres a unit.
// In the form MM=UNITS it does not: 2=1 gives 2 even with 1000. The two forms cannot be mixed, and
// a bare number is neither. Dividing 1000 by 1e-320 goes beyond the range of a double and must
// give no scale, not infinity.
TEST(PlotScale, ReadsRatiosAndMillimetresPerUnit) {
    const struct {
        const char* text;
        double millimetresPerUnit;
        std::optional<double> scale;
    } cases[] = {
        {"1:100", 1000.0, 10.0},
        {" 1 : 250 ", 1000.0, 4.0},
        {"1:1", 1.0, 1.0},
        {"2=1", 1000.0, 2.0},
        {"1:0", 1000.0, std::nullopt},
        {"-1:100", 1000.0, std::nullopt},
        {"1:100=2", 1000.0, std::nullopt},
        {"100", 1000.0, std::nullopt},
        {"1:x", 1000.0, std::nullopt},
        {"1:1e-320", 1000.0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<double> scale = cad::ParsePlotScale(c.text, c.millimetresPerUnit);
        ASSERT_EQ(scale.has_value(), c.scale.has_value());
        if (scale) {
            EXPECT_DOUBLE_EQ(*scale, *c.scale);
        }
    }
}

}  // namespace
