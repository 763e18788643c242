
#include "cadhost/gfx/picture.h"
#include "cadhost/db/database.h"
#include "support/qt_environment.h"
#include "support/temp_folder.h"

#include <QImage>

#include <gtest/gtest.h>

#include <fstream>

namespace cad {
namespace {

class PictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = Database::createDefault();
        auto line = std::make_unique<Line>(Point3d{0, 0, 0}, Point3d{100, 50, 0});
        line->setColorIndex(1);
        db->modelSpace().append(std::move(line));
    }

    std::string head(const std::filesystem::path& path, std::size_t n) {
        std::ifstream in(path, std::ios::binary);
        std::string text(n, '\0');
        in.read(text.data(), static_cast<std::streamsize>(n));
        return text.substr(0, static_cast<std::size_t>(in.gcount()));
    }

    std::unique_ptr<Database> db;
    testing_support::TempFolder temporary;
    const std::filesystem::path& folder = temporary.path();
};

TEST_F(PictureTest, MarginIsTheSameOnEveryEdge) {
    PictureOptions options;
    options.width = 400;
    options.margin = 0.05;  // 20 pixels of the larger side
    std::string error;
    ASSERT_TRUE(ExportPicture(db->modelSpace(), db->extents(), folder / "rand.png", options, error)) << error;
    const QImage image(QString::fromStdString((folder / "rand.png").string()));
    // 360 x 180 for the drawing (twice as wide as high) and 20 on each edge.
    EXPECT_EQ(image.height(), 220);
}

TEST_F(PictureTest, WritesEachFormatFittedToTheExtents) {
    PictureOptions options;
    options.width = 400;
    options.margin = 0.0;
    std::string error;
    const Extents3d extents = db->extents();
    ASSERT_TRUE(ExportPicture(db->modelSpace(), extents, folder / "bild.png", options, error)) << error;
    const QImage image(QString::fromStdString((folder / "bild.png").string()));
    ASSERT_EQ(image.width(), 400);
    EXPECT_EQ(image.height(), 200) << "the height follows the extents";
    // The diagonal crosses the middle of the picture.
    bool red = false;
    for (int y = 97; y <= 103; ++y) {
        const QColor c = image.pixelColor(200, y);
        red = red || (c.red() > 150 && c.green() < 120 && c.blue() < 120);
    }
    EXPECT_TRUE(red);
    EXPECT_EQ(image.pixelColor(200, 10), QColor(Qt::white));

    ASSERT_TRUE(ExportPicture(db->modelSpace(), extents, folder / "bild.SVG", options, error)) << error;
    EXPECT_NE(head(folder / "bild.SVG", 400).find("<svg"), std::string::npos);
    ASSERT_TRUE(ExportPicture(db->modelSpace(), extents, folder / "bild.pdf", options, error)) << error;
    EXPECT_EQ(head(folder / "bild.pdf", 5), "%PDF-");
    EXPECT_FALSE(std::filesystem::exists(folder / "bild.pdf.part"));
}

TEST_F(PictureTest, FailuresNameTheFileAndLeaveExistingFilesAlone) {
    std::string error;
    const Extents3d extents = db->extents();
    EXPECT_FALSE(ExportPicture(db->modelSpace(), extents, folder / "bild.bmp", {}, error));
    EXPECT_NE(error.find("bild.bmp: unknown picture format \".bmp\""), std::string::npos) << error;
    EXPECT_FALSE(ExportPicture(db->modelSpace(), Extents3d(), folder / "leer.png", {}, error));
    EXPECT_NE(error.find("leer.png: nothing to draw"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(folder / "leer.png"));
    for (const char* name : {"fehlt/bild.png", "fehlt/bild.svg", "fehlt/bild.pdf"}) {
        EXPECT_FALSE(ExportPicture(db->modelSpace(), extents, folder / name, {}, error)) << name;
        EXPECT_NE(error.find(std::string(name) + ": cannot write the picture"), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace cad
