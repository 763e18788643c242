// Writes the user guide as one PDF file: the main document and its chapters
// (Markdown) one after the other, with their pictures, through Qt's Markdown
// reader and PDF writer. Each chapter (a heading of level 1 or 2) starts a
// page; a picture wider than the text is scaled to the text's width, and a
// long line of code wraps.
// Usage: guide_pdf OUT.pdf GUIDE.md [CHAPTER.md...]
// Pictures are found relative to GUIDE.md's folder; a chapter's "../images/"
// means the same folder's "images/".
#include <algorithm>

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

bool ReadText(const QString& path, QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    text = QString::fromUtf8(file.readAll());
    return true;
}

// Page breaks before chapters, pictures no wider than the text.
void PrepareForPages(QTextDocument& document, const QString& folder, qreal textWidth) {
    bool first = true;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextCursor cursor(block);
        if (block.blockFormat().nonBreakableLines()) {
            // Code keeps its lines on screen; on paper a long line wraps.
            QTextBlockFormat format = block.blockFormat();
            format.setNonBreakableLines(false);
            cursor.setBlockFormat(format);
        }
        const int level = block.blockFormat().headingLevel();
        if (level == 1 || level == 2) {
            if (!first) {
                QTextBlockFormat format = block.blockFormat();
                format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
                cursor.setBlockFormat(format);
            }
            first = false;
        }
        std::vector<std::pair<int, int>> images;  // position and length of each picture
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && fragment.charFormat().isImageFormat())
                images.emplace_back(fragment.position(), fragment.length());
        }
        for (const auto& [position, length] : images) {
            QTextCursor picture(&document);
            picture.setPosition(position);
            picture.setPosition(position + length, QTextCursor::KeepAnchor);
            QTextImageFormat format = picture.charFormat().toImageFormat();
            const QImage image(folder + '/' + format.name());
            if (image.isNull()) continue;
            document.addResource(QTextDocument::ImageResource, QUrl(format.name()), image);
            const qreal width = std::min<qreal>(image.width(), textWidth);
            format.setWidth(width);
            format.setHeight(width * image.height() / image.width());
            picture.setCharFormat(format);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: guide_pdf OUT.pdf GUIDE.md [CHAPTER.md...]\n");
        return 2;
    }
    const QString folder = QFileInfo(QString::fromLocal8Bit(argv[2])).absolutePath();
    QString markdown;
    for (int i = 2; i < argc; ++i) {
        QString text;
        if (!ReadText(QString::fromLocal8Bit(argv[i]), text)) {
            std::fprintf(stderr, "guide_pdf: %s: cannot be read\n", argv[i]);
            return 1;
        }
        if (i > 2) text.replace(QStringLiteral("](../images/"), QStringLiteral("](images/"));
        markdown += text + QStringLiteral("\n\n");
    }

    const QString out = QString::fromLocal8Bit(argv[1]);
    QPdfWriter writer(out);
    writer.setTitle(QStringLiteral("Tiefmark 5.0 – Benutzerhandbuch"));
    writer.setCreator(QStringLiteral("Tiefmark"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 18, 18, 18),
                                     QPageLayout::Millimeter));
    writer.setResolution(300);

    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("Liberation Sans"), 10));
    document.setMarkdown(markdown);
    // The document's units are those of a 96 dpi screen: the text's width in them.
    const qreal textWidth = writer.pageLayout().paintRect(QPageLayout::Inch).width() * 96.0;
    PrepareForPages(document, folder, textWidth);
    document.setPageSize(QSizeF(textWidth, writer.pageLayout().paintRect(QPageLayout::Inch).height() * 96.0));
    document.print(&writer);
    if (!QFileInfo(out).isFile() || QFileInfo(out).size() == 0) {
        std::fprintf(stderr, "guide_pdf: %s: cannot be written\n", argv[1]);
        return 1;
    }
    return 0;
}
