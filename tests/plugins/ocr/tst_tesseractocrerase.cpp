/*
 * Drives the Tesseract OCR plug-in through a fake glyph manager to check text detection, erasing,
 * and recognition combined with erasing on painted pages. The English data is read once in
 * initTestCase. Each test then gets a fresh manager, with the plug-in entered, initialised and
 * given that data in init, and torn down in cleanup. Pages are built by withText over a white or
 * gradient ground, which also reports each line's ink box. Erased tiles are then compared with
 * that ground by tileError, and every buffer or list the plug-in returns is released by the test.
 */
#include "fakeglyphmanager.h"
#include "norvane/pluginentry.h"
#include "ocrresults.h"
#include "tesseractocr.h"
#include "testpictures.h"

#include <QFile>
#include <QtTest>

#include <memory>

using namespace OcrResults;
using namespace TestPictures;

namespace {

QImage gradientPage(int w, int h)
{
    // The gradient ends at the far corner (w, h), so the ground changes across the whole page and
    // an erased tile cannot match it by filling in one flat colour.
    return gradient(w, h, QPointF(w, h), QColor(252, 246, 225), QColor(205, 215, 235));
}

// Lines of dark text at 40 px on `background`; the painted lines' ink boxes go to `lines`.
QImage withText(const QImage &background, const QStringList &texts, QVector<QRect> *lines)
{
    QImage page = background;
    for (int i = 0; i < texts.size(); ++i) {
        QFont font(QStringLiteral("Liberation Serif"));
        font.setPixelSize(40);
        QPainterPath path;
        // Lines are placed 70 px apart starting at y 90, so three lines land at 90, 160 and 230,
        // which fits the 320 px page of detectText.
        path.addText(60, 90 + 70 * i, font, texts[i]);
        fillText(page, path, QColor(25, 20, 15), true);
        // The path's bounds serve as the line's ink box; passing null skips collecting them, as
        // eraseNothing does.
        if (lines)
            lines->append(path.boundingRect().toAlignedRect());
    }
    return page;
}

// Mean difference per channel between erased tile pixels (bytes red, green, blue, alpha)
// and the background under them; every pixel must be opaque.
double tileError(const OcrImageTile &tile, const QImage &background, bool *opaque)
{
    // Pixels are read as tightly packed four-byte groups, row after row, so pixel (x, y) starts at
    // byte 4 * (y * width + x); adding the tile's own x and y gives the matching background pixel.
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(tile.pixels);
    double sum = 0;
    *opaque = true;
    for (unsigned y = 0; y < tile.height; ++y) {
        for (unsigned x = 0; x < tile.width; ++x) {
            const unsigned char *p = bytes + 4 * (y * tile.width + x);
            const QRgb b = background.pixel(int(tile.x + x), int(tile.y + y));
            sum += std::abs(p[0] - qRed(b)) + std::abs(p[1] - qGreen(b))
                   + std::abs(p[2] - qBlue(b));
            *opaque = *opaque && p[3] == 0xff;
        }
    }
    // The sum covers three channels per pixel, so it is divided by 3 * width * height; for example
    // a 10 x 10 tile with every pixel off by 6 in red only sums to 600 and gives 600 / 300 = 2.0.
    return sum / (3.0 * tile.width * tile.height);
}

} // namespace

class TestTesseractOcrErase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The training data is read once for the whole run; a missing file fails here rather than in
    // every test.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QFile file(QStringLiteral("/usr/share/tesseract-ocr/5/tessdata/eng.traineddata"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        m_eng = file.readAll();
    }

    void init()
    {
        // A fresh fake manager per test, so no registration or language state carries from one
        // test to the next.
        m_manager = std::make_unique<FakeGlyphManager>();
        // Entry comes before Init, and both get the same manager pointer, which must stay alive
        // until cleanup destroys the plug-in.
        QCOMPARE(Tesseract_GlyphPluginEntry(m_manager.get()), 0);
        QCOMPARE(Tesseract_GlyphPluginInit(m_manager.get()), 0);
        // The plug-in instance exists only after Init; ocr() reads it on each call rather than
        // caching it.
        QVERIFY(ocr());
        // This only registers the data under the name English; each test still picks the language
        // with SetLanguage, and notReady shows that an image alone is not enough for erasing.
        QCOMPARE(ocr()->AddLanguageData("English", "eng", "traineddata", m_eng.constData(),
                                        m_eng.size()),
                 0);
    }

    void cleanup()
    {
        // The plug-in is destroyed while the manager is still alive, and only then is the manager
        // released, since Destroy is handed the manager pointer.
        QCOMPARE(Tesseract_GlyphPluginDestroy(m_manager.get()), 0);
        m_manager.reset();
    }

    void detectText_data()
    {
        // With withLanguage false, SetLanguage is never called, and the test still expects
        // DetectText to find the line.
        QTest::addColumn<bool>("withLanguage");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("blank page") << true << QStringList();
        QTest::newRow("three lines")
            << true
            << QStringList{"Words drawn across the page", "for the detector to find",
                           "before they are erased"};
        QTest::newRow("no language") << false << QStringList{"Words drawn across the page"};
    }

    // Boxes come back in page pixels, one per line of text; a page without text leaves the
    // outputs alone.
    void detectText()
    {
        QFETCH(bool, withLanguage);
        QFETCH(QStringList, texts);
        QVector<QRect> lines;
        QImage page(800, 320, QImage::Format_RGB32);
        page.fill(Qt::white);
        page = withText(page, texts, &lines);
        if (withLanguage)
            QCOMPARE(ocr()->SetLanguage("English", nullptr), 0);
        QCOMPARE(ocr()->SetImage(page), 0);
        // Start values that no result would produce: on a blank page boxes must end up null while
        // count keeps -7, which shows the pointer was written and the count was not.
        int *boxes = reinterpret_cast<int *>(0x1);
        int count = -7;
        // Boxes come back as four ints each (x, y, width, height) in one array that the caller
        // frees with delete[].
        QCOMPARE(ocr()->DetectText(&boxes, &count, 20, 5000), 0);
        if (lines.isEmpty()) {
            QVERIFY(!boxes);
            QCOMPARE(count, -7);
            return;
        }
        QVERIFY(boxes);
        QCOMPARE(count, lines.size());
        for (const QRect &line : lines) {
            bool covered = false;
            for (int i = 0; i < count; ++i) {
                const QRect box(boxes[4 * i], boxes[4 * i + 1], boxes[4 * i + 2], boxes[4 * i + 3]);
                // A line counts as found when some box overlaps more than 80 % of its ink box
                // area; for a 400 x 30 line of 12000 px, the overlap must exceed 9600 px.
                covered = covered
                          || (box.intersected(line).width() * box.intersected(line).height()
                              > 0.8 * line.width() * line.height());
            }
            QVERIFY2(covered, qPrintable(QStringLiteral("line %1,%2").arg(line.x()).arg(line.y())));
        }
        delete[] boxes;
    }

    void detectWithoutImage()
    {
        int *boxes = nullptr;
        int count = 0;
        // Without SetImage the call fails with this code and leaves boxes null.
        QCOMPARE(ocr()->DetectText(&boxes, &count, 20, 5000), 0x1000);
        QVERIFY(!boxes);
    }

    // The recognised text is painted over from the gradient around it, in an opaque tile of
    // red, green, blue, alpha bytes placed over the words.
    void eraseText()
    {
        const QImage background = gradientPage(900, 260);
        QVector<QRect> lines;
        const QImage page = withText(background, {"Erase these words"}, &lines);
        QCOMPARE(ocr()->SetLanguage("English", nullptr), 0);
        QCOMPARE(ocr()->SetImage(page), 0);
        // The area is the line's ink box grown by 20 px on each side, so the words sit inside it
        // with ground around them to paint from.
        const QRect area = lines.first().adjusted(-20, -20, 20, 20);
        // OcrRect takes unsigned values; here the grown area starts near x 40 and y 40, so no
        // coordinate goes negative.
        const OcrRect rect{unsigned(area.x()), unsigned(area.y()), unsigned(area.width()),
                           unsigned(area.height())};
        OcrImageTile tile{};
        QCOMPARE(ocr()->EraseText(&rect, &tile), 0);
        QVERIFY(tile.pixels);
        // A single line yields a single tile, with nothing chained through next.
        QVERIFY(!tile.next);
        const QRect tileRect(tile.x, tile.y, tile.width, tile.height);
        // The tile must cover the ink box shrunk by 2 px on each side, which leaves slack at the
        // faint anti-aliased edges.
        QVERIFY(tileRect.contains(lines.first().adjusted(2, 2, -2, -2)));
        bool opaque = false;
        const double error = tileError(tile, background, &opaque);
        qInfo("erased tile %dx%d, mean error %.3f", tile.width, tile.height, error);
        QVERIFY(opaque);
        // The limit is a mean over red, green and blue in 0 to 255 units, measured against the
        // clean gradient rather than the page with text.
        QVERIFY2(error < 2.5, qPrintable(QString::number(error))); // see tst_ocrerasing
        // The pixel buffer belongs to the caller and is freed with delete[].
        delete[] tile.pixels;
    }

    void eraseNothing_data()
    {
        QTest::addColumn<QRect>("area");
        // Rows cover plain gradient to the right of the words, a zero-width area, and an area
        // starting at x 1000, past the 900 px page width.
        QTest::newRow("plain ground") << QRect(600, 150, 200, 80);
        QTest::newRow("empty") << QRect(50, 50, 0, 30);
        QTest::newRow("outside") << QRect(1000, 50, 40, 30);
    }

    // An area with nothing to erase gives a tile without pixels.
    void eraseNothing()
    {
        QFETCH(QRect, area);
        const QImage page = withText(gradientPage(900, 260), {"Some words"}, nullptr);
        QCOMPARE(ocr()->SetLanguage("English", nullptr), 0);
        QCOMPARE(ocr()->SetImage(page), 0);
        const OcrRect rect{unsigned(area.x()), unsigned(area.y()), unsigned(area.width()),
                           unsigned(area.height())};
        OcrImageTile tile{};
        // An area with nothing to erase still succeeds with 0, but leaves the tile without pixels.
        QCOMPARE(ocr()->EraseText(&rect, &tile), 0);
        QVERIFY(!tile.pixels);
        OcrTextBlock *blocks = nullptr;
        // A non-null start value, so the null check below shows that RecognizeAndErase wrote an
        // empty tile list.
        OcrImageTile *tiles = reinterpret_cast<OcrImageTile *>(0x1);
        QCOMPARE(ocr()->RecognizeAndErase(&rect, nullptr, &blocks, &tiles, 0), 0);
        QVERIFY(!tiles);
        // Whatever block list the call produced is released by its own helper.
        freeBlocks(blocks);
    }

    void notReady()
    {
        OcrImageTile tile{};
        const OcrRect rect{0, 0, 10, 10};
        // Before any image or language is set, EraseText fails with this code.
        QCOMPARE(ocr()->EraseText(&rect, &tile), 0x3000000);
        // A null tile pointer gives a different code even though nothing is set up, so that check
        // comes before the readiness check.
        QCOMPARE(ocr()->EraseText(&rect, nullptr), 0x10000);
        QCOMPARE(ocr()->SetImage(gradientPage(50, 40)), 0);
        QCOMPARE(ocr()->EraseText(&rect, &tile), 0x3000000); // no language
        OcrImageTile *tiles = nullptr;
        // RecognizeAndErase fails with the same code while no language is set, and leaves the tile
        // list null.
        QCOMPARE(ocr()->RecognizeAndErase(&rect, nullptr, nullptr, &tiles, 0), 0x3000000);
        QVERIFY(!tiles);
    }

    // Recognition and erasing in one go: the text blocks, and tiles of the erased picture
    // where they lie.
    void recognizeAndErase()
    {
        const QImage background = gradientPage(900, 300);
        QVector<QRect> lines;
        const QImage page
            = withText(background, {"First line of words", "and a second one"}, &lines);
        QCOMPARE(ocr()->SetLanguage("English", nullptr), 0);
        QCOMPARE(ocr()->SetImage(page), 0);
        // One area around both lines, grown by 20 px, so every recognised block falls inside it.
        const QRect area = lines[0].united(lines[1]).adjusted(-20, -20, 20, 20);
        const OcrRect rect{unsigned(area.x()), unsigned(area.y()), unsigned(area.width()),
                           unsigned(area.height())};
        OcrTextBlock *blocks = nullptr;
        OcrImageTile *tiles = nullptr;
        QCOMPARE(ocr()->RecognizeAndErase(&rect, nullptr, &blocks, &tiles, 0), 0);
        QVERIFY(blocks);
        QVERIFY(tiles);
        int count = 0;
        // The loop walks the tile list through next and counts the tiles; each must carry pixels
        // and a non-zero size before tileError reads it.
        for (OcrImageTile *tile = tiles; tile; tile = tile->next, ++count) {
            QVERIFY(tile->pixels && tile->width > 0 && tile->height > 0);
            bool onBlock = false;
            // Each tile must lie wholly inside the rectangle of some recognised block.
            for (OcrTextBlock *b = blocks; b; b = b->next)
                onBlock = onBlock
                          || QRect(b->x, b->y, b->width, b->height)
                                 .contains(QRect(tile->x, tile->y, tile->width, tile->height));
            QVERIFY(onBlock);
            bool opaque = false;
            const double error = tileError(*tile, background, &opaque);
            QVERIFY(opaque);
            // This limit is tighter than the 2.5 allowed in eraseText.
            QVERIFY2(error < 2.0, qPrintable(QString::number(error)));
        }
        int blockCount = 0;
        for (OcrTextBlock *b = blocks; b; b = b->next)
            ++blockCount;
        // Equal counts, together with the containment check above, mean one tile per text block.
        QCOMPARE(count, blockCount);
        // Tiles and blocks are linked lists released by their own helpers, not by delete[].
        freeTiles(tiles);
        freeBlocks(blocks);
    }

private:
    // Returns the plug-in's current instance, which is valid only between Init in init and Destroy
    // in cleanup.
    TesseractOcr *ocr() { return TesseractOcr::Instance(); }

    std::unique_ptr<FakeGlyphManager> m_manager;
    // The raw language file bytes, kept for the whole run and handed to AddLanguageData in each
    // init.
    QByteArray m_eng;
};

QTEST_MAIN(TestTesseractOcrErase)
#include "tst_tesseractocrerase.moc"
