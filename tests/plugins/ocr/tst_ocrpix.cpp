/*
 * Tests the pixel helpers that turn raw image bytes into Leptonica pictures, pack a QImage into
 * tightly packed 32-bit pixels, and average the ink colour inside a box. Results are checked with
 * Leptonica's own pixel reader, and each picture is owned by a unique_ptr that frees it with
 * pixDestroy.
 */
#include "ocrpix.h"

#include <leptonica/allheaders.h>

#include <QPainter>
#include <QtTest>

#include <memory>

namespace {

struct PixDeleter
{
    // pixDestroy takes the pointer's address and nulls only this local copy; unique_ptr calls the
    // deleter only for a non-null pointer.
    void operator()(Pix *pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<Pix, PixDeleter>;

quint32 PixelAt(Pix *pix, int x, int y)
{
    // Preset so the result is defined even if pixGetPixel fails.
    l_uint32 value = 0;
    pixGetPixel(pix, x, y, &value);
    return value;
}

} // namespace

class tst_OcrPix : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void imageToPix_data();
    void imageToPix();
    void packImage_data();
    void packImage();
    void estimateColour();
};

void tst_OcrPix::imageToPix_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("bytesPerPixel");
    QTest::addColumn<int>("depth");
    // x, y, expected Leptonica value; x -1 ends the list.
    QTest::addColumn<QList<quint32>>("samples");

    // 1-bit rows are whole bytes apart: 10 pixels take 2 bytes. Set bits are white.
    QTest::newRow("1 bit") << QByteArray("\x80\x00\x7f\xc0", 4) << 10 << 2 << 0 << 1
                           << QList<quint32>{0, 0, 0, 1, 0, 1, 9, 0, 1, 0, 1, 1, 1, 1, 0, 9, 1, 0};
    // One byte per pixel gives an 8-bit picture, read row by row with rows width bytes apart.
    QTest::newRow("grey") << QByteArray("\x01\x02\x03\x04\x05\x06", 6) << 3 << 2 << 1 << 8
                          << QList<quint32>{0, 0, 1, 2, 0, 3, 1, 1, 5};
    // Three bytes per pixel are widened to 32 bits: the second pixel's bytes 0x40, 0x50 and 0x60
    // fill the top three bytes of the word, and the low byte is 0.
    QTest::newRow("24 bit") << QByteArray("\x10\x20\x30\x40\x50\x60", 6) << 2 << 1 << 3 << 32
                            << QList<quint32>{1, 0, 0x40506000};
    // Four bytes per pixel are read as one word per pixel, first byte highest, with rows width * 4
    // bytes apart.
    QTest::newRow("32 bit") << QByteArray("\x10\x20\x30\x40\x50\x60\x70\x80", 8) << 1 << 2 << 4
                            << 32 << QList<quint32>{0, 0, 0x10203040, 0, 1, 0x50607080};
    // Depth 0 marks the rows where ImageToPix must refuse: two bytes per pixel, and a zero width.
    QTest::newRow("16 bit") << QByteArray(8, 0) << 2 << 2 << 2 << 0 << QList<quint32>{};
    QTest::newRow("no size") << QByteArray(8, 0) << 0 << 2 << 4 << 0 << QList<quint32>{};
}

void tst_OcrPix::imageToPix()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, bytesPerPixel);
    QFETCH(int, depth);
    QFETCH(QList<quint32>, samples);

    PixPtr pix(OcrPix::ImageToPix(reinterpret_cast<const uchar *>(bytes.constData()), width, height,
                                  bytesPerPixel));
    if (!depth) {
        QVERIFY(!pix);
        return;
    }
    QVERIFY(pix);
    QCOMPARE(pixGetDepth(pix.get()), depth);
    QCOMPARE(pixGetWidth(pix.get()), width);
    QCOMPARE(pixGetHeight(pix.get()), height);
    // Every picture is tagged with a vertical resolution of 300.
    QCOMPARE(pixGetYRes(pix.get()), 300);
    // samples holds flat triples of x, y and expected value; an incomplete last triple is ignored.
    for (int i = 0; i + 2 < samples.size(); i += 3)
        QCOMPARE(PixelAt(pix.get(), int(samples[i]), int(samples[i + 1])), samples[i + 2]);
}

void tst_OcrPix::packImage_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("24-bit rows padded") << int(QImage::Format_RGB888);
    QTest::newRow("grey rows padded") << int(QImage::Format_Grayscale8);
    QTest::newRow("32-bit premultiplied") << int(QImage::Format_ARGB32_Premultiplied);
    QTest::newRow("indexed") << int(QImage::Format_Indexed8);
}

void tst_OcrPix::packImage()
{
    QFETCH(int, format);
    // Width 5 leaves padding at the end of every 24-bit and grey row.
    QImage source(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            // With v at most 180 and y * 50 at most 100, every channel stays within a byte.
            const int v = 40 * x + 10 * y;
            source.setPixel(x, y,
                            format == QImage::Format_Grayscale8 ? qRgb(v, v, v)
                                                                : qRgb(v, 255 - v, y * 50));
        }
    }
    const QImage image = source.convertToFormat(QImage::Format(format));

    const QByteArray packed = OcrPix::PackImage(image);
    // Packed output has no row padding: exactly 4 bytes for each of the 15 pixels, even when the
    // source rows were padded.
    QCOMPARE(packed.size(), 5 * 3 * 4);
    PixPtr pix(OcrPix::ImageToPix(reinterpret_cast<const uchar *>(packed.constData()), 5, 3, 4));
    QVERIFY(pix);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            const QRgb expected = image.pixel(x, y);
            const quint32 value = PixelAt(pix.get(), x, y);
            // Red sits in the highest byte, then green, then blue; the low byte is not compared.
            QCOMPARE(int(value >> 24), qRed(expected));
            QCOMPARE(int((value >> 16) & 0xff), qGreen(expected));
            QCOMPARE(int((value >> 8) & 0xff), qBlue(expected));
        }
    }
    // A null image packs to nothing.
    QVERIFY(OcrPix::PackImage(QImage()).isEmpty());
}

void tst_OcrPix::estimateColour()
{
    // A thick red bar on white: the bar is the ink, whatever the thresholded polarity.
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).fillRect(10, 10, 40, 20, QColor(200, 20, 30));
    const QByteArray packed = OcrPix::PackImage(image);
    PixPtr picture(
        OcrPix::ImageToPix(reinterpret_cast<const uchar *>(packed.constData()), 60, 40, 4));
    PixPtr grey(pixConvertRGBToLuminance(picture.get()));
    PixPtr binary(pixThresholdToBinary(grey.get(), 128));

    // The box at (5, 5), 50 by 30, holds the whole bar. Its colour 200, 20, 30 comes back as 0xc8,
    // 0x14 and 0x1e in the top three bytes, with 0 in the lowest.
    const quint32 colour = OcrPix::EstimateColour(picture.get(), binary.get(), 1, 5, 5, 50, 30);
    QCOMPARE(colour, 0xc8141e00u);
    // Only background in the box: no ink to average.
    QCOMPARE(OcrPix::EstimateColour(picture.get(), binary.get(), 1, 52, 0, 8, 8), 0u);
    // A box hanging over the picture's corner is read inside it.
    QCOMPARE(OcrPix::EstimateColour(picture.get(), binary.get(), 1, 45, 25, 100, 100), 0u);
    // With no binary picture, or with 0 as the third argument, no colour is estimated.
    QCOMPARE(OcrPix::EstimateColour(picture.get(), nullptr, 1, 5, 5, 50, 30), 0u);
    QCOMPARE(OcrPix::EstimateColour(picture.get(), binary.get(), 0, 5, 5, 50, 30), 0u);
}

QTEST_GUILESS_MAIN(tst_OcrPix)
#include "tst_ocrpix.moc"
