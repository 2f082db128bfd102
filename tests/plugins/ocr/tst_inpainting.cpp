#include "inpainting.h"
#include "testpictures.h"

#include <QtTest>

#include <cmath>

using namespace TestPictures;

namespace {

QImage solid(int w, int h, const QColor &colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A mask picture: white (kept) everywhere, black (erased) where `hole` is set.
PIX *maskFrom(const QImage &hole)
{
    QImage mask = solid(hole.width(), hole.height(), Qt::white);
    for (int y = 0; y < hole.height(); ++y) {
        for (int x = 0; x < hole.width(); ++x) {
            if (qRed(hole.pixel(x, y)) < 128)
                mask.setPixel(x, y, qRgb(0, 0, 0));
        }
    }
    return toPix(mask);
}

l_uint32 word(PIX *pix, int x, int y)
{
    return pixGetData(pix)[y * pixGetWpl(pix) + x];
}

} // namespace

class TestInpainting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Text on a smooth gradient: the erased letters leave no trace against the background
    // drawn without them.
    void gradientErase()
    {
        const int w = 360, h = 160;
        const QImage background
            = gradient(w, h, QPointF(w, h), QColor(40, 90, 170), QColor(230, 190, 80));
        const QPainterPath text = textPath(QStringLiteral("Quillora erases"), 28, 30, 60);
        QImage page = background;
        fillText(page, text, Qt::black, true);
        // The erased area: the ink grown by three pixels, as the plug-in grows symbol boxes.
        QImage hole = solid(w, h, Qt::white);
        {
            QPainter painter(&hole);
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setPen(QPen(Qt::black, 6));
            painter.setBrush(Qt::black);
            painter.drawPath(text);
        }
        PIX *pagePix = toPix(page);
        PIX *mask = maskFrom(hole);
        PIX *erased = InpaintImage(pagePix, mask);
        QVERIFY(erased);
        QCOMPARE(pixGetWidth(erased), w);
        QCOMPARE(pixGetHeight(erased), h);
        double error = 0;
        int worst = 0, count = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (qRed(hole.pixel(x, y)) >= 128)
                    continue;
                const l_uint32 v = word(erased, x, y);
                const QRgb b = background.pixel(x, y);
                const int d[3] = {int(v >> 24) - qRed(b), int(v >> 16 & 0xff) - qGreen(b),
                                  int(v >> 8 & 0xff) - qBlue(b)};
                for (int c : d) {
                    error += std::abs(c);
                    worst = std::max(worst, std::abs(c));
                }
                ++count;
            }
        }
        const double mean = error / (3.0 * count);
        qInfo("gradient erase: %d pixels erased, mean error %.3f, largest %d", count, mean, worst);
        // The correction term is scaled to unit length (up to 1.4 levels whatever the slope)
        // and channels are truncated: about one level of error on a smooth gradient.
        QVERIFY2(mean < 1.5, qPrintable(QString::number(mean)));
        QVERIFY2(worst < 8, qPrintable(QString::number(worst)));
        pixDestroy(&erased);
        pixDestroy(&mask);
        pixDestroy(&pagePix);
    }

    void tinyPictures_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("hole");
        QTest::newRow("1x1 erased") << QSize(1, 1) << QRect(0, 0, 1, 1);
        QTest::newRow("1x1 kept") << QSize(1, 1) << QRect();
        QTest::newRow("3x3 erased") << QSize(3, 3) << QRect(0, 0, 3, 3);
        QTest::newRow("3x3 centre") << QSize(3, 3) << QRect(1, 1, 1, 1);
        QTest::newRow("3x3 corner") << QSize(3, 3) << QRect(0, 0, 2, 2);
        QTest::newRow("2x9 column") << QSize(2, 9) << QRect(1, 0, 1, 9);
        QTest::newRow("12x1 row") << QSize(12, 1) << QRect(3, 0, 6, 1);
        QTest::newRow("edge strip") << QSize(20, 15) << QRect(0, 0, 20, 4);
    }

    // Whatever the size and wherever the hole, the picture comes back whole and opaque.
    void tinyPictures()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, hole);
        QImage page = solid(size.width(), size.height(), QColor(200, 100, 50));
        QPainter(&page).fillRect(hole, QColor(10, 20, 30));
        QImage holeImage = solid(size.width(), size.height(), Qt::white);
        QPainter(&holeImage).fillRect(hole, Qt::black);
        PIX *pagePix = toPix(page);
        PIX *mask = maskFrom(holeImage);
        PIX *erased = InpaintImage(pagePix, mask);
        QVERIFY(erased);
        QCOMPARE(pixGetWidth(erased), size.width());
        QCOMPARE(pixGetHeight(erased), size.height());
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x)
                QCOMPARE(word(erased, x, y) & 0xff, 0xffu);
        }
        pixDestroy(&erased);
        pixDestroy(&mask);
        pixDestroy(&pagePix);
    }

    void keepsColours_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("withHole");
        QTest::newRow("no hole") << QColor(12, 200, 97) << false;
        QTest::newRow("flat ground") << QColor(120, 130, 140) << true;
        QTest::newRow("near white") << QColor(250, 251, 252) << true;
    }

    // Pixels are packed with their own colour and full opacity; a flat ground stays flat,
    // and nothing is stretched to the full range.
    void keepsColours()
    {
        QFETCH(QColor, colour);
        QFETCH(bool, withHole);
        const int w = 40, h = 30;
        QImage page = solid(w, h, colour);
        QImage hole = solid(w, h, Qt::white);
        if (withHole) {
            // The hole's outer ring is where the front starts: the ink stays inside it.
            QPainter(&page).fillRect(12, 10, 11, 8, Qt::black);
            QPainter(&hole).fillRect(10, 8, 15, 12, Qt::black);
        }
        PIX *pagePix = toPix(page);
        PIX *mask = maskFrom(hole);
        PIX *erased = InpaintImage(pagePix, mask);
        QVERIFY(erased);
        const l_uint32 expected = l_uint32(colour.red()) << 24 | l_uint32(colour.green()) << 16
                                  | l_uint32(colour.blue()) << 8 | 0xff;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                QCOMPARE(word(erased, x, y), expected);
        }
        pixDestroy(&erased);
        pixDestroy(&mask);
        pixDestroy(&pagePix);
    }

    // A selection of more than a million pixels is erased to its last pixel.
    void largeSelection()
    {
        const int w = 1140, h = 1000;
        QImage page = solid(w, h, QColor(90, 160, 200));
        const QRect hole(6, 6, w - 12, h - 12);
        QPainter(&page).fillRect(hole.adjusted(2, 2, -2, -2), Qt::black);
        QImage holeImage = solid(w, h, Qt::white);
        QPainter(&holeImage).fillRect(hole, Qt::black);
        PIX *pagePix = toPix(page);
        PIX *mask = maskFrom(holeImage);
        PIX *erased = InpaintImage(pagePix, mask);
        QVERIFY(erased);
        QCOMPARE(word(erased, w / 2, h / 2), 0x5aa0c8ffu);
        QCOMPARE(word(erased, w - 8, h - 8), 0x5aa0c8ffu);
        pixDestroy(&erased);
        pixDestroy(&mask);
        pixDestroy(&pagePix);
    }
};

QTEST_MAIN(TestInpainting)
#include "tst_inpainting.moc"
