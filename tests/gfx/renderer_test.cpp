
#include "cadhost/gfx/renderer.h"
#include "cadhost/db/attributes.h"
#include "cadhost/db/database.h"
#include "cadhost/gfx/graphics.h"
#include "cadhost/gfx/qt_graphics.h"
#include "cadhost/text/text_extents.h"
#include "fan_out_drawing.h"
#include "support/qt_environment.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <numbers>

namespace cad {
namespace {

struct Rgb {
    int r, g, b;
};
Rgb At(const PixelImage& image, int x, int y) {
    const std::uint32_t p = image.pixel(x, y);
    return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
}
bool IsWhite(Rgb c) { return c.r > 240 && c.g > 240 && c.b > 240; }
bool IsDark(Rgb c) { return c.r < 90 && c.g < 90 && c.b < 90; }
bool IsRed(Rgb c) { return c.r > 180 && c.g < 90 && c.b < 90; }
bool IsGreen(Rgb c) { return c.g > 180 && c.r < 90 && c.b < 90; }
bool IsBlue(Rgb c) { return c.b > 180 && c.r < 90 && c.g < 90; }
bool IsMagenta(Rgb c) { return c.r > 180 && c.b > 180 && c.g < 90; }

// Model space of `db` drawn into `window`, showing (0, 0) - (100, 50).
PixelImage RenderModelSpace(Database& db, OffscreenWindow& window, std::uint32_t background = 0xFFFFFF) {
    UseQtGraphics();
    GsManager* manager = GsManager::instance();
    EXPECT_NE(manager, nullptr);
    GsKernelDescriptor descriptor;
    descriptor.addRequirements(GsKernelDescriptor::k3DDrawing);
    GsKernel* kernel = manager->acquireKernel(descriptor);
    EXPECT_NE(kernel, nullptr);
    auto device = manager->createDevice(*kernel, window);
    auto model = manager->createModel(*kernel);
    auto view = kernel->createView();
    device->setBackgroundColor(background);
    device->add(view.get());
    view->setView({50, 25, 1}, {50, 25, 0}, {0, 1, 0}, 100, 50);
    view->add(&db.modelSpace(), model.get());
    view->invalidate();
    view->update();
    EXPECT_TRUE(view->isValid());
    view->eraseAll();
    return window.lastFrame();
}

// The scene spans (0, 0) - (100, 50) and is shown at 2 pixels per unit on a
// 200 x 100 device, so world (x, y) is pixel column 2x, row 100 - 2y. Lines
// lie on pixel centres (y = k + 0.25 is row 99 - 2k).
class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = Database::createDefault();
        auto& model = db->modelSpace();
        auto add = [&](std::unique_ptr<Entity> entity, int color) {
            entity->setColorIndex(color);
            return model.append(std::move(entity));
        };
        add(std::make_unique<Line>(Point3d{5, 44.75, 0}, Point3d{45, 44.75, 0}), 1);  // row 10
        // Corners in DXF order 1-2-4-3 make a square, not a bow tie.
        add(std::make_unique<Solid>(Point3d{60, 30, 0}, Point3d{90, 30, 0}, Point3d{60, 45, 0}, Point3d{90, 45, 0}), 3);

        auto blue = std::make_unique<LayerRecord>("Blau");
        blue->setColorIndex(5);
        const ObjectId blueId = db->layers().add(std::move(blue));
        auto line = std::make_unique<Line>(Point3d{5, 35.25, 0}, Point3d{45, 35.25, 0});  // row 29
        line->setLayer(blueId);
        add(std::move(line), kColorByLayer);

        auto off = std::make_unique<LayerRecord>("Aus");
        off->setOff(true);
        const ObjectId offId = db->layers().add(std::move(off));
        line = std::make_unique<Line>(Point3d{5, 30.25, 0}, Point3d{45, 30.25, 0});  // row 39
        line->setLayer(offId);
        add(std::move(line), 1);

        // A block whose line takes the colour of the reference that inserts it.
        auto block = std::make_unique<BlockRecord>("B");
        auto inner = std::make_unique<Line>(Point3d{0, 0, 0}, Point3d{10, 0, 0});
        inner->setColorIndex(kColorByBlock);
        block->append(std::move(inner));
        const ObjectId blockId = db->blocks().add(std::move(block));
        auto reference = std::make_unique<BlockReference>(Point3d{5, 20.25, 0}, blockId);  // row 59, x 5..25
        reference->setScale({2, 2, 2});
        add(std::move(reference), 6);

        auto dashed = std::make_unique<LinetypeRecord>("STRICH");
        LinetypeRecord::Element dash, gap;
        dash.length = 5.0;
        gap.length = -5.0;
        dashed->setElements({dash, gap});
        const ObjectId dashedId = db->linetypes().add(std::move(dashed));
        line = std::make_unique<Line>(Point3d{5, 5.25, 0}, Point3d{95, 5.25, 0});  // row 89
        line->setLinetype(dashedId);
        add(std::move(line), 7);
        auto polyline = std::make_unique<Polyline>();  // row 69, a vertex at x = 12
        for (double x : {5.0, 12.0, 40.0}) polyline->addVertex({x, 15.25});
        polyline->setLinetype(dashedId);
        dashedPolyline = polyline.get();
        add(std::move(polyline), 7);

        auto style = std::make_unique<TextStyleRecord>("Profil");
        style->setFontFile("arial.ttf");
        const ObjectId styleId = db->textStyles().add(std::move(style));
        auto text = std::make_unique<Text>();
        text->setTextString("H");
        text->setTextStyle(styleId);
        text->setHeight(10);
        text->setPosition({60, 10, 0});
        add(std::move(text), 1);
    }

    PixelImage render(std::uint32_t background = 0xFFFFFF) { return RenderModelSpace(*db, window, background); }

    std::unique_ptr<Database> db;
    Polyline* dashedPolyline = nullptr;
    OffscreenWindow window{{200, 100}};
};

TEST_F(RendererTest, EntitiesAppearWithTheirResolvedColours) {
    const PixelImage image = render();
    ASSERT_EQ(image.width, 200);
    ASSERT_EQ(image.height, 100);
    EXPECT_TRUE(IsRed(At(image, 50, 10)));
    EXPECT_TRUE(IsWhite(At(image, 50, 12)));
    EXPECT_TRUE(IsWhite(At(image, 95, 10))) << "the line ends at x = 45";
    EXPECT_TRUE(IsBlue(At(image, 50, 29))) << "by layer";
    EXPECT_TRUE(IsWhite(At(image, 50, 39))) << "a layer that is off is not drawn";
    EXPECT_TRUE(IsMagenta(At(image, 40, 59))) << "by block, through the scaled reference";
    EXPECT_TRUE(IsWhite(At(image, 56, 59))) << "the reference scales the line to x = 25";
    EXPECT_TRUE(IsGreen(At(image, 150, 25)));
    EXPECT_TRUE(IsGreen(At(image, 124, 25))) << "the solid's left edge middle: outside a bow tie";
    EXPECT_TRUE(IsWhite(At(image, 116, 25)));
}

TEST_F(RendererTest, CirclesAndArcsOfAUsersDrawingAreDrawn) {
    // Kept by the database as their groups; centre (50, 25), radius 10 is
    // pixel (100, 50) with 20 pixels of radius.
    auto curve = [&](const char* kind, std::vector<RawTag> tags) {
        auto entity = std::make_unique<RawEntity>(kind, std::move(tags));
        entity->setColorIndex(1);
        db->modelSpace().append(std::move(entity));
    };
    curve("CIRCLE", {{10, "50"}, {20, "25"}, {30, "0"}, {40, "10"}});
    PixelImage image = render();
    // The curve's antialiased ink shares its colour between neighbouring pixels.
    auto redNear = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const Rgb c = At(image, x + dx, y + dy);
                if (c.r > 200 && c.g < 160 && c.b < 160) return true;
            }
        return false;
    };
    EXPECT_TRUE(redNear(120, 50));
    EXPECT_TRUE(redNear(80, 50));
    EXPECT_TRUE(redNear(100, 30));
    EXPECT_TRUE(IsWhite(At(image, 100, 50))) << "a circle is not filled";

    db->modelSpace().entities().back()->erase();
    curve("ARC", {{10, "50"}, {20, "25"}, {40, "10"}, {50, "0"}, {51, "90"}});
    image = render();
    EXPECT_TRUE(redNear(114, 36)) << "on the quarter from 0 to 90 degrees";
    EXPECT_FALSE(redNear(80, 50)) << "the arc ends at 90 degrees";

    // Read from a file, such an entity names its layer among its groups.
    db->modelSpace().entities().back()->erase();
    db->modelSpace().append(std::make_unique<RawEntity>(
        "CIRCLE", std::vector<RawTag>{
                      {100, "AcDbEntity"}, {8, "Blau"}, {100, "AcDbCircle"}, {10, "50"}, {20, "25"}, {40, "10"}}));
    image = render();
    bool blue = false;
    for (int dx = -1; dx <= 1; ++dx) {
        const Rgb c = At(image, 120 + dx, 50);
        blue = blue || (c.b > 200 && c.r < 160 && c.g < 160);
    }
    EXPECT_TRUE(blue && !redNear(120, 50)) << "by layer, from the layer its groups name";
}

TEST_F(RendererTest, SolidHatchesOfAUsersDrawingAreFilled) {
    // A square of polyline boundary (10..30 x 30..45) and a half disc of edges
    // (a line and an arc) around (50, 10), both solid and red.
    auto hatch = std::make_unique<RawEntity>(
        "HATCH", std::vector<RawTag>{
                     {10, "0"},   {20, "0"},  {30, "0"},  {2, "SOLID"}, {70, "1"},  {71, "0"},  {91, "2"},  {92, "2"},
                     {72, "0"},   {73, "1"},  {93, "4"},  {10, "10"},   {20, "30"}, {10, "30"}, {20, "30"}, {10, "30"},
                     {20, "45"},  {10, "10"}, {20, "45"}, {97, "0"},    {92, "1"},  {93, "2"},  {72, "1"},  {10, "40"},
                     {20, "10"},  {11, "60"}, {21, "10"}, {72, "2"},    {10, "50"}, {20, "10"}, {40, "10"}, {50, "0"},
                     {51, "180"}, {73, "1"},  {97, "0"},  {75, "1"},    {76, "1"},  {98, "0"}});
    hatch->setColorIndex(1);
    db->modelSpace().append(std::move(hatch));
    const PixelImage image = render();
    EXPECT_TRUE(IsRed(At(image, 40, 25))) << "inside the square";
    EXPECT_TRUE(IsRed(At(image, 100, 74))) << "inside the half disc";
    EXPECT_FALSE(IsRed(At(image, 100, 84))) << "below the half disc's straight edge";
}

TEST_F(RendererTest, MultilineTextOfAUsersDrawingShowsItsLinesWithoutFormatting) {
    for (Entity* entity : db->modelSpace().entities()) entity->erase();
    // Two lines of height 5 hanging from (10, 45): "AB" on the base line
    // y = 40 (rows 10 to 20), "CD" 5/3 of the height lower (rows 27 to 37).
    auto text = std::make_unique<RawEntity>(
        "MTEXT",
        std::vector<RawTag>{{10, "10"}, {20, "45"}, {30, "0"}, {40, "5"}, {71, "1"}, {1, "{\\fArial|b0|i0;AB}\\PCD"}});
    text->setColorIndex(1);
    db->modelSpace().append(std::move(text));
    const PixelImage image = render();
    auto redIn = [&](int left, int right, int top, int bottom) {
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                if (const Rgb c = At(image, x, y); c.r > 200 && c.g < 160) return true;
        return false;
    };
    EXPECT_TRUE(redIn(20, 34, 10, 20)) << "the first line";
    EXPECT_TRUE(redIn(20, 34, 27, 37)) << "the second line";
    EXPECT_FALSE(redIn(20, 60, 22, 25)) << "between the lines";
    EXPECT_FALSE(redIn(40, 199, 0, 99)) << "the formatting codes are not drawn";
}

// Attributes show as texts: a reference's attributes (not an invisible one),
// a constant definition through its block, a definition on its own by its
// tag; a block's other definitions stay unseen (a reference made without
// attributes shows nothing of them).
TEST_F(RendererTest, AttributesAndTheirDefinitionsShowAsTexts) {
    for (Entity* entity : db->modelSpace().entities()) entity->erase();
    const auto definition = [](const char* tag, const char* value, const char* x, const char* y, int color, int flags) {
        return std::make_unique<RawEntity>("ATTDEF", std::vector<RawTag>{{100, "AcDbEntity"},
                                                                         {62, std::to_string(color)},
                                                                         {100, "AcDbText"},
                                                                         {10, x},
                                                                         {20, y},
                                                                         {30, "0"},
                                                                         {40, "8"},
                                                                         {1, value},
                                                                         {7, "Profil"},
                                                                         {100, "AcDbAttributeDefinition"},
                                                                         {3, ""},
                                                                         {2, tag},
                                                                         {70, std::to_string(flags)}});
    };
    auto block = std::make_unique<BlockRecord>("SCHILD");
    block->append(definition("FELD", "XX", "0", "0", 1, 0));                        // red
    block->append(definition("FIRMA", "KK", "30", "0", 3, kAttributeConstant));     // green
    block->append(definition("GEHEIM", "GG", "0", "-15", 6, kAttributeInvisible));  // magenta
    const ObjectId blockId = db->blocks().add(std::move(block));
    ASSERT_FALSE(InsertWithAttributes(db->modelSpace(), std::make_unique<BlockReference>(Point3d{5, 35, 0}, blockId),
                                      [](const AttributeData&) { return std::optional<std::string>("AB"); })
                     .isNull());
    db->modelSpace().append(std::make_unique<BlockReference>(Point3d{60, 5, 0}, blockId));
    db->modelSpace().append(definition("TAG", "vorgabe", "60", "35", 5, 0));  // blue, on its own
    const PixelImage image = render();
    const auto anyIn = [&](int left, int right, int top, int bottom, bool (*is)(Rgb)) {
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                if (is(At(image, x, y))) return true;
        return false;
    };
    EXPECT_TRUE(anyIn(10, 45, 12, 32, IsRed)) << "the reference's attribute";
    EXPECT_TRUE(anyIn(70, 105, 12, 32, IsGreen)) << "the constant definition";
    EXPECT_FALSE(anyIn(0, 199, 0, 99, IsMagenta)) << "the invisible attribute";
    EXPECT_TRUE(anyIn(120, 175, 12, 32, IsBlue)) << "a definition on its own shows its tag";
    EXPECT_FALSE(anyIn(115, 175, 74, 99, IsRed)) << "a reference without attributes shows no definition";
    EXPECT_TRUE(anyIn(180, 199, 74, 99, IsGreen)) << "but its constant one";
}

// A right-aligned multi-line text standing right of the frame runs into it:
// the box that fits the drawing to a view and the one the frame is tested
// against are one, and hold its letters.
TEST_F(RendererTest, MultilineTextReachingIntoTheFrameIsDrawnAndInTheExtents) {
    for (Entity* entity : db->modelSpace().entities()) entity->erase();
    auto text = std::make_unique<RawEntity>(
        "MTEXT", std::vector<RawTag>{{10, "130"}, {20, "30"}, {40, "5"}, {71, "3"}, {1, "HHHHHHHHHHHHHHHH"}});
    text->setColorIndex(1);
    db->modelSpace().append(std::move(text));
    const Extents3d box = db->extents();
    EXPECT_NEAR(box.maxPoint().x, 130, 1e-9);
    EXPECT_LT(box.minPoint().x, 60);
    EXPECT_NEAR(box.minPoint().y, 25, 1e-9);
    const PixelImage image = render();
    bool ink = false;
    for (int y = 40; y < 50 && !ink; ++y)
        for (int x = 120; x < 200 && !ink; ++x) ink = IsRed(At(image, x, y));
    EXPECT_TRUE(ink) << "its first letters, inside the frame";
}

// Ink of any strong colour in the 3 x 3 pixels around world (x, y).
bool InkNear(const PixelImage& image, double x, double y) {
    const int px = static_cast<int>(std::floor(2 * x)), py = static_cast<int>(std::floor(100 - 2 * y));
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            if (px + dx < 0 || py + dy < 0 || px + dx >= image.width || py + dy >= image.height) continue;
            const Rgb c = At(image, px + dx, py + dy);
            if (c.r < 200 || c.g < 200 || c.b < 200) return true;
        }
    return false;
}

bool Blank(const PixelImage& image) {
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (!IsWhite(At(image, x, y))) return false;
    return true;
}

// Points, ellipses and splines, kept by the database as their groups, each
// alone in the scene: ink where the curve runs, none where it does not.
TEST_F(RendererTest, PointsEllipsesAndSplinesOfAUsersDrawingAreDrawn) {
    struct Case {
        const char* name;
        const char* kind;
        std::vector<RawTag> tags;
        std::vector<Point2d> inked, blank;
    };
    const std::vector<RawTag> quadratic = {
        {100, "AcDbEntity"}, {8, "0"},   {100, "AcDbSpline"}, {70, "8"},  {71, "2"},  {72, "6"},  {73, "3"},  {40, "0"},
        {40, "0"},           {40, "0"},  {40, "1"},           {40, "1"},  {40, "1"},  {10, "10"}, {20, "10"}, {30, "0"},
        {10, "50"},          {20, "45"}, {30, "0"},           {10, "90"}, {20, "10"}, {30, "0"}};
    std::vector<RawTag> rational = quadratic;
    rational[3].value = "12";  // planar, rational
    for (const char* weight : {"1", "3", "1"}) rational.push_back({41, weight});
    const double r2 = std::sqrt(0.5);
    const Case cases[] = {
        {"point", "POINT", {{10, "50"}, {20, "25"}, {30, "0"}}, {{50, 25}}, {{52.5, 25}}},
        {"ellipse",
         "ELLIPSE",
         {{10, "50"},
          {20, "25"},
          {30, "0"},
          {11, "20"},
          {21, "0"},
          {31, "0"},
          {40, "0.5"},
          {41, "0"},
          {42, "6.283185307179586"}},
         {{70, 25}, {30, 25}, {50, 35}, {50, 15}},
         {{50, 25}, {50, 45}, {75, 25}}},
        // The quarter from the end of the major axis to the end of the minor.
        {"elliptical arc",
         "ELLIPSE",
         {{10, "50"}, {20, "25"}, {11, "20"}, {21, "0"}, {40, "0.5"}, {41, "0"}, {42, "1.5707963267948966"}},
         {{50 + 20 * r2, 25 + 10 * r2}},
         {{30, 25}, {50, 15}, {50 + 20 * r2, 25 - 10 * r2}}},
        // Seen from below the minor axis points the other way.
        {"elliptical arc, normal down",
         "ELLIPSE",
         {{10, "50"},
          {20, "25"},
          {11, "20"},
          {21, "0"},
          {210, "0"},
          {220, "0"},
          {230, "-1"},
          {40, "0.5"},
          {41, "0"},
          {42, "1.5707963267948966"}},
         {{50 + 20 * r2, 25 - 10 * r2}},
         {{50 + 20 * r2, 25 + 10 * r2}}},
        // A quadratic piece: its middle lies half way to the control point.
        {"spline", "SPLINE", quadratic, {{10, 10}, {50, 27.5}, {90, 10}, {30, 23.75}}, {{50, 45}, {50, 20}}},
        // A weight of 3 on the middle point pulls the curve towards it.
        {"rational spline", "SPLINE", rational, {{50, 36.25}}, {{50, 27.5}}},
        {"spline of fit points",
         "SPLINE",
         {{70, "8"}, {71, "3"}, {74, "3"}, {11, "10"}, {21, "40"}, {11, "50"}, {21, "10"}, {11, "90"}, {21, "40"}},
         {{30, 25}, {70, 25}},
         {{50, 40}}},
    };
    for (Entity* entity : db->modelSpace().entities()) entity->erase();
    for (const Case& c : cases) {
        auto entity = std::make_unique<RawEntity>(c.kind, c.tags);
        entity->setColorIndex(1);
        Entity* added = entity.get();
        db->modelSpace().append(std::move(entity));
        const PixelImage image = render();
        for (const Point2d& p : c.inked)
            EXPECT_TRUE(InkNear(image, p.x, p.y)) << c.name << " at " << p.x << ", " << p.y;
        for (const Point2d& p : c.blank)
            EXPECT_FALSE(InkNear(image, p.x, p.y)) << c.name << " at " << p.x << ", " << p.y;
        added->erase();
    }
}

// Broken groups of a user's drawing draw nothing and never crash.
TEST_F(RendererTest, MalformedKeptEntitiesDrawNothing) {
    auto spline = [](std::vector<RawTag> knots, std::vector<RawTag> rest) {
        std::vector<RawTag> tags{{71, "2"}};
        tags.insert(tags.end(), knots.begin(), knots.end());
        tags.insert(tags.end(), rest.begin(), rest.end());
        return tags;
    };
    const std::vector<RawTag> points = {{10, "10"}, {20, "10"}, {10, "50"}, {20, "45"}, {10, "90"}, {20, "10"}};
    const std::vector<RawTag> knots = {{40, "0"}, {40, "0"}, {40, "0"}, {40, "1"}, {40, "1"}, {40, "1"}};
    struct Case {
        const char* name;
        const char* kind;
        std::vector<RawTag> tags;
    };
    const Case cases[] = {
        {"spline, a knot short", "SPLINE", spline({knots.begin(), knots.end() - 1}, points)},
        {"spline, a knot too many", "SPLINE",
         spline(
             [&] {
                 auto k = knots;
                 k.push_back({40, "1"});
                 return k;
             }(),
             points)},
        {"spline, knots decreasing", "SPLINE",
         spline({{40, "0"}, {40, "0"}, {40, "1"}, {40, "0.5"}, {40, "1"}, {40, "1"}}, points)},
        {"spline, no parameter range", "SPLINE",
         spline({{40, "1"}, {40, "1"}, {40, "1"}, {40, "1"}, {40, "1"}, {40, "1"}}, points)},
        {"spline, knot not a number", "SPLINE",
         spline({{40, "0"}, {40, "0"}, {40, "0"}, {40, "nan"}, {40, "1"}, {40, "1"}}, points)},
        {"spline, point not a number", "SPLINE",
         spline(knots, {{10, "10"}, {20, "inf"}, {10, "50"}, {20, "45"}, {10, "90"}, {20, "10"}})},
        {"spline, degree 0", "SPLINE",
         [&] {
             auto t = spline(knots, points);
             t[0].value = "0";
             return t;
         }()},
        {"spline, degree beyond its points", "SPLINE",
         [&] {
             auto t = spline(knots, points);
             t[0].value = "7";
             return t;
         }()},
        {"spline, degree not a number", "SPLINE",
         [&] {
             auto t = spline(knots, points);
             t[0].value = "1e300";
             return t;
         }()},
        {"spline, weight 0", "SPLINE",
         [&] {
             auto t = spline(knots, points);
             for (const char* w : {"1", "0", "1"}) t.push_back({41, w});
             return t;
         }()},
        {"spline, weights missing", "SPLINE",
         [&] {
             auto t = spline(knots, points);
             t.push_back({41, "2"});
             return t;
         }()},
        {"spline, coordinate without its point", "SPLINE", {{71, "1"}, {20, "5"}, {40, "0"}}},
        {"spline, one fit point", "SPLINE", {{11, "10"}, {21, "10"}}},
        {"spline, nothing", "SPLINE", {}},
        {"ellipse, ratio 0", "ELLIPSE", {{10, "50"}, {20, "25"}, {11, "20"}, {21, "0"}, {40, "0"}}},
        {"ellipse, no axis", "ELLIPSE", {{10, "50"}, {20, "25"}, {40, "0.5"}}},
        {"ellipse, centre not a number", "ELLIPSE", {{10, "nan"}, {20, "25"}, {11, "20"}, {21, "0"}, {40, "0.5"}}},
        {"ellipse, no normal",
         "ELLIPSE",
         {{10, "50"}, {20, "25"}, {11, "20"}, {21, "0"}, {40, "0.5"}, {210, "0"}, {220, "0"}, {230, "0"}}},
        {"point without y", "POINT", {{10, "50"}}},
        {"dimension without its block", "DIMENSION", {{2, "*D99"}, {10, "50"}, {20, "25"}}},
        {"dimension without a block name", "DIMENSION", {{10, "50"}, {20, "25"}}},
        {"hatch, spline edge without its knots",
         "HATCH",
         {{70, "1"},
          {91, "1"},
          {92, "1"},
          {93, "1"},
          {72, "4"},
          {94, "2"},
          {73, "0"},
          {74, "0"},
          {95, "6"},
          {96, "3"},
          {10, "10"},
          {20, "10"},
          {97, "0"}}},
        {"hatch, ellipse edge of ratio 0",
         "HATCH",
         {{70, "1"},
          {91, "1"},
          {92, "1"},
          {93, "1"},
          {72, "3"},
          {10, "50"},
          {20, "25"},
          {11, "10"},
          {21, "0"},
          {40, "0"},
          {50, "0"},
          {51, "360"},
          {73, "1"},
          {97, "0"}}},
        {"hatch, edge of an unknown kind",
         "HATCH",
         {{70, "1"}, {91, "1"}, {92, "1"}, {93, "1"}, {72, "5"}, {10, "50"}, {20, "25"}, {97, "0"}}},
    };
    for (Entity* entity : db->modelSpace().entities()) entity->erase();
    for (const Case& c : cases) {
        auto entity = std::make_unique<RawEntity>(c.kind, c.tags);
        entity->setColorIndex(1);
        Entity* added = entity.get();
        db->modelSpace().append(std::move(entity));
        EXPECT_TRUE(Blank(render())) << c.name;
        added->erase();
    }
    // Enormous curves end in bounded time.
    db->modelSpace().append(std::make_unique<RawEntity>(
        "ELLIPSE", std::vector<RawTag>{{10, "50"}, {20, "25"}, {11, "1e300"}, {21, "0"}, {40, "1e-300"}}));
    db->modelSpace().append(std::make_unique<RawEntity>(
        "SPLINE", spline(knots, {{10, "-1e300"}, {20, "10"}, {10, "50"}, {20, "1e300"}, {10, "1e300"}, {20, "10"}})));
    render();
}

// Kinds of older drawings, read from a file: a closed 2D polyline of
// vertices with an arc (half a circle around (40, 25) to the right), and a
// 3D face with its top edge hidden.
TEST(OldDrawingKinds, PolylinesOfVerticesAndFacesAreDrawn) {
    std::string text;
    for (const auto& [code, value] : std::vector<std::pair<int, const char*>>{
             {0, "SECTION"}, {2, "ENTITIES"}, {0, "POLYLINE"}, {8, "0"},      {62, "1"},  {66, "1"},     {10, "0"},
             {20, "0"},      {30, "0"},       {70, "1"},       {0, "VERTEX"}, {8, "0"},   {10, "10"},    {20, "10"},
             {30, "0"},      {0, "VERTEX"},   {8, "0"},        {10, "40"},    {20, "10"}, {30, "0"},     {42, "1"},
             {0, "VERTEX"},  {8, "0"},        {10, "40"},      {20, "40"},    {30, "0"},  {0, "SEQEND"}, {8, "0"},
             {0, "3DFACE"},  {8, "0"},        {62, "1"},       {10, "60"},    {20, "10"}, {30, "0"},     {11, "90"},
             {21, "10"},     {31, "0"},       {12, "90"},      {22, "40"},    {32, "0"},  {13, "60"},    {23, "40"},
             {33, "0"},      {70, "4"},       {0, "ENDSEC"},   {0, "EOF"}})
        text += std::to_string(code) + "\n" + value + "\n";
    auto read = Database::readDxfText(text, "alt.dxf");
    ASSERT_TRUE(read) << read.error().describe();
    auto db = std::move(read).value();
    OffscreenWindow window({200, 100});
    const PixelImage image = RenderModelSpace(*db, window);
    struct Probe {
        const char* what;
        double x, y;
        bool inked;
    };
    const Probe probes[] = {
        {"polyline, first segment", 25, 10, true},   {"polyline, arc", 55, 25, true},
        {"polyline, closing segment", 25, 25, true}, {"inside the arc", 45, 25, false},
        {"face, first edge", 75, 10, true},          {"face, second edge", 90, 25, true},
        {"face, fourth edge", 60, 25, true},         {"face, hidden third edge", 75, 40, false},
    };
    for (const Probe& p : probes) EXPECT_EQ(InkNear(image, p.x, p.y), p.inked) << p.what;
}

// One renderer keeps what it read of kept entities between frames: an
// entity moved out of view and back is drawn where it is now.
TEST_F(RendererTest, KeptEntitiesAreDrawnWhereTheyAreNow) {
    for (Entity* entity : db->modelSpace().entities()) entity->erase();
    auto circle = std::make_unique<RawEntity>("CIRCLE", std::vector<RawTag>{{10, "-100"}, {20, "25"}, {40, "10"}});
    circle->setColorIndex(1);
    RawEntity* kept = circle.get();
    db->modelSpace().append(std::move(circle));
    BlockRenderer renderer;
    auto frame = [&] {
        QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        renderer.draw(painter, db->modelSpace(), Matrix3d::scaling(2.0), 100);
        painter.end();
        PixelImage pixels(200, 100, 0);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x) pixels.pixels[static_cast<std::size_t>(y * 200 + x)] = image.pixel(x, y);
        return pixels;
    };
    EXPECT_TRUE(Blank(frame())) << "out of view";
    ASSERT_TRUE(kept->transformBy(Matrix3d::translation({150, 0, 0})));
    EXPECT_TRUE(InkNear(frame(), 60, 25)) << "moved into view";
    ASSERT_TRUE(kept->transformBy(Matrix3d::translation({-150, 0, 0})));
    EXPECT_TRUE(Blank(frame())) << "and out again";
}

// A dimension shows the anonymous block that its groups name, with the
// dimension's colour and layer for what the block leaves to them.
TEST_F(RendererTest, DimensionsAreDrawnAsTheirBlocks) {
    for (Entity* entity : db->modelSpace().entities()) entity->erase();
    auto block = std::make_unique<BlockRecord>("*D1");
    auto line = std::make_unique<Line>(Point3d{10, 10.25, 0}, Point3d{90, 10.25, 0});  // row 79
    line->setColorIndex(kColorByBlock);
    block->append(std::move(line));
    block->append(std::make_unique<Line>(Point3d{10, 20.25, 0}, Point3d{90, 20.25, 0}));  // row 59, by layer
    db->blocks().add(std::move(block));
    db->modelSpace().append(std::make_unique<RawEntity>("DIMENSION", std::vector<RawTag>{{100, "AcDbEntity"},
                                                                                         {8, "Blau"},
                                                                                         {62, "1"},
                                                                                         {100, "AcDbDimension"},
                                                                                         {2, "*D1"},
                                                                                         {10, "90"},
                                                                                         {20, "10"},
                                                                                         {30, "0"},
                                                                                         {70, "32"}}));
    const PixelImage image = render();
    EXPECT_TRUE(IsRed(At(image, 100, 79))) << "by block: the dimension's colour";
    EXPECT_TRUE(IsBlue(At(image, 100, 59))) << "on layer 0: the dimension's layer";
    EXPECT_TRUE(IsWhite(At(image, 100, 69)));
}

// Boundary edges of ellipses and splines: a solid ellipse around (30, 25)
// (axes 15 and 7.5), and a region from y = 10 up to a quadratic spline
// whose top is (75, 27.5).
TEST_F(RendererTest, HatchesBoundedByEllipsesAndSplinesAreFilled) {
    for (Entity* entity : db->modelSpace().entities()) entity->erase();
    auto hatch = std::make_unique<RawEntity>(
        "HATCH", std::vector<RawTag>{{100, "AcDbEntity"},
                                     {8, "0"},
                                     {100, "AcDbHatch"},
                                     {10, "0"},
                                     {20, "0"},
                                     {30, "0"},
                                     {210, "0"},
                                     {220, "0"},
                                     {230, "1"},
                                     {2, "SOLID"},
                                     {70, "1"},
                                     {71, "0"},
                                     {91, "2"},
                                     // an ellipse edge, all round
                                     {92, "1"},
                                     {93, "1"},
                                     {72, "3"},
                                     {10, "30"},
                                     {20, "25"},
                                     {11, "15"},
                                     {21, "0"},
                                     {40, "0.5"},
                                     {50, "0"},
                                     {51, "360"},
                                     {73, "1"},
                                     {97, "0"},
                                     // a line and a spline edge; its fit count (97) before the loop's source count
                                     {92, "1"},
                                     {93, "2"},
                                     {72, "1"},
                                     {10, "60"},
                                     {20, "10"},
                                     {11, "90"},
                                     {21, "10"},
                                     {72, "4"},
                                     {94, "2"},
                                     {73, "0"},
                                     {74, "0"},
                                     {95, "6"},
                                     {96, "3"},
                                     {40, "0"},
                                     {40, "0"},
                                     {40, "0"},
                                     {40, "1"},
                                     {40, "1"},
                                     {40, "1"},
                                     {10, "90"},
                                     {20, "10"},
                                     {10, "75"},
                                     {20, "45"},
                                     {10, "60"},
                                     {20, "10"},
                                     {97, "0"},
                                     {97, "0"},
                                     {75, "1"},
                                     {76, "1"},
                                     {98, "0"}});
    hatch->setColorIndex(1);
    db->modelSpace().append(std::move(hatch));
    PixelImage image = render();
    EXPECT_TRUE(IsRed(At(image, 2 * 42, 50))) << "inside the ellipse near its end";
    EXPECT_TRUE(IsRed(At(image, 60, 100 - 2 * 31))) << "inside, below the top of the minor axis";
    EXPECT_TRUE(IsWhite(At(image, 60, 100 - 2 * 34))) << "above the ellipse";
    EXPECT_TRUE(IsWhite(At(image, 2 * 46, 50))) << "beyond the major axis";
    EXPECT_TRUE(IsRed(At(image, 150, 100 - 2 * 20))) << "under the spline";
    EXPECT_TRUE(IsWhite(At(image, 150, 100 - 2 * 31))) << "above the spline";
    EXPECT_TRUE(IsWhite(At(image, 2 * 62, 100 - 2 * 20))) << "outside the spline's bend";

    // A clockwise half ellipse: angles measured the other way round, from 0 to
    // 180 degrees clockwise is the lower half.
    db->modelSpace().entities().back()->erase();
    hatch = std::make_unique<RawEntity>("HATCH", std::vector<RawTag>{{70, "1"},
                                                                     {91, "1"},
                                                                     {92, "1"},
                                                                     {93, "2"},
                                                                     {72, "3"},
                                                                     {10, "30"},
                                                                     {20, "25"},
                                                                     {11, "15"},
                                                                     {21, "0"},
                                                                     {40, "0.5"},
                                                                     {50, "0"},
                                                                     {51, "180"},
                                                                     {73, "0"},
                                                                     {72, "1"},
                                                                     {10, "15"},
                                                                     {20, "25"},
                                                                     {11, "45"},
                                                                     {21, "25"},
                                                                     {97, "0"}});
    hatch->setColorIndex(1);
    db->modelSpace().append(std::move(hatch));
    image = render();
    EXPECT_TRUE(IsRed(At(image, 60, 100 - 2 * 21))) << "the lower half";
    EXPECT_TRUE(IsWhite(At(image, 60, 100 - 2 * 29))) << "not the upper half";
}

// Only a box decides that an entity cannot show: whatever reaches into the
// frame from outside it is still drawn, and later entities cover earlier ones.
TEST_F(RendererTest, EntitiesReachingIntoTheFrameFromOutsideAreDrawn) {
    for (Entity* entity : db->modelSpace().entities()) entity->erase();
    auto& model = db->modelSpace();
    // A circle around a centre left of the frame, running through x = 10.
    model.append(std::make_unique<RawEntity>("CIRCLE", std::vector<RawTag>{{10, "-30"}, {20, "25"}, {40, "40"}}));
    // An arc of a polyline whose vertices lie above the frame, bulging down to y = 40.
    auto polyline = std::make_unique<Polyline>();
    polyline->addVertex({40, 60}, 1.0);  // a half circle of radius 20 around (60, 60)
    polyline->addVertex({80, 60});
    model.append(std::move(polyline));
    // A block reference far away whose block's line comes back to the frame.
    auto block = std::make_unique<BlockRecord>("Fern");
    block->append(std::make_unique<Line>(Point3d{-1000, -994.75, 0}, Point3d{-900, -994.75, 0}));  // row 89
    const ObjectId farId = db->blocks().add(std::move(block));
    model.append(std::make_unique<BlockReference>(Point3d{1000, 1000, 0}, farId));
    // A text standing left of the frame whose letters run into it.
    auto text = std::make_unique<Text>();
    text->setTextString("HHHHHHHHHH");
    text->setHeight(5);
    text->setPosition({-20, 15, 0});
    model.append(std::move(text));
    // Two squares over each other: the later one shows.
    auto red = std::make_unique<Solid>(Point3d{85, 20, 0}, Point3d{95, 20, 0}, Point3d{85, 30, 0}, Point3d{95, 30, 0});
    red->setColorIndex(1);
    model.append(std::move(red));
    auto green =
        std::make_unique<Solid>(Point3d{88, 23, 0}, Point3d{98, 23, 0}, Point3d{88, 33, 0}, Point3d{98, 33, 0});
    green->setColorIndex(3);
    model.append(std::move(green));

    const PixelImage image = render();
    EXPECT_TRUE(InkNear(image, 10, 25)) << "the circle";
    EXPECT_TRUE(InkNear(image, 60, 40)) << "the polyline's arc";
    EXPECT_TRUE(IsDark(At(image, 100, 89))) << "the referenced block's line";
    bool textInk = false;
    for (int y = 55; y < 85 && !textInk; ++y)
        for (int x = 0; x < 40 && !textInk; ++x) textInk = IsDark(At(image, x, y));
    EXPECT_TRUE(textInk) << "the text's letters";
    EXPECT_TRUE(IsGreen(At(image, 182, 50))) << "the later square over the earlier";
    EXPECT_TRUE(IsRed(At(image, 174, 56))) << "the earlier square where the later leaves it";
}

TEST_F(RendererTest, LinetypePatternsAreDrawnInDrawingUnitsTimesLtscale) {
    PixelImage image = render();
    // Dashes of 5 units (10 pixels) from x = 5: dash 10-20, gap 20-30, dash 30-40.
    EXPECT_TRUE(IsDark(At(image, 15, 89)));
    EXPECT_TRUE(IsWhite(At(image, 25, 89)));
    EXPECT_TRUE(IsDark(At(image, 35, 89)));
    // A polyline starts the pattern again at each vertex: a dash from x = 12
    // (pixels 24-34), where the pattern from x = 5 would have its gap.
    EXPECT_TRUE(IsDark(At(image, 27, 69)));
    EXPECT_TRUE(IsWhite(At(image, 37, 69)));
    dashedPolyline->data().plinegen = true;  // ... unless it runs on through the vertices
    image = render();
    EXPECT_TRUE(IsWhite(At(image, 27, 69)));
    EXPECT_TRUE(IsDark(At(image, 37, 69)));

    db->setLtscale(2.0);
    image = render();
    EXPECT_TRUE(IsDark(At(image, 25, 89)));
    EXPECT_TRUE(IsWhite(At(image, 35, 89)));
}

TEST_F(RendererTest, ColourSevenContrastsWithTheBackground) {
    const PixelImage image = render(0x000000);
    const Rgb dash = At(image, 15, 89);
    EXPECT_TRUE(dash.r > 200 && dash.g > 200 && dash.b > 200);
}

// The renderer and the text extents follow one size rule: the ink lies in
// the measured box.
TEST_F(RendererTest, TextInkFillsItsMeasuredExtents) {
    const PixelImage image = render();
    const Extents3d box = TextExtents("arial.ttf", "H", 10);
    ASSERT_FALSE(box.isEmpty());
    const double left = 2 * (60 + box.minPoint().x), right = 2 * (60 + box.maxPoint().x);
    const double top = 100 - 2 * (10 + box.maxPoint().y), bottom = 100 - 2 * (10 + box.minPoint().y);
    int minX = 1000, maxX = -1, minY = 1000, maxY = -1;
    for (int y = 50; y < 85; ++y) {
        for (int x = 110; x < 200; ++x) {
            const Rgb c = At(image, x, y);
            if (c.r > 150 && c.g < 150) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    EXPECT_NEAR(minX, left, 1.0);
    EXPECT_NEAR(maxX + 1, right, 1.0);
    EXPECT_NEAR(minY, top, 1.0);
    EXPECT_NEAR(maxY + 1, bottom, 1.0);
    EXPECT_NEAR(bottom - top, 20.0, 1.0) << "a capital is as high as the text height";
    // The bar of the H, half way up.
    EXPECT_TRUE(IsRed(At(image, static_cast<int>((left + right) / 2), static_cast<int>((top + bottom) / 2))));
}

// Every placement of a text draws its ink where the drawing's extents of
// that text say it is (for texts along the axes: turned by another angle,
// the extents are those of the turned frame, larger than the ink).
TEST(TextPlacement, InkLiesInTheTextsGeometricExtents) {
    struct Case {
        const char* name;
        int horizontal, vertical;
        double rotation, widthFactor;
        Point3d alignment;
    };
    const Case cases[] = {
        {"left", Text::Left, Text::Baseline, 0.0, 1.0, {}},
        {"centre", Text::Center, Text::Baseline, 0.0, 1.0, {50, 20, 0}},
        {"right top", Text::Right, Text::Top, 0.0, 1.0, {90, 30, 0}},
        {"middle", Text::Middle, Text::Baseline, 0.0, 1.0, {50, 25, 0}},
        {"bottom, wide", Text::Left, Text::Bottom, 0.0, 2.0, {10, 15, 0}},
        {"turned up", Text::Left, Text::Baseline, std::numbers::pi / 2, 1.0, {}},
        {"aligned", Text::Aligned, Text::Baseline, 0.0, 1.0, {95, 20, 0}},
        {"fit", Text::Fit, Text::Baseline, 0.0, 1.0, {60, 20, 0}},
    };
    for (const Case& c : cases) {
        auto db = Database::createDefault();
        auto style = std::make_unique<TextStyleRecord>("Profil");
        style->setFontFile("arial.ttf");
        const ObjectId styleId = db->textStyles().add(std::move(style));
        auto text = std::make_unique<Text>();
        text->setTextString("Höhe 12");
        text->setTextStyle(styleId);
        text->setHeight(6);
        text->setPosition(c.rotation != 0.0 ? Point3d{50, 5, 0} : Point3d{10, 20, 0});
        text->setHorizontalMode(c.horizontal);
        text->setVerticalMode(c.vertical);
        text->setRotation(c.rotation);
        text->setWidthFactor(c.widthFactor);
        text->setAlignmentPoint(c.alignment);
        text->setColorIndex(1);
        const Text* placed = text.get();
        db->modelSpace().append(std::move(text));
        const Extents3d box = placed->geomExtents();
        ASSERT_FALSE(box.isEmpty()) << c.name;

        // 4 pixels per unit on a 400 x 200 device showing (0, 0) - (100, 50).
        OffscreenWindow window({400, 200});
        const PixelImage image = RenderModelSpace(*db, window);
        int minX = 1000, maxX = -1, minY = 1000, maxY = -1;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const Rgb p = At(image, x, y);
                if (p.r > 150 && p.g < 150) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x + 1);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y + 1);
                }
            }
        ASSERT_GE(maxX, 0) << c.name << ": nothing drawn";
        EXPECT_NEAR(minX, 4 * box.minPoint().x, 1.5) << c.name;
        EXPECT_NEAR(maxX, 4 * box.maxPoint().x, 1.5) << c.name;
        EXPECT_NEAR(minY, 200 - 4 * box.maxPoint().y, 1.5) << c.name;
        EXPECT_NEAR(maxY, 200 - 4 * box.minPoint().y, 1.5) << c.name;
    }
}

// The frame's work inside references is bounded: a drawing of a hundred
// million lines along nested references stops at the limit and says so;
// below it everything is drawn.
TEST(NestedReferences, FrameWorkStopsAtTheLimitAndSaysSo) {
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    const Matrix3d toDevice = Matrix3d::scaling(2.0);
    BlockRenderer renderer;
    RenderOptions options;
    options.nestedEntityLimit = 20000;

    auto small = FanOutDrawing(10, 3);  // 1110 entities inside references
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        EXPECT_TRUE(renderer.draw(painter, small->modelSpace(), toDevice, image.height(), options));
    }
    bool red = false;  // the lines lie from device (80, 60) up and right
    for (int x = 79; x < 90; ++x)
        for (int y = 50; y < 62; ++y) {
            const QColor c = image.pixelColor(x, y);
            red = red || (c.red() > 180 && c.green() < 90 && c.blue() < 90);
        }
    EXPECT_TRUE(red) << "the lines are drawn";

    auto large = FanOutDrawing(10, 8);
    image.fill(Qt::white);
    QPainter painter(&image);
    EXPECT_FALSE(renderer.draw(painter, large->modelSpace(), toDevice, image.height(), options));
}

// A plot draws one large block through many windows (the sheets of a set,
// each a viewport onto model space); from its second frame on it finds the
// entities through an index of their boxes. Every window shows exactly what
// a walk over every entity shows: what reaches into it from far away, and
// what lies over what in the block's order.
TEST(PlotOfManyWindows, EachWindowShowsWhatAWalkOfEveryEntityShows) {
    auto db = Database::createDefault();
    auto& model = db->modelSpace();
    auto style = std::make_unique<TextStyleRecord>("Profil");
    style->setFontFile("arial.ttf");
    const ObjectId styleId = db->textStyles().add(std::move(style));
    auto far = std::make_unique<BlockRecord>("Fern");
    far->append(std::make_unique<Line>(Point3d{-5000, -4990, 0}, Point3d{-4000, -4990, 0}));
    const ObjectId farId = db->blocks().add(std::move(far));
    // A row of "sheets" 100 units apart, each a few hundred entities.
    for (int sheet = 0; sheet < 12; ++sheet) {
        const double x0 = 100.0 * sheet;
        for (int i = 0; i < 200; ++i) {
            auto line = std::make_unique<Line>(Point3d{x0 + i * 0.4, 5, 0}, Point3d{x0 + i * 0.4, 5.0 + i % 40, 0});
            line->setColorIndex(1 + i % 6);
            model.append(std::move(line));
        }
        auto text = std::make_unique<Text>();
        text->setTextString("HHHHHHHHHHHH");  // runs on into the next sheet
        text->setHeight(6);
        text->setTextStyle(styleId);
        text->setPosition({x0 + 70, 44, 0});
        model.append(std::move(text));
        auto arc = std::make_unique<Polyline>();  // vertices above, bulging down into the sheet
        arc->addVertex({x0 + 40, 80}, 1.0);
        arc->addVertex({x0 + 80, 80});
        model.append(std::move(arc));
        model.append(std::make_unique<RawEntity>(
            "CIRCLE", std::vector<RawTag>{{10, std::to_string(x0 - 30)}, {20, "25"}, {40, "40"}}));
        for (int colour : {1, 3}) {  // the later square over the earlier
            const double d = colour == 3 ? 3.0 : 0.0;
            auto square = std::make_unique<Solid>(Point3d{x0 + 85 + d, 20 + d, 0}, Point3d{x0 + 95 + d, 20 + d, 0},
                                                  Point3d{x0 + 85 + d, 30 + d, 0}, Point3d{x0 + 95 + d, 30 + d, 0});
            square->setColorIndex(colour);
            model.append(std::move(square));
        }
        // Far away, its block's line comes back into the sheet.
        model.append(std::make_unique<BlockReference>(Point3d{x0 + 5010, 5000, 0}, farId));
    }
    RenderOptions options;
    options.plot = true;
    const auto draw = [&](BlockRenderer& renderer, int sheet) {
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        Matrix3d toDevice = Matrix3d::translation({-100.0 * sheet, 0, 0});
        toDevice.preMultiplyBy(Matrix3d::scaling(2.0));
        QPainter painter(&image);
        renderer.draw(painter, model, toDevice, image.height(), options);
        return image;
    };
    BlockRenderer plot;  // one renderer through every window, as a plot
    for (int sheet : {0, 5, 11, 3, 12, -1}) {
        const QImage plotted = draw(plot, sheet);
        BlockRenderer alone;  // a first frame walks every entity
        const QImage walked = draw(alone, sheet);
        EXPECT_TRUE(plotted == walked) << "sheet " << sheet;
        if (sheet == 5) {
            EXPECT_EQ(QColor(plotted.pixel(182, 50)), QColor(Qt::green)) << "the later square";
            EXPECT_TRUE(plotted.pixel(165, 79) != qRgb(255, 255, 255) || plotted.pixel(165, 80) != qRgb(255, 255, 255))
                << "the far block's line";
        }
    }
}

TEST(AciColor, KnownEntriesAndTheBackgroundRule) {
    struct Case {
        int index;
        std::uint32_t background, rgb;
    };
    const Case cases[] = {
        {1, 0xFFFFFF, 0xFF0000}, {2, 0xFFFFFF, 0xFFFF00}, {5, 0xFFFFFF, 0x0000FF}, {7, 0xFFFFFF, 0x000000},
        {7, 0x000000, 0xFFFFFF}, {7, 0x202020, 0xFFFFFF}, {8, 0xFFFFFF, 0x808080}, {10, 0, 0xFF0000},
        {11, 0, 0xFF7F7F},       {12, 0, 0xCC0000},       {50, 0, 0xFFFF00},       {130, 0, 0x00FFFF},
        {250, 0, 0x333333},      {255, 0, 0xFFFFFF},
    };
    for (const Case& c : cases) EXPECT_EQ(AciColor(c.index, c.background), c.rgb) << c.index;
}

}  // namespace
}  // namespace cad
