// Draws the plug-in's pictures once: the logo, the two icons and the two
// cursor patterns in ../images. Run it again only to change them:
//   draw_resource_images <folder>
// The cursors are written as patterns ('X' black, 'o' white, '.' clear).

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <cstdio>

namespace {

void Logo(const QString& folder) {
    QImage image(70, 25, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A cross-section: water in a channel under a terrain line.
    QPainterPath channel;
    channel.moveTo(1, 8);
    channel.lineTo(6, 9);
    channel.cubicTo(9, 21, 15, 22, 19, 11);
    channel.lineTo(23, 7);
    QPainterPath water = channel;
    water.lineTo(23, 14);
    water.lineTo(1, 14);
    water.closeSubpath();
    p.setClipRect(QRectF(0, 13.0, 24, 12));
    p.fillPath(channel.intersected(water), QColor(70, 140, 210));
    p.setClipping(false);
    p.setPen(QPen(QColor(110, 80, 40), 1.6));
    p.drawPath(channel);
    p.setPen(QPen(QColor(30, 90, 170), 1.0));
    p.drawLine(QPointF(3, 13.5), QPointF(21, 13.5));
    QFont font("Liberation Sans");
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(20, 50, 110));
    p.drawText(QRectF(24, 2, 46, 14), Qt::AlignLeft | Qt::AlignVCenter, "Tiefmark");
    font.setPixelSize(8);
    font.setBold(false);
    p.setFont(font);
    p.setPen(QColor(90, 90, 90));
    p.drawText(QRectF(24, 15, 46, 9), Qt::AlignLeft | Qt::AlignVCenter, "Profile 5.0");
    p.end();
    image.save(folder + "/logo_218.png");
}

// A tray with an arrow leaving it (export) or entering it (import).
void Icon(const QString& path, bool outwards) {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 2));
    p.setBrush(QColor(235, 235, 225));
    p.drawRoundedRect(QRectF(4, 17, 24, 11), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(outwards ? QColor(40, 150, 60) : QColor(40, 100, 200));
    QPainterPath arrow;
    if (outwards) {  // up and out of the tray
        arrow.moveTo(16, 2);
        arrow.lineTo(25, 11);
        arrow.lineTo(19.5, 11);
        arrow.lineTo(19.5, 22);
        arrow.lineTo(12.5, 22);
        arrow.lineTo(12.5, 11);
        arrow.lineTo(7, 11);
    } else {  // down into the tray
        arrow.moveTo(16, 24);
        arrow.lineTo(25, 15);
        arrow.lineTo(19.5, 15);
        arrow.lineTo(19.5, 3);
        arrow.lineTo(12.5, 3);
        arrow.lineTo(12.5, 15);
        arrow.lineTo(7, 15);
    }
    arrow.closeSubpath();
    p.drawPath(arrow);
    p.end();
    image.save(path);
}

// Black shapes get a one-pixel white halo so that they show on any ground.
void WritePattern(const QImage& black, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return;
    QTextStream out(&file);
    auto isBlack = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < black.width() && y < black.height() && qAlpha(black.pixel(x, y)) > 127 &&
               qGray(black.pixel(x, y)) < 128;
    };
    auto isWhite = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < black.width() && y < black.height() && qAlpha(black.pixel(x, y)) > 127 &&
               qGray(black.pixel(x, y)) >= 128;
    };
    for (int y = 0; y < black.height(); ++y) {
        for (int x = 0; x < black.width(); ++x) {
            bool halo = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) halo = halo || isBlack(x + dx, y + dy);
            out << (isBlack(x, y) ? 'X' : (isWhite(x, y) || halo) ? 'o' : '.');
        }
        out << '\n';
    }
}

void HandCursor(const QString& path) {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    // An open hand: the outline of four fingers, palm and thumb, then the
    // lines between the fingers. The hot spot (8, 7) lies on the second finger.
    QPainterPath hand;
    hand.setFillRule(Qt::WindingFill);
    const QRectF fingers[] = {{4, 3, 3, 10}, {7, 1, 3, 12}, {10, 2, 3, 11}, {13, 4, 3, 9}};
    for (const QRectF& finger : fingers) hand.addRoundedRect(finger, 1.5, 1.5);
    hand.addRoundedRect(QRectF(4, 10, 12, 10), 3, 3);
    QPainterPath thumb;
    thumb.moveTo(5, 18);
    thumb.lineTo(0, 12);
    thumb.lineTo(1.5, 10);
    thumb.lineTo(5, 13);
    thumb.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(hand);
    p.drawPath(thumb);
    // The silhouette's edge: white pixels next to clear ones become black.
    const QImage filled = image.copy();
    auto clear = [&](int x, int y) {
        return x < 0 || y < 0 || x >= filled.width() || y >= filled.height() || qAlpha(filled.pixel(x, y)) < 128;
    };
    for (int y = 0; y < filled.height(); ++y)
        for (int x = 0; x < filled.width(); ++x)
            if (!clear(x, y) && (clear(x - 1, y) || clear(x + 1, y) || clear(x, y - 1) || clear(x, y + 1)))
                image.setPixel(x, y, qRgba(0, 0, 0, 255));
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(QPointF(7, 4), QPointF(7, 11));
    p.drawLine(QPointF(10, 3), QPointF(10, 11));
    p.drawLine(QPointF(13, 5), QPointF(13, 11));
    p.end();
    WritePattern(image, path);
}

void CrosshairCursor(const QString& path) {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    // Hot spot (15, 16): the centre of the circle and of the cross.
    p.drawEllipse(QPoint(15, 16), 6, 6);
    p.drawLine(3, 16, 12, 16);
    p.drawLine(18, 16, 27, 16);
    p.drawLine(15, 4, 15, 13);
    p.drawLine(15, 19, 15, 28);
    p.drawPoint(15, 16);
    p.end();
    WritePattern(image, path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_resource_images <folder>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    Logo(folder);
    Icon(folder + "/icon_216_export.png", true);
    Icon(folder + "/icon_214_import.png", false);
    HandCursor(folder + "/cursor_5000_pan.txt");
    CrosshairCursor(folder + "/cursor_5001_active.txt");
    return 0;
}
