/*
 * Tests the erasing helpers of the OCR plug-in on pictures the tests draw themselves. GrowRegion
 * is checked against hand-worked rectangles in a 1000 by 800 picture, including clipping at every
 * edge. EraseSymbols is run on a gradient page whose symbol boxes come from Leptonica's connected
 * components; its result is compared with the same gradient drawn without text. The remaining
 * tests check when EraseSymbols returns null, and the byte order and bounds checks of CopyPixels.
 */
#include "ocrerasing.h"
#include "testpictures.h"

#include <QtTest>

using namespace TestPictures;
using OcrErasing::Area;

Q_DECLARE_METATYPE(OcrErasing::Area)

namespace {

bool sameArea(const Area &a, const Area &b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

QByteArray describe(const Area &b)
{
    return QByteArray::number(b.x) + "," + QByteArray::number(b.y) + " "
           + QByteArray::number(b.width) + "x" + QByteArray::number(b.height);
}

QImage gradientPage(int w, int h)
{
    return gradient(w, h, QPointF(w, h / 2), QColor(250, 240, 200), QColor(150, 170, 210));
}

} // namespace

class TestOcrErasing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // In "half again" the 100 by 40 box grows by half of each side, 50 and 20, split evenly: x 400
    // − 25 = 375, y 300 − 10 = 290, size 150 by 60.
    void growRegion_data()
    {
        QTest::addColumn<Area>("rect");
        QTest::addColumn<Area>("expected");
        // Picture of 1000 x 800.
        QTest::newRow("half again") << Area{400, 300, 100, 40} << Area{375, 290, 150, 60};
        // Half of 300 would be 150, but growth is capped at 50 on each side: 400 − 25 = 375 and
        // 300 + 50 = 350, and likewise for the height.
        QTest::newRow("at most 50 more") << Area{400, 300, 300, 200} << Area{375, 275, 350, 250};
        // x 10 − 25 and y 4 − 10 clip to 0, while the far edges stay at 10 + 100 + 25 = 135 and 4
        // + 40 + 10 = 54.
        QTest::newRow("left and top edge") << Area{10, 4, 100, 40} << Area{0, 0, 135, 54};
        // The right edge would be 1025 and the bottom 805; clipping to 1000 by 800 leaves 125 by
        // 25.
        QTest::newRow("right and bottom edge")
            << Area{900, 780, 100, 20} << Area{875, 775, 125, 25};
        QTest::newRow("empty") << Area{50, 50, 0, 0} << Area{50, 50, 0, 0};
        // The origin still shifts by 25 and 10, but nothing of the box lies inside the picture, so
        // the size becomes 0 by 0.
        QTest::newRow("outside") << Area{1200, 900, 100, 40} << Area{1175, 890, 0, 0};
    }

    void growRegion()
    {
        QFETCH(Area, rect);
        QFETCH(Area, expected);
        const Area region = OcrErasing::GrowRegion(rect, 1000, 800);
        QVERIFY2(sameArea(region, expected), describe(region).constData());
    }

    // The letters' boxes are erased from a gradient, and only the part they cover comes back.
    void eraseSymbols()
    {
        const int w = 400, h = 200;
        const QImage background = gradientPage(w, h);
        QImage page = background;
        const QPainterPath text = textPath(QStringLiteral("Erase me"), 30, 120, 80);
        fillText(page, text, QColor(20, 20, 60), true);
        // The symbol boxes: the connected pieces of ink.
        QImage ink(w, h, QImage::Format_RGB32);
        ink.fill(Qt::white);
        fillText(ink, text, Qt::black, true);
        PIX *inkPix = toPix(ink);
        PIX *inkGray = pixConvertTo8(inkPix, 0);
        // Thresholding the grey ink at 250 counts even faint antialiased edge pixels as ink,
        // matching the ink painted on the page.
        PIX *inkBinary = pixThresholdToBinary(inkGray, 250);
        BOXA *pieces = pixConnCompBB(inkBinary, 8);
        std::vector<Area> symbols;
        for (int i = 0; i < boxaGetCount(pieces); ++i) {
            Area b;
            boxaGetBoxGeometry(pieces, i, &b.x, &b.y, &b.width, &b.height);
            symbols.push_back(b);
        }
        // "Erase me" has seven letters, so there must be at least one piece per letter.
        QVERIFY(symbols.size() >= 7);
        const QRect inkRect = text.boundingRect().toAlignedRect();
        const Area region = OcrErasing::GrowRegion(
            Area{inkRect.x(), inkRect.y(), inkRect.width(), inkRect.height()}, w, h);
        PIX *pagePix = toPix(page);
        Area erased;
        // The result covers only the erased part; `erased` reports where that part sits in the
        // page.
        PIX *result = OcrErasing::EraseSymbols(pagePix, region, symbols, &erased);
        QVERIFY(result);
        QCOMPARE(int(pixGetWidth(result)), erased.width);
        QCOMPARE(int(pixGetHeight(result)), erased.height);
        // The erased part spans the symbol boxes widened by 3 pixels.
        l_int32 bx, by, bw, bh;
        BOX *extent = nullptr;
        boxaGetExtent(pieces, nullptr, nullptr, &extent);
        boxGetGeometry(extent, &bx, &by, &bw, &bh);
        QVERIFY2(sameArea(erased, Area{bx - 3, by - 3, bw + 6, bh + 6}), describe(erased));
        double error = 0;
        int count = 0;
        for (int y = 0; y < erased.height; ++y) {
            for (int x = 0; x < erased.width; ++x) {
                // Starting v at zero makes a failed read show up as a transparent pixel in the
                // alpha check below.
                l_uint32 v = 0;
                pixGetPixel(result, x, y, &v);
                QCOMPARE(v & 0xff, 0xffu);
                // Result pixel (x, y) lies at (erased.x + x, erased.y + y) in the page, so the
                // background is read at that offset.
                const QRgb b = background.pixel(erased.x + x, erased.y + y);
                error += std::abs(int(v >> 24) - qRed(b))
                         + std::abs(int(v >> 16 & 0xff) - qGreen(b))
                         + std::abs(int(v >> 8 & 0xff) - qBlue(b));
                ++count;
            }
        }
        const double mean = error / (3.0 * count);
        qInfo("erased symbols: mean error %.3f over %d pixels", mean, count);
        // A few levels at most: the unit-length correction and the truncation add up to about
        // two on this ground; a wrong fill costs tens.
        QVERIFY2(mean < 3.0, qPrintable(QString::number(mean)));
        boxDestroy(&extent);
        pixDestroy(&result);
        pixDestroy(&pagePix);
        boxaDestroy(&pieces);
        pixDestroy(&inkBinary);
        pixDestroy(&inkGray);
        pixDestroy(&inkPix);
    }

    void nothingToErase_data()
    {
        QTest::addColumn<Area>("region");
        QTest::addColumn<QVector<int>>("symbol");
        // Each row must return null: there are no symbols, the symbol lies wholly outside the
        // region, or the region is empty even though the symbol sits at its corner.
        QTest::newRow("no symbols") << Area{10, 10, 50, 30} << QVector<int>();
        QTest::newRow("symbol outside") << Area{10, 10, 50, 30} << QVector<int>{100, 100, 8, 8};
        QTest::newRow("empty region") << Area{10, 10, 0, 0} << QVector<int>{10, 10, 8, 8};
    }

    void nothingToErase()
    {
        QFETCH(Area, region);
        QFETCH(QVector<int>, symbol);
        std::vector<Area> symbols;
        if (!symbol.isEmpty())
            symbols.push_back(Area{symbol[0], symbol[1], symbol[2], symbol[3]});
        // The page content does not matter, because every row is rejected before any pixels are
        // used.
        PIX *page = pixCreate(200, 150, 32);
        Area erased;
        QVERIFY(!OcrErasing::EraseSymbols(page, region, symbols, &erased));
        pixDestroy(&page);
    }

    // Tile pixels are red, green, blue, alpha in memory, whatever the machine's word order.
    void copyPixels()
    {
        PIX *pix = pixCreate(4, 3, 32);
        pixSetPixel(pix, 2, 1, 0x112233ffu);
        pixSetPixel(pix, 3, 2, 0xa0b0c0ffu);
        // The tile starts at (2, 1) and is 2 pixels wide, so pixel (3, 2) is entry 1 × 2 + 1 = 3,
        // at byte 12.
        uint32_t *pixels = OcrErasing::CopyPixels(pix, Area{2, 1, 2, 2});
        QVERIFY(pixels);
        const unsigned char *bytes = reinterpret_cast<const unsigned char *>(pixels);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(bytes), 4),
                 QByteArray("\x11\x22\x33\xff"));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(bytes + 12), 4),
                 QByteArray("\xa0\xb0\xc0\xff"));
        // The caller owns the returned array, and the test frees it with delete[].
        delete[] pixels;
        // The tile's right edge would be 3 + 2 = 5 in a 4-pixel-wide picture, so no copy is made.
        QVERIFY(!OcrErasing::CopyPixels(pix, Area{3, 1, 2, 2}));
        QVERIFY(!OcrErasing::CopyPixels(pix, Area{-1, 0, 2, 2}));
        // A negative origin or a zero width also yields null.
        QVERIFY(!OcrErasing::CopyPixels(pix, Area{0, 0, 0, 2}));
        pixDestroy(&pix);
    }
};

QTEST_MAIN(TestOcrErasing)
#include "tst_ocrerasing.moc"
