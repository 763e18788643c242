
/*
 * Exports pictures of a small drawing and reads the files back to check their size, colours and
 * signatures, then checks what happens when an export is refused or fails. In those cases the call
 * must return false, put the file's name in the error text and leave no partial file. The PNG
 * encoder is tested apart from this, from an image to bytes and back in memory.
 */
#include "cadhost/gfx/picture.h"
#include "cadhost/db/database.h"
#include "cadhost/gfx/plot.h"
#include "cadhost/gfx/png_file.h"
#include "fan_out_drawing.h"
#include "support/qt_environment.h"
#include "support/temp_folder.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>

namespace cad {
namespace {

// Gives each test a new database with one red diagonal, 100 by 50, and a folder of its own. The
// expected picture sizes rest on this 2:1 shape.
class PictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = Database::createDefault();
        auto line = std::make_unique<Line>(Point3d{0, 0, 0}, Point3d{100, 50, 0});
        line->setColorIndex(1);
        db->modelSpace().append(std::move(line));
    }

    // Returns at most n bytes from the start of a file. The text is cut to what was really read,
    // so a shorter file gives a shorter string and one that cannot be opened gives an empty one.
    std::string head(const std::filesystem::path& path, std::size_t n) {
        std::ifstream in(path, std::ios::binary);
        std::string text(n, '\0');
        in.read(text.data(), static_cast<std::streamsize>(n));
        return text.substr(0, static_cast<std::size_t>(in.gcount()));
    }

    std::unique_ptr<Database> db;
    // Must stay declared before the reference below, because members are initialised in
    // declaration order.
    testing_support::TempFolder temporary;
    const std::filesystem::path& folder = temporary.path();
};

// The margin is one length for all edges. Taken as 5 percent of each side instead, the height
// would come out as 200, not 220.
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
    // The diagonal passes through (200,100). A band of three rows either way allows for rounding,
    // and the colour limits allow for smoothed edges.
    for (int y = 97; y <= 103; ++y) {
        const QColor c = image.pixelColor(200, y);
        red = red || (c.red() > 150 && c.green() < 120 && c.blue() < 120);
    }
    EXPECT_TRUE(red);
    // At x = 200 the line is 90 rows further down, so this pixel shows the background.
    EXPECT_EQ(image.pixelColor(200, 10), QColor(Qt::white));

    // The upper-case ending checks that the format is chosen without regard to case.
    ASSERT_TRUE(ExportPicture(db->modelSpace(), extents, folder / "bild.SVG", options, error)) << error;
    EXPECT_NE(head(folder / "bild.SVG", 400).find("<svg"), std::string::npos);
    ASSERT_TRUE(ExportPicture(db->modelSpace(), extents, folder / "bild.pdf", options, error)) << error;
    EXPECT_EQ(head(folder / "bild.pdf", 5), "%PDF-");
}

TEST_F(PictureTest, FailuresNameTheFileAndLeaveExistingFilesAlone) {
    std::string error;
    const Extents3d extents = db->extents();
    EXPECT_FALSE(ExportPicture(db->modelSpace(), extents, folder / "bild.bmp", {}, error));
    EXPECT_NE(error.find("bild.bmp: unbekanntes Bildformat \".bmp\""), std::string::npos) << error;
    // Default extents are empty, so there is nothing to fit the picture to.
    EXPECT_FALSE(ExportPicture(db->modelSpace(), Extents3d(), folder / "leer.png", {}, error));
    EXPECT_NE(error.find("leer.png: nichts zu zeichnen"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(folder / "leer.png"));
    // The folder "fehlt" is never created; each format has to report that in the same words.
    for (const char* name : {"fehlt/bild.png", "fehlt/bild.svg", "fehlt/bild.pdf"}) {
        EXPECT_FALSE(ExportPicture(db->modelSpace(), extents, folder / name, {}, error)) << name;
        EXPECT_NE(
            error.find(std::string(name) + ": das Bild kann nicht geschrieben werden: der Ordner ist nicht vorhanden"),
            std::string::npos)
            << error;
    }
}

// A picture of blocks reached along a hundred million paths is refused at the
// renderer's limit rather than drawn for minutes or written half.
TEST_F(PictureTest, PictureBeyondTheRenderersLimitIsRefusedWithTheLimit) {
    // Eight levels of ten insertions reach 10^8 lines, although only 82 entities are stored: 80
    // references in the blocks, one in model space and the single line.
    auto fan = FanOutDrawing(10, 8);
    PictureOptions options;
    options.width = 200;
    options.nestedEntityLimit = 10000;
    std::string error;
    EXPECT_FALSE(ExportPicture(fan->modelSpace(), fan->extents(), folder / "facher.png", options, error));
    // Compares the whole message, so the path and the limit set above must both appear in it.
    EXPECT_EQ(error, (folder / "facher.png").string() +
                         ": das Bild wird nicht geschrieben: Blöcke, die Blöcke einfügen, ergeben mehr als 10000 "
                         "Objekte");
    EXPECT_FALSE(std::filesystem::exists(folder / "facher.png"));
}

// A disk that fills up while a picture or plot is written (here: a limit of
// the file size, as a full disk makes a write fail): the failure is reported
// with its reason, and the file already there stays as it was, with nothing
// left beside it.
TEST_F(PictureTest, FailedWriteIsReportedAndTheOldFileStays) {
    const Extents3d extents = db->extents();
    const PlotSheet sheet = WindowSheet(db->modelSpace(), extents, 297, 210, 0.0);
    using Writer = std::function<bool(const std::filesystem::path&, std::string&)>;
    // Wraps picture and plot functions in one signature so that the same steps run for each. The
    // lambdas capture by reference, so the extents and the sheet have to outlive the loop.
    const std::pair<const char*, Writer> writers[] = {
        {"voll.png",
         [&](const auto& path, auto& error) { return ExportPicture(db->modelSpace(), extents, path, {}, error); }},
        {"voll.svg",
         [&](const auto& path, auto& error) { return ExportPicture(db->modelSpace(), extents, path, {}, error); }},
        {"voll.pdf",
         [&](const auto& path, auto& error) { return ExportPicture(db->modelSpace(), extents, path, {}, error); }},
        {"plot.pdf", [&](const auto& path, auto& error) { return PlotPdf({sheet}, path, {}, error); }},
        {"plot.png", [&](const auto& path, auto& error) { return PlotPng(sheet, path, 50, {}, error); }},
    };
    for (const auto& [name, write] : writers) {
        SCOPED_TRACE(name);
        std::string error;
        // The first write runs without a limit and makes the old file that the failing write must
        // not touch.
        ASSERT_TRUE(write(folder / name, error)) << error;
        const std::string before = head(folder / name, 1 << 20);

        struct rlimit original {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &original), 0);
        struct rlimit small = original;
        // Only the soft limit is lowered. The hard limit stays, which lets the process raise the
        // soft one again afterwards.
        small.rlim_cur = 512;
        // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error code
        // that can be reported.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        // The limit holds for the whole process, so the result is only stored here and judged once
        // limit and handler are restored; a test log written to a file would otherwise be hit as
        // well.
        const bool written = write(folder / name, error);
        ::setrlimit(RLIMIT_FSIZE, &original);
        std::signal(SIGXFSZ, previousHandler);

        EXPECT_FALSE(written);
        EXPECT_NE(error.find(std::string(name) + ": das Bild kann nicht geschrieben werden: die Datei ist zu groß"),
                  std::string::npos)
            << error;
        EXPECT_EQ(head(folder / name, 1 << 20), before);
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++files;
        EXPECT_EQ(files, 1u) << "no half file beside it";
        // The count above expects a single file, so each writer has to clear its own before the
        // next one runs.
        std::filesystem::remove(folder / name);
    }
}

// The PNG encoder: what the file decodes to is exactly the image, whatever
// its size (one piece or many joined into one stream) and format, with its
// resolution; an alpha channel stays (straight), an opaque format has none.
TEST(PngFileTest, DecodesToTheImagePixelForPixel) {
    struct Case {
        const char* what;
        int width, height;
        QImage::Format format;
    };
    const Case cases[] = {
        {"one pixel", 1, 1, QImage::Format_RGB32},
        {"one row", 777, 1, QImage::Format_RGB32},
        {"one column", 1, 513, QImage::Format_ARGB32_Premultiplied},
        {"a plot's size, in pieces", 2100, 1300, QImage::Format_RGB32},
        {"translucent, in pieces", 1500, 1100, QImage::Format_ARGB32_Premultiplied},
        {"straight alpha", 300, 200, QImage::Format_ARGB32},
        {"another format", 90, 60, QImage::Format_RGB888},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage image(c.width, c.height, c.format);
        image.fill(Qt::white);
        // The two resolutions differ so that swapped axes would show.
        image.setDotsPerMeterX(5906);
        image.setDotsPerMeterY(3937);
        {
            // The inner scope ends the painter before the pixels are changed directly and the
            // image is encoded.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(QColor(200, 30, 40, 160), 3.0));
            painter.drawLine(0, 0, c.width, c.height);
            painter.drawEllipse(QPointF(c.width / 2.0, c.height / 2.0), c.width / 3.0, c.height / 3.0);
        }
        // A band of noise (every byte value, filters and runs of literals).
        std::uint32_t state = 12345;
        // The band starts a third of the way down and is up to 40 rows high. It stays inside the
        // image for the heights used here, 1 or at least 60: for 60 it covers rows 20 to 59. A new
        // case should keep to that.
        for (int y = c.height / 3; y < c.height / 3 + std::min(c.height, 40); ++y)
            for (int x = 0; x < c.width; ++x) {
                // Unsigned arithmetic wraps, so the sequence is the same on every run and a
                // failure can be repeated.
                state = state * 1664525u + 1013904223u;
                const int alpha = image.hasAlphaChannel() ? static_cast<int>(state >> 24) : 255;
                image.setPixelColor(x, y, QColor((state >> 8) & 255, (state >> 16) & 255, state & 255, alpha));
            }
        const QByteArray bytes = EncodePng(image);
        ASSERT_FALSE(bytes.isEmpty());
        QImage decoded;
        ASSERT_TRUE(decoded.loadFromData(bytes, "PNG"));
        EXPECT_EQ(decoded.hasAlphaChannel(), image.hasAlphaChannel());
        EXPECT_EQ(decoded.dotsPerMeterX(), 5906);
        EXPECT_EQ(decoded.dotsPerMeterY(), 3937);
        ASSERT_EQ(decoded.size(), image.size());
        // Both sides are brought to four bytes a pixel with straight alpha. That makes rows of any
        // source format comparable and fixes the length for memcmp, which leaves out padding at
        // the row's end.
        const QImage expected = image.convertToFormat(QImage::Format_ARGB32);
        const QImage actual = decoded.convertToFormat(QImage::Format_ARGB32);
        int differing = 0;
        for (int y = 0; y < c.height; ++y)
            differing += std::memcmp(expected.constScanLine(y), actual.constScanLine(y), 4u * c.width) != 0;
        EXPECT_EQ(differing, 0) << "rows that differ";
    }
    // A null image has no pixels to encode and gives empty bytes, not a file.
    EXPECT_TRUE(EncodePng(QImage()).isEmpty());
}

}  // namespace
}  // namespace cad
