// The plot engine, checked on the files it writes as poppler reads them:
// page sizes, lengths on the page, lineweights, layers left out, texts.
#include "support/qt_environment.h"

#include "cadhost/db/database.h"
#include "cadhost/db/layouts.h"
#include "cadhost/gfx/plot.h"
#include "support/temp_folder.h"

#include <QImage>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace cad {
namespace {

using nlohmann::json;

// Runs a shell command and collects its standard output until the pipe is at its end. If the pipe
// cannot be opened the result is empty, which the JSON parser in read() then rejects with an
// exception.
std::string Output(const std::string& command) {
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
        ::pclose(pipe);
    }
    return text;
}

// Each test draws into a new database, plots to a file in its own folder and examines the file
// with outside tools. Strokes are found again by their colour, so lines that a test must tell
// apart need different colours.
class PlotTest : public ::testing::Test {
protected:
    void SetUp() override { db = Database::createDefault(); }

    // Lineweights are hundredths of a millimetre: 50 is 0.50 mm. The returned id is what line()
    // needs to put an entity on the layer.
    ObjectId layer(const char* name, int color, int lineweight, bool plotted = true) {
        auto record = std::make_unique<LayerRecord>(name);
        record->setColorIndex(color);
        record->setLineweight(lineweight);
        record->setPlottable(plotted);
        return db->layers().add(std::move(record));
    }
    // Appends to model space, which then owns the line. The returned pointer does not own it and
    // serves for later changes, such as a colour of its own.
    Line* line(Point3d from, Point3d to, ObjectId layerId, int lineweight = kLineweightByLayer) {
        auto made = std::make_unique<Line>(from, to);
        made->setLayer(layerId);
        made->setLineweight(lineweight);
        // Taken before the move, after which the unique pointer is null.
        Line* kept = made.get();
        db->modelSpace().append(std::move(made));
        return kept;
    }
    void text(const char* content, Point3d at) {
        auto made = std::make_unique<Text>();
        made->setTextString(content);
        made->setHeight(5.0);
        made->setPosition(at);
        db->modelSpace().append(std::move(made));
    }
    // What poppler reads of the plot.
    json read(const std::filesystem::path& pdf) {
        // The quotes keep a path with spaces together as one argument of the shell command.
        return json::parse(Output(std::string(TIEFMARK_SYSTEM_PYTHON3) +
                                  " " TIEFMARK_SOURCE_DIR "/tests/gfx/read_plot.py '" + pdf.string() + "'"));
    }
    // Gives the first stroke of that colour, or null if there is none. The pointer leads into the
    // page passed in, so callers keep the page in a variable for as long as they use it.
    static const json* strokeOfColour(const json& page, const char* colour) {
        for (const json& stroke : page["strokes"])
            if (stroke["colour"] == colour) return &stroke;
        return nullptr;
    }

    std::unique_ptr<Database> db;
    testing_support::TempFolder folder;
    std::string error;
};

TEST_F(PlotTest, PagesHaveTheirPaperSizesToATenthOfAMillimetre) {
    line({0, 0, 0}, {10, 0, 0}, db->layers().lookup("0"));
    const Extents3d window({0, -1, 0}, {10, 1, 0});
    std::vector<PlotSheet> sheets;
    // Four different sizes go into one file, so the size has to change from page to page; the last
    // is a long strip.
    for (auto [w, h] : {std::pair{210.0, 297.0}, {420.0, 297.0}, {841.0, 1189.0}, {297.0, 2345.6}})
        sheets.push_back(WindowSheet(db->modelSpace(), window, w, h, 1.0));
    const auto pdf = folder.path() / "sizes.pdf";
    ASSERT_TRUE(PlotPdf(sheets, pdf, {}, error)) << error;
    const json pages = read(pdf)["pages"];
    ASSERT_EQ(pages.size(), sheets.size());
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        EXPECT_NEAR(pages[i]["width"].get<double>(), sheets[i].width, 0.1) << i;
        EXPECT_NEAR(pages[i]["height"].get<double>(), sheets[i].height, 0.1) << i;
    }
}

TEST_F(PlotTest, ALineMeasuresOnThePageAsTheScaleSaysWithItsLineweight) {
    const ObjectId thick = layer("Dick", 1, 50);
    const ObjectId thin = layer("Duenn", 3, 13);
    const ObjectId notes = layer("Notizen", 5, 25, false);
    // Each line checks one rule for the width: by layer twice, the entity's own value over its
    // layer's, the minimum for 0, and a layer that is left out.
    line({0, 0, 0}, {86, 0, 0}, thick);                         // red, 0.50 mm by layer
    line({0, 10, 0}, {86, 10, 0}, thin);                        // green, 0.13 mm by layer
    line({0, 20, 0}, {86, 20, 0}, thin, 70)->setColorIndex(4);  // cyan, its own 0.70 mm
    line({0, 30, 0}, {86, 30, 0}, thin, 0)->setColorIndex(6);   // magenta, 0.00 mm: the minimum
    line({0, 40, 0}, {86, 40, 0}, notes);                       // blue, not plotted
    const Extents3d window({0, 0, 0}, {86, 40, 0});
    const auto pdf = folder.path() / "scale.pdf";
    // 1:100 with one drawing unit a metre: 10 mm of paper per unit.
    ASSERT_TRUE(PlotPdf({WindowSheet(db->modelSpace(), window, 1189, 841, 10.0)}, pdf, {}, error)) << error;
    const json page = read(pdf)["pages"][0];

    const json* red = strokeOfColour(page, "#ff0000");
    ASSERT_TRUE(red);
    const json& points = (*red)["points"];
    ASSERT_EQ(points.size(), 2u);
    const double length = std::hypot(points[1][0].get<double>() - points[0][0].get<double>(),
                                     points[1][1].get<double>() - points[0][1].get<double>());
    // 86 units at 10 mm each. Using hypot makes the result independent of the direction in which
    // the stroke is stored.
    EXPECT_NEAR(length, 860.0, 0.05);
    // The window's centre on the sheet's centre.
    EXPECT_NEAR((points[0][0].get<double>() + points[1][0].get<double>()) / 2, 1189 / 2.0, 0.05);
    // The window's centre is at y = 20, so the line at y = 0 lies 20 units, or 200 mm, below the
    // sheet's centre: 420.5 - 200 = 220.5, counted up from the bottom edge.
    EXPECT_NEAR(points[0][1].get<double>(), 841 / 2.0 - 200.0, 0.05);

    const struct {
        const char* colour;
        double width;
    } weights[] = {{"#ff0000", 0.50}, {"#00ff00", 0.13}, {"#00ffff", 0.70}, {"#ff00ff", 0.10}};
    // The last width is the line drawn with 0, which must come out at 0.10 mm.
    for (const auto& weight : weights) {
        const json* stroke = strokeOfColour(page, weight.colour);
        ASSERT_TRUE(stroke) << weight.colour;
        EXPECT_NEAR((*stroke)["width"].get<double>(), weight.width, 0.005) << weight.colour;
    }
    EXPECT_FALSE(strokeOfColour(page, "#0000ff")) << "a layer not to be plotted";
}

TEST_F(PlotTest, MonochromePlotsEverythingBlack) {
    line({0, 0, 0}, {10, 0, 0}, layer("Rot", 1, 25));
    line({0, 5, 0}, {10, 5, 0}, layer("Gelb", 2, 25));
    PlotStyle style;
    style.monochrome = true;
    const auto pdf = folder.path() / "black.pdf";
    ASSERT_TRUE(
        PlotPdf({WindowSheet(db->modelSpace(), Extents3d({0, 0, 0}, {10, 5, 0}), 297, 210, 5.0)}, pdf, style, error))
        << error;
    const json page = read(pdf)["pages"][0];
    // The count comes first, because the loop below would also pass on a page without strokes.
    ASSERT_EQ(page["strokes"].size(), 2u);
    for (const json& stroke : page["strokes"]) EXPECT_EQ(stroke["colour"], "#000000");
}

TEST_F(PlotTest, TextsStayTextWithTheirFontsEmbedded) {
    auto bold = std::make_unique<TextStyleRecord>("Titel");
    bold->setFontFile("arialbd.ttf");
    const ObjectId boldId = db->textStyles().add(std::move(bold));
    text("Stationierung", {0, 0, 0});
    text("Querprofil 12+450", {0, 20, 0});
    // text() returns nothing, so the second text is reached as the last entity of model space.
    // Nothing may be appended in between, or the cast below would meet another type.
    db->modelSpace().entities().back()->setLayer(db->layers().lookup("0"));
    static_cast<Text*>(db->modelSpace().entities().back())->setTextStyle(boldId);
    const auto pdf = folder.path() / "texts.pdf";
    ASSERT_TRUE(
        PlotPdf({WindowSheet(db->modelSpace(), Extents3d({0, 0, 0}, {60, 25, 0}), 297, 210, 2.0)}, pdf, {}, error))
        << error;
    // The dash sends the text to standard output. Letters drawn as outlines would not be found by
    // this tool.
    const std::string text = Output("pdftotext '" + pdf.string() + "' -");
    EXPECT_NE(text.find("Stationierung"), std::string::npos) << text;
    EXPECT_NE(text.find("12+450"), std::string::npos) << text;
    const std::string fonts = Output("pdffonts '" + pdf.string() + "'");
    // The bold Arial file named by the style is expected to appear as Liberation Sans Bold.
    EXPECT_NE(fonts.find("LiberationSans-Bold"), std::string::npos) << fonts;
    // Every font is embedded ("emb" yes).
    std::istringstream rows(fonts);
    std::string row;
    // The first two rows are the table's heading and the rule under it.
    for (int n = 0; std::getline(rows, row); ++n)
        if (n >= 2) {
            EXPECT_NE(row.find(" yes "), std::string::npos) << row;
        }
}

TEST_F(PlotTest, ALayoutPlotsItsPaperSpaceAndModelSpaceThroughItsViewport) {
    line({100, 50, 0}, {150, 50, 0}, layer("Profil", 1, 35));  // 50 m of model space
    auto sheet = AddLayout(*db, "Blatt 1", 420, 297);
    ASSERT_TRUE(sheet) << sheet.error().describe();
    // What is appended to this block lies in paper space and is measured in millimetres of the
    // sheet.
    auto* paper = db->get<BlockRecord>(sheet.value().blockId);
    auto frame = std::make_unique<Line>(Point3d{20, 10, 0}, Point3d{410, 10, 0});
    frame->setColorIndex(5);
    paper->append(std::move(frame));
    ViewportData view;
    view.centre = {210, 150, 0};
    view.width = 380;
    view.height = 250;
    // The view is centred on the middle of the profile line, (125,50), which therefore falls on
    // the viewport's centre at (210,150).
    view.viewCentre = {125, 50};
    // 250 mm of viewport show 50 units, so its 380 mm of width show 76 units, from x = 87 to 163.
    // The whole profile line fits.
    view.viewHeight = 250 * 0.2;  // 1:200: 5 mm of paper per metre
    paper->append(MakeViewport(view));
    line({0, 1000, 0}, {10, 1000, 0}, layer("Ausserhalb", 3, 35));  // outside the viewport

    // The name is written in lower case to check that the lookup ignores case.
    std::optional<PlotSheet> plotted = LayoutSheet(*db, "blatt 1", error);
    ASSERT_TRUE(plotted) << error;
    const auto pdf = folder.path() / "layout.pdf";
    ASSERT_TRUE(PlotPdf({*plotted}, pdf, {}, error)) << error;
    const json page = read(pdf)["pages"][0];
    EXPECT_NEAR(page["width"].get<double>(), 420, 0.1);
    const json* profile = strokeOfColour(page, "#ff0000");
    ASSERT_TRUE(profile);
    // The line reaches 25 units to each side of the view's centre, at 5 mm each: from 85 to 335 mm
    // on the sheet.
    EXPECT_NEAR((*profile)["points"][0][0].get<double>(), 210 - 25 * 5.0, 0.05);
    EXPECT_NEAR((*profile)["points"][1][0].get<double>(), 210 + 25 * 5.0, 0.05);
    EXPECT_NEAR((*profile)["points"][0][1].get<double>(), 150, 0.05);
    const json* border = strokeOfColour(page, "#0000ff");
    ASSERT_TRUE(border) << "paper space";
    // Paper space is not scaled by the viewport: y = 10 stays 10 mm.
    EXPECT_NEAR((*border)["points"][0][1].get<double>(), 10, 0.05);
    EXPECT_FALSE(strokeOfColour(page, "#00ff00")) << "model space outside the viewport";

    // An unknown layout gives no sheet, and the error has to name it.
    EXPECT_FALSE(LayoutSheet(*db, "Blatt 9", error));
    EXPECT_NE(error.find("Blatt 9"), std::string::npos);
}

TEST_F(PlotTest, APictureFollowsThePlotAtItsResolution) {
    line({0, 0, 0}, {10, 0, 0}, layer("Rot", 1, 50));
    const auto png = folder.path() / "sheet.png";
    ASSERT_TRUE(
        PlotPng(WindowSheet(db->modelSpace(), Extents3d({0, 0, 0}, {10, 0, 0}), 297, 210, 10.0), png, 100, {}, error))
        << error;
    QImage image(QString::fromStdString(png.string()));
    // At 100 dots per inch, 297 mm are 1169.3 pixels and 210 mm are 826.8, rounded to 1169 and
    // 827.
    EXPECT_EQ(image.width(), std::lround(297 / 25.4 * 100));
    EXPECT_EQ(image.height(), std::lround(210 / 25.4 * 100));
    // 100 mm of red line across the middle.
    const int row = image.height() / 2;
    // 10 units at 10 mm make 100 mm, about 394 pixels. The stroke of 0.50 mm is nearly two pixels
    // thick, so the middle row runs through it; three pixels are allowed for the ends.
    int red = 0;
    for (int x = 0; x < image.width(); ++x)
        if (qRed(image.pixel(x, row)) > 200 && qGreen(image.pixel(x, row)) < 80) ++red;
    EXPECT_NEAR(red, 100 / 25.4 * 100, 3);

    // Refused inputs: a resolution of 0, here over an empty window, then a list without sheets,
    // then a folder that does not exist, whose name the last error must contain.
    EXPECT_FALSE(PlotPng(WindowSheet(db->modelSpace(), Extents3d(), 297, 210, 1.0), png, 0, {}, error));
    EXPECT_FALSE(PlotPdf({}, folder.path() / "none.pdf", {}, error));
    EXPECT_FALSE(PlotPdf({WindowSheet(db->modelSpace(), Extents3d(), 297, 210, 1.0)},
                         folder.path() / "missing" / "x.pdf", {}, error));
    EXPECT_NE(error.find("missing"), std::string::npos);
}

}  // namespace
}  // namespace cad
