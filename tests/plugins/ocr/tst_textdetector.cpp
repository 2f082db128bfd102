/*
 * Runs the text detector on painted pages and checks the boxes it reports against the ink of the
 * text. The detect helper converts a QImage to a Leptonica PIX and runs detection. It then copies
 * out the page boxes, the region and confidence counts and the skew angle, and destroys the arrays
 * it was handed. inkInside measures how much of a text path's ink a box holds. The tests cover
 * size limits for a word, pages of one colour, light text on a dark band and skewed pages.
 */
#include "testpictures.h"
#include "textdetector.h"

#include <QtTest>

using namespace TestPictures;

namespace {

struct Detection
{
    QVector<QRect> pageBoxes;
    // Counts of detected regions and confidences: -1 when the detector returned no array, and 0
    // when the array is empty.
    int regions = 0;
    int confidences = 0;
    float skew = 0.0f;
};

Detection detect(const QImage &image)
{
    TextDetector detector;
    // The test's own PIX reference is dropped right after SetImage.
    PIX *pix = toPix(image);
    detector.SetImage(pix);
    pixDestroy(&pix);
    Detection result;
    // A failed detection returns the empty result: no boxes, zero counts and no skew.
    if (detector.DetectText() != 0)
        return result;
    PIXA *regions = detector.GetRegions();
    NUMA *confidences = detector.GetConfidences();
    BOXA *boxes = detector.GetPageBoxes();
    result.regions = regions ? pixaGetCount(regions) : -1;
    result.confidences = confidences ? numaGetCount(confidences) : -1;
    result.skew = detector.GetSkewAngle();
    // The null check on boxes lets the loop run zero times when no boxes came back.
    for (int i = 0; boxes && i < boxaGetCount(boxes); ++i) {
        l_int32 x, y, w, h;
        boxaGetBoxGeometry(boxes, i, &x, &y, &w, &h);
        result.pageBoxes.append(QRect(x, y, w, h));
    }
    // The returned box, region and confidence arrays are destroyed here, and then the detector's
    // results are cleared.
    boxaDestroy(&boxes);
    pixaDestroy(&regions);
    numaDestroy(&confidences);
    detector.ClearResults();
    return result;
}

QImage page(int w, int h, const QColor &colour = Qt::white)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The share of the path's ink that falls inside `box`.
qreal inkInside(const QPainterPath &path, QSize size, const QRect &box)
{
    QImage ink = page(size.width(), size.height(), Qt::white);
    fillText(ink, path, Qt::black);
    int inside = 0, total = 0;
    for (int y = 0; y < ink.height(); ++y) {
        for (int x = 0; x < ink.width(); ++x) {
            // A pixel counts as ink when its red is below 128; for example, 960 of 1000 ink pixels
            // inside the box give 0.96, and a path with no ink gives 0.
            if (qRed(ink.pixel(x, y)) < 128) {
                ++total;
                inside += box.contains(x, y);
            }
        }
    }
    return total ? qreal(inside) / total : 0;
}

} // namespace

class TestTextDetector : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void wordHeight_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("expected");
        // Five capitals at 20 px give one box; at 14 px, or with four letters at 20 px, they give
        // none.
        QTest::newRow("five letters, 20 px") << "HOUSE" << 20 << 1;
        QTest::newRow("five letters, 14 px") << "HOUSE" << 14 << 0;
        QTest::newRow("four letters, 20 px") << "HOME" << 20 << 0;
    }

    // A line must be tall enough and hold enough glyphs to count as text.
    void wordHeight()
    {
        QFETCH(QString, word);
        QFETCH(int, height);
        QFETCH(int, expected);
        QImage image = page(400, 200);
        const QPainterPath path = textPath(word, height, 100, 80);
        fillText(image, path, Qt::black);
        const Detection d = detect(image);
        // Regions and confidences come in pairs, one confidence per region.
        QCOMPARE(d.regions, d.confidences);
        QCOMPARE(d.pageBoxes.size(), expected);
        // The single box must hold more than 95 % of the word's ink.
        if (expected)
            QVERIFY(inkInside(path, image.size(), d.pageBoxes.first()) > 0.95);
    }

    void uniformPage_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::newRow("white") << QColor(Qt::white);
        QTest::newRow("black") << QColor(Qt::black);
        QTest::newRow("gray") << QColor(128, 128, 128);
    }

    void uniformPage()
    {
        QFETCH(QColor, colour);
        const Detection d = detect(page(320, 256, colour));
        // A page of one colour gives empty arrays rather than missing ones, so both counts are 0,
        // not -1.
        QCOMPARE(d.regions, 0);
        QCOMPARE(d.confidences, 0);
    }

    // Light text on dark ground is missed by the first pass and found on the inverse.
    void whiteTextOnDarkBand()
    {
        QImage image = page(400, 240);
        // A black band runs from y 40 to 170 across the page, and the white word placed at y 90
        // lies inside it.
        QPainter(&image).fillRect(0, 40, 400, 130, Qt::black);
        const QPainterPath path = textPath(QStringLiteral("WATER"), 20, 100, 90);
        fillText(image, path, Qt::white);
        const Detection d = detect(image);
        QCOMPARE(d.pageBoxes.size(), 1);
        QVERIFY(inkInside(path, image.size(), d.pageBoxes.first()) > 0.95);
    }

    void skew_data()
    {
        QTest::addColumn<qreal>("degrees");
        QTest::addColumn<bool>("corrected");
        // Turns of 3 and -3 degrees must be measured and corrected, while 0.5 degrees is expected
        // to leave the skew at 0.
        QTest::newRow("3 degrees") << 3.0 << true;
        QTest::newRow("-3 degrees") << -3.0 << true;
        QTest::newRow("0.5 degrees") << 0.5 << false;
    }

    // A skewed page is straightened for detection, and the boxes are turned back so that
    // they sit on the text of the page as given.
    void skew()
    {
        QFETCH(qreal, degrees);
        QFETCH(bool, corrected);
        const QSize size(1000, 480);
        QImage image = page(size.width(), size.height());
        const QStringList lines{
            QStringLiteral("THE RIVER FLOWS NORTH"), QStringLiteral("BETWEEN GREEN HILLS"),
            QStringLiteral("TOWARDS THE OLD CITY"), QStringLiteral("WHERE BOATS WAIT")};
        QTransform turn;
        // The rotation is about the page centre (500, 240), so text far from the centre moves the
        // most.
        turn.translate(size.width() / 2.0, size.height() / 2.0);
        turn.rotate(degrees);
        turn.translate(-size.width() / 2.0, -size.height() / 2.0);
        QVector<QPainterPath> paths;
        for (int i = 0; i < lines.size(); ++i) {
            // The last line sits near the right edge, where the turn moves it most.
            const bool edge = i == lines.size() - 1;
            paths.append(
                turn.map(textPath(lines[i], 24, edge ? 800 : 90, 120 + 60 * (edge ? 1 : i))));
            fillText(image, paths.last(), Qt::black);
        }
        const Detection d = detect(image);
        if (!corrected) {
            QCOMPARE(d.skew, 0.0f);
            return;
        }
        // Only the size of the angle is checked: it must be within 1 degree of the applied turn,
        // whatever its sign.
        QVERIFY2(qAbs(qAbs(d.skew) - qAbs(degrees)) < 1.0, qPrintable(QString::number(d.skew)));
        // There must be at least one box per line, and a line may be split across more than one.
        QVERIFY(d.pageBoxes.size() >= lines.size());
        // Every line of text is covered by one of the boxes, and no box is far off the text.
        for (const QPainterPath &path : paths) {
            qreal best = 0;
            for (const QRect &box : d.pageBoxes)
                best = qMax(best, inkInside(path, size, box));
            QVERIFY2(best > 0.9, qPrintable(QString::number(best)));
        }
        for (const QRect &box : d.pageBoxes) {
            qreal covered = 0;
            for (const QPainterPath &path : paths)
                covered = qMax(covered, inkInside(path, size, box));
            // Each box must hold more than 30 % of some line's ink, so no box lies mostly on blank
            // page.
            QVERIFY2(covered > 0.3, qPrintable(QString::number(covered)));
        }
    }
};

QTEST_MAIN(TestTextDetector)
#include "tst_textdetector.moc"
