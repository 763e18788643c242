#include "gui_environment.h"

#include <cadhost/db/database.h>
#include <cadhost/gfx/graphics.h>
#include <cadhost/gfx/renderer.h>
#include <cadhost/text/text_extents.h>

#include <gtest/gtest.h>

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

// The scene spans (0, 0) - (100, 50) and is shown at 2 pixels per unit on a
// 200 x 100 device, so world (x, y) is pixel column 2x, row 100 - 2y. Lines
// lie on pixel centres (y = k + 0.25 is row 99 - 2k).
class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db = Database::CreateDefault();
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

  PixelImage render(std::uint32_t background = 0xFFFFFF) {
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
    view->add(&db->modelSpace(), model.get());
    view->invalidate();
    view->update();
    EXPECT_TRUE(view->isValid());
    view->eraseAll();
    return window.lastFrame();
  }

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
      "CIRCLE", std::vector<RawTag>{{100, "AcDbEntity"}, {8, "Blau"}, {100, "AcDbCircle"}, {10, "50"}, {20, "25"},
                                    {40, "10"}}));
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
      "HATCH", std::vector<RawTag>{{10, "0"}, {20, "0"}, {30, "0"}, {2, "SOLID"}, {70, "1"}, {71, "0"}, {91, "2"},
                                   {92, "2"}, {72, "0"}, {73, "1"}, {93, "4"}, {10, "10"}, {20, "30"}, {10, "30"},
                                   {20, "30"}, {10, "30"}, {20, "45"}, {10, "10"}, {20, "45"}, {97, "0"},
                                   {92, "1"}, {93, "2"}, {72, "1"}, {10, "40"}, {20, "10"}, {11, "60"}, {21, "10"},
                                   {72, "2"}, {10, "50"}, {20, "10"}, {40, "10"}, {50, "0"}, {51, "180"}, {73, "1"},
                                   {97, "0"}, {75, "1"}, {76, "1"}, {98, "0"}});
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
      "MTEXT", std::vector<RawTag>{{10, "10"}, {20, "45"}, {30, "0"}, {40, "5"}, {71, "1"},
                                   {1, "{\\fArial|b0|i0;AB}\\PCD"}});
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
    auto db = Database::CreateDefault();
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
    GsManager* manager = GsManager::instance();
    GsKernelDescriptor descriptor;
    descriptor.addRequirements(GsKernelDescriptor::k3DDrawing);
    GsKernel* kernel = manager->acquireKernel(descriptor);
    auto device = manager->createDevice(*kernel, window);
    auto view = kernel->createView();
    device->add(view.get());
    view->setView({50, 25, 1}, {50, 25, 0}, {0, 1, 0}, 100, 50);
    view->add(&db->modelSpace(), nullptr);
    view->update();
    const PixelImage& image = window.lastFrame();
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
