/*
 * Tests the PNG sprite packer, which places pictures, point chains, symbol objects and files into
 * cells laid out left to right with a one-pixel gap. It grows the canvas when a cell no longer
 * fits and encodes or saves the sheet only on request. PaintedAsAdded repeats, step by step, what
 * an engine that painted each picture on arrival would produce, and the engine's sheet must match
 * it byte for byte. Other cases cover rejected additions, out-of-range lookups, save failures that
 * leave old files alone, and the sprite file name built from an image path.
 */
#include "pngspriteengine.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {
QPixmap Filled(int w, int h, QColor colour)
{
    QPixmap pic(w, h);
    pic.fill(colour);
    return pic;
}

QPolygonF Box(double x, double y, double w, double h)
{
    return QPolygonF(QRectF(x, y, w, h));
}

// A picture with colour and alpha varying over it: every pixel tells where it came from.
QPixmap Pattern(int w, int h, int seed)
{
    // Alpha stays between 64 and 255, so no pixel is fully transparent and premultiplying keeps
    // colour; the seed shifts every channel, so two patterns of one size differ.
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y,
                           qRgba((x * 37 + seed) & 255, (y * 59 + seed * 3) & 255,
                                 (x * y + seed) & 255, 64 + (x + y + seed) % 192));
    }
    return QPixmap::fromImage(image);
}

// One AddImage call: scale and asImage are passed through unchanged, and clip is the outline whose
// bounding box sizes the cell.
struct Addition
{
    QPixmap picture;
    bool scale;
    bool asImage;
    QPolygonF clip;
};
using Additions = QVector<Addition>;

// The sheet as painted by an engine that paints each picture into its canvas as it is added:
// the canvas grows as the engine's did, keeping its used part, and is cropped at the end.
// Adds every picture to the engine on the way.
QByteArray PaintedAsAdded(PngSpriteEngine &engine, const Additions &additions)
{
    // Starts at the engine's first canvas size, fully transparent like an empty sheet.
    QImage canvas(engine.CanvasSize(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    for (const Addition &addition : additions) {
        // Read before adding, because on growth only the area in use before this picture is
        // carried over.
        const QSizeF used = engine.UsedSize();
        int index = -1;
        // Rejected additions are skipped; nothing of them is painted.
        if (engine.AddImage(addition.picture, addition.scale, addition.asImage, addition.clip,
                            &index)
            != 0)
            continue;
        // The engine grew: only the part used so far is copied into a fresh transparent canvas, in
        // Source mode so alpha is copied instead of blended.
        if (engine.CanvasSize() != canvas.size()) {
            QImage grown(engine.CanvasSize(), QImage::Format_ARGB32_Premultiplied);
            grown.fill(Qt::transparent);
            QPainter painter(&grown);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(QPointF(0, 0), canvas, QRectF(QPointF(0, 0), used));
            painter.end();
            canvas = grown;
        }
        const QRectF cell = engine.Rect(index);
        const QRectF box = addition.clip.boundingRect();
        // Moves the clip so the top-left corner of its bounding box lands on the cell's corner.
        const QPolygonF outline
            = addition.clip.translated(-box.topLeft()).translated(cell.topLeft());
        // Scaled pictures are fitted into the clip's box keeping their aspect ratio, with no
        // smoothing.
        const QPixmap pic
            = addition.scale
                  ? addition.picture.scaled(QSize(qRound(box.width()), qRound(box.height())),
                                            Qt::KeepAspectRatio, Qt::FastTransformation)
                  : addition.picture;
        QPainter painter(&canvas);
        if (addition.asImage) {
            // Drawn 1:1 from its top-left, cut to the smaller of box and picture, so a larger
            // picture is cropped and a smaller one leaves the rest of the cell transparent.
            const QRectF source(0, 0, std::min<double>(box.width(), pic.width()),
                                std::min<double>(box.height(), pic.height()));
            painter.drawPixmap(QRectF(outline.boundingRect().topLeft(), source.size()), pic,
                               source);
        } else {
            // As a texture the outline is filled with the picture repeated from the cell's corner;
            // odd-even fill leaves the middle of the self-crossing star empty.
            painter.setPen(Qt::NoPen);
            painter.setBrush(QBrush(pic));
            painter.setBrushOrigin(cell.topLeft());
            painter.drawPolygon(outline, Qt::OddEvenFill);
        }
    }
    // The sheet is cropped to the used size, rounded, and saved as PNG at quality 80, so the bytes
    // can be compared with Encode.
    const QSize used(qRound(engine.UsedSize().width()), qRound(engine.UsedSize().height()));
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly)
        || !canvas.copy(QRect(QPoint(0, 0), used)).save(&buffer, "png", 80))
        return QByteArray();
    return png;
}

// A linked chain of outline points for AddPolygon, ended by a null next.
struct Point
{
    unsigned x;
    unsigned y;
    Point *next;
};

// A symbol-like object offering GetPixmap: it returns its picture for key 0 only and counts each
// request; a default one has no picture.
struct FakeSymbol
{
    QPixmap *picture = nullptr;
    int asked = 0;
    QPixmap *GetPixmap(unsigned short key)
    {
        ++asked;
        return key == 0 ? picture : nullptr;
    }
};
} // namespace

// Registers the list of additions so it can be a column of test data.
Q_DECLARE_METATYPE(Additions)

class TestPngSpriteEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void packsInRowsAndGrows()
    {
        std::unique_ptr<PngSpriteEngine> engine(CreatePngSpriteEngine(100, 100));
        int index = -1;
        // The clip starts at (5, 7), yet the cell lands at the origin: only the clip's size
        // decides placement.
        QCOMPARE(engine->AddImage(Filled(30, 20, Qt::red), false, true, Box(5, 7, 30, 20), &index),
                 0);
        QCOMPARE(index, 0);
        QCOMPARE(
            engine->AddImage(Filled(30, 20, Qt::green), false, true, Box(0, 0, 30, 20), &index), 0);
        QCOMPARE(index, 1);
        QCOMPARE(engine->Rect(0), QRectF(0, 0, 30, 20));
        // The second cell starts at 31: the first cell's 30 plus the one-pixel gap.
        QCOMPARE(engine->Rect(1), QRectF(31, 0, 30, 20));
        QCOMPARE(engine->UsedSize(), QSizeF(61, 20));

        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("a.png"));
        QCOMPARE(engine->Save(first), 0);
        QImage sheet(first);
        QCOMPARE(sheet.size(), QSize(61, 20));
        QCOMPARE(sheet.pixelColor(0, 0), QColor(Qt::red));
        // Column 30 is the gap and stays transparent.
        QCOMPARE(sheet.pixelColor(30, 0).alpha(), 0); // the gap
        QCOMPARE(sheet.pixelColor(31, 19), QColor(Qt::green));

        // Fits in no strip: the canvas grows by used size + picture + 100.
        QCOMPARE(engine->AddImage(Filled(50, 10, Qt::blue), false, true, Box(0, 0, 50, 10), &index),
                 0);
        QCOMPARE(index, 2);
        // 211 = 61 used + 50 + 100 and 130 = 20 + 10 + 100, after which the blue cell fits in the
        // first row at 62.
        QCOMPARE(engine->CanvasSize(), QSize(211, 130));
        QCOMPARE(engine->Rect(2), QRectF(62, 0, 50, 10));
        QCOMPARE(engine->Rect(0), QRectF(0, 0, 30, 20));
        QCOMPARE(engine->UsedSize(), QSizeF(112, 20));

        // Saving over an existing sheet replaces it; the old sprites survived the growth.
        QCOMPARE(engine->Save(first), 0);
        sheet = QImage(first);
        QCOMPARE(sheet.size(), QSize(112, 20));
        QCOMPARE(sheet.pixelColor(10, 10), QColor(Qt::red));
        QCOMPARE(sheet.pixelColor(111, 9), QColor(Qt::blue));
        // Below the 10-pixel blue cell, the rest of the row's height is transparent.
        QCOMPARE(sheet.pixelColor(111, 10).alpha(), 0);
    }

    void fullCanvasThenGrowth()
    {
        std::unique_ptr<PngSpriteEngine> engine(CreatePngSpriteEngine(40, 30));
        int index = -1;
        QCOMPARE(engine->AddImage(Filled(40, 30, Qt::red), false, true, Box(0, 0, 40, 30), &index),
                 0);
        QCOMPARE(engine->CanvasSize(), QSize(40, 30));
        QCOMPARE(engine->AddImage(Filled(1, 1, Qt::red), false, true, Box(0, 0, 1, 1), &index), 0);
        // 141 = 40 + 1 + 100 and 131 = 30 + 1 + 100, by the same growth rule starting from a full
        // canvas.
        QCOMPARE(engine->CanvasSize(), QSize(141, 131));
        // The 1x1 cell sits right of the full first cell, after the gap.
        QCOMPARE(engine->Rect(1), QRectF(41, 0, 1, 1));
    }

    // The sheet is painted only when asked for; it must be the sheet that painting each
    // picture as it came, into a canvas grown on the way, gave, to the byte.
    void sheetAsPaintedOnAdding_data()
    {
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<Additions>("additions");
        QPolygonF triangle;
        triangle << QPointF(3, 2) << QPointF(40, 2) << QPointF(3, 33);
        QPolygonF star;
        star << QPointF(10, 0) << QPointF(16, 30) << QPointF(0, 10) << QPointF(20, 10)
             << QPointF(4, 30);
        QTest::newRow("rows, growth twice")
            << QSize(100, 100)
            << Additions{{Pattern(30, 20, 1), false, true, Box(5, 7, 30, 20)},
                         {Pattern(30, 20, 2), false, true, Box(0, 0, 30, 20)},
                         {Pattern(50, 10, 3), false, true, Box(0, 0, 50, 10)},
                         {Pattern(90, 40, 4), false, true, Box(0, 0, 90, 40)},
                         {Pattern(200, 150, 5), false, true, Box(9, 9, 200, 150)},
                         {Pattern(12, 12, 6), false, true, Box(0, 0, 12, 12)}};
        QTest::newRow("pictures larger and smaller than their cells")
            << QSize(64, 64)
            << Additions{{Pattern(80, 10, 7), false, true, Box(0, 0, 20, 30)},
                         {Pattern(5, 50, 8), false, true, Box(0, 0, 25, 15)},
                         {Pattern(3, 3, 9), false, true, Box(0, 0, 40, 40)}};
        QTest::newRow("textures, scaled")
            << QSize(60, 60)
            << Additions{{Pattern(7, 5, 10), false, false, triangle},
                         {Pattern(64, 48, 11), true, false, star},
                         {Pattern(64, 48, 12), true, true, Box(0, 0, 30, 17)},
                         {Pattern(9, 9, 13), false, false, Box(2, 2, 50, 45)}};
        QTest::newRow("fractional outlines, growth")
            << QSize(50, 40)
            << Additions{{Pattern(31, 21, 14), false, true, Box(0.3, 0.6, 30.4, 20.5)},
                         {Pattern(9, 9, 15), false, false, Box(1.5, 2.25, 10.5, 8.75)},
                         {Pattern(40, 30, 16), true, true, Box(0.5, 0.5, 35.5, 25.5)},
                         {Pattern(20, 20, 17), false, false, triangle.translated(0.4, 0.7)},
                         {Pattern(8, 8, 18), false, true, Box(0, 0, 7.5, 7.5)}};
        QTest::newRow("canvas filled, then growth")
            << QSize(40, 30)
            << Additions{{Pattern(40, 30, 19), false, true, Box(0, 0, 40, 30)},
                         {Pattern(1, 1, 20), false, true, Box(0, 0, 1, 1)},
                         {Pattern(15, 15, 21), false, false, Box(0, 0, 15, 15)}};
    }
    void sheetAsPaintedOnAdding()
    {
        QFETCH(QSize, canvas);
        QFETCH(Additions, additions);
        std::unique_ptr<PngSpriteEngine> engine(
            CreatePngSpriteEngine(canvas.width(), canvas.height()));
        const QByteArray painted = PaintedAsAdded(*engine, additions);
        QVERIFY(!painted.isEmpty());
        QCOMPARE(engine->Count(), additions.size());
        // The sheet shows each picture as it was added, whatever becomes of it after.
        for (Addition &addition : additions)
            addition.picture.fill(Qt::black);
        // Encoding only after every source was blackened shows that the sheet keeps each picture
        // as it was when added.
        const QByteArray encoded = engine->Encode();
        // The images are compared first for a readable failure; the byte comparison after it is
        // the actual requirement.
        QCOMPARE(QImage::fromData(encoded), QImage::fromData(painted));
        QVERIFY(encoded == painted);
    }

    // A canvas that could never be allocated is no room, before anything is painted.
    void growthBeyondAnyCanvas()
    {
        std::unique_ptr<PngSpriteEngine> engine(CreatePngSpriteEngine(100, 100));
        int index = -1;
        QCOMPARE(engine->AddImage(Filled(10, 10, Qt::red), false, true, Box(0, 0, 10, 10), &index),
                 0);
        // A clip 80000000 wide would need a canvas beyond any allocation, so the call returns
        // 0x100000 and leaves count, canvas and used size as they were.
        QCOMPARE(engine->AddImage(Filled(10, 10, Qt::blue), false, true, Box(0, 0, 80000000, 10),
                                  &index),
                 0x100000);
        QCOMPARE(engine->Count(), 1);
        QCOMPARE(engine->CanvasSize(), QSize(100, 100));
        QCOMPARE(engine->UsedSize(), QSizeF(10, 10));
        // Encoding still gives only the first red 10x10 cell.
        const QImage sheet = QImage::fromData(engine->Encode());
        QCOMPARE(sheet.size(), QSize(10, 10));
        QCOMPARE(sheet.pixelColor(9, 9), QColor(Qt::red));
    }

    void rectOutsideRange_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("negative") << -1;
        // With one cell packed, index 1 is already past the end.
        QTest::newRow("count") << 1;
        QTest::newRow("far") << 1000;
    }
    void rectOutsideRange()
    {
        QFETCH(int, index);
        std::unique_ptr<PngSpriteEngine> engine(CreatePngSpriteEngine(10, 10));
        int i;
        QCOMPARE(engine->AddImage(Filled(2, 2, Qt::red), false, true, Box(0, 0, 2, 2), &i), 0);
        // Any out-of-range index gives an empty rectangle at the origin.
        QCOMPARE(engine->Rect(index), QRectF(0, 0, 0, 0));
    }

    void drawModes()
    {
        std::unique_ptr<PngSpriteEngine> engine(CreatePngSpriteEngine(100, 100));
        QPixmap two(2, 1);
        {
            QImage img(2, 1, QImage::Format_ARGB32);
            img.setPixelColor(0, 0, Qt::red);
            img.setPixelColor(1, 0, Qt::blue);
            two = QPixmap::fromImage(img);
        }
        int index;
        // As picture: drawn 1:1, the rest of a larger cell stays transparent.
        QCOMPARE(engine->AddImage(two, false, true, Box(10, 10, 4, 2), &index), 0);
        // As texture: the polygon is filled, repeating the picture from the cell's corner.
        QPolygonF triangle;
        triangle << QPointF(0, 0) << QPointF(8, 0) << QPointF(0, 8);
        // The triangle's bounding box is 8x8, and its cell starts at 5, after the first cell's
        // width of 4 and the gap.
        QCOMPARE(engine->AddImage(two, false, false, triangle, &index), 0);
        const QRectF cell = engine->Rect(1);
        QCOMPARE(cell, QRectF(5, 0, 8, 8));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("m.png"));
        QCOMPARE(engine->Save(path), 0);
        const QImage sheet(path);
        QCOMPARE(sheet.pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(sheet.pixelColor(1, 0), QColor(Qt::blue));
        // The 2x1 picture fills only the top row of its 4x2 cell; the rest stays transparent.
        QCOMPARE(sheet.pixelColor(2, 0).alpha(), 0);
        QCOMPARE(sheet.pixelColor(0, 1).alpha(), 0);
        // The repeat starts at the cell's corner, x 5: offset 0 of the two-pixel picture is red,
        // and x 8, offset 3, is blue.
        QCOMPARE(sheet.pixelColor(5, 1), QColor(Qt::red));
        QCOMPARE(sheet.pixelColor(8, 1), QColor(Qt::blue));
        QCOMPARE(sheet.pixelColor(12, 7).alpha(), 0); // outside the triangle
    }

    void polygonChainAndScale()
    {
        std::unique_ptr<PngSpriteEngine> engine(CreatePngSpriteEngine(100, 100));
        // The chain a, b, c gives points (4,10), (20,10) and (20,30), whose bounding box is 16x20.
        Point c{20, 30, nullptr}, b{20, 10, &c}, a{4, 10, &b};
        int index = -1;
        // Scaling fits 64x64 into 16x20 keeping aspect: the smaller factor, 16/64, wins, so the
        // picture becomes 16x16.
        QCOMPARE(engine->AddPolygon(Filled(64, 64, Qt::red), true, true, a, &index), 0);
        QCOMPARE(engine->Rect(index), QRectF(0, 0, 16, 20));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.png"));
        QCOMPARE(engine->Save(path), 0);
        const QImage sheet(path);
        QCOMPARE(sheet.pixelColor(15, 15), QColor(Qt::red));
        QCOMPARE(sheet.pixelColor(15, 16).alpha(), 0); // scaled to 16x16, aspect kept
    }

    void objectsPackOnce()
    {
        std::unique_ptr<PngSpriteEngine> engine(CreatePngSpriteEngine(100, 100));
        QPixmap pic = Filled(5, 5, Qt::red);
        // symbol hands out the red picture; bare has none.
        FakeSymbol symbol{&pic}, bare;
        int first = -1, again = -1, index = -1;
        QCOMPARE(engine->AddObject(&symbol, false, Box(0, 0, 5, 5), &first), 0);
        // The same object added again returns its first index, even with a larger clip, and adds
        // no cell.
        QCOMPARE(engine->AddObject(&symbol, false, Box(0, 0, 9, 9), &again), 0);
        QCOMPARE(again, first);
        QCOMPARE(engine->Count(), 1);
        // An object with no picture gives 0x1000 and a null object gives 0x10000; neither adds a
        // cell.
        QCOMPARE(engine->AddObject(&bare, false, Box(0, 0, 5, 5), &index), 0x1000);
        QCOMPARE(
            engine->AddObject(static_cast<FakeSymbol *>(nullptr), false, Box(0, 0, 5, 5), &index),
            0x10000);
        QCOMPARE(
            engine->AddFile(QStringLiteral("/nonexistent/x.png"), false, Box(0, 0, 5, 5), &index),
            0x1000);
        QCOMPARE(engine->Count(), 1);

        // A file is known by its content, not its name; it fills the clip polygon.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("picture.jpg"));
        QVERIFY(Filled(3, 3, Qt::blue).save(file, "png"));
        QCOMPARE(engine->AddFile(file, false, Box(0, 0, 6, 2), &index), 0);
        QCOMPARE(index, 1);
        // The file is added as a texture filling a 6x2 cell, placed after the first 5-wide cell
        // and the gap.
        QCOMPARE(engine->Rect(1), QRectF(6, 0, 6, 2));
    }

    void saveFailures()
    {
        QTemporaryDir dir;
        // A failed save leaves an existing sheet of that name as it was.
        const QString kept = dir.filePath(QStringLiteral("kept.png"));
        QFile old(kept);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        std::unique_ptr<PngSpriteEngine> engine(CreatePngSpriteEngine(10, 10));
        QCOMPARE(engine->Save(kept), 0x400); // nothing packed: empty sheet
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));

        int index;
        QCOMPARE(engine->AddImage(Filled(2, 2, Qt::red), false, true, Box(0, 0, 2, 2), &index), 0);
        // A missing folder, and a path that is itself a folder, fail with the same code as the
        // empty sheet.
        QCOMPARE(engine->Save(dir.filePath(QStringLiteral("missing/dir/x.png"))), 0x400);
        QCOMPARE(engine->Save(dir.path()), 0x400); // a folder is in the way
    }

    void fileName_data()
    {
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("expected");
        // The name is the image's base name up to its first dot plus sprite.png, joined to the
        // folder with one slash: a trailing slash is not doubled, and an empty folder leaves a
        // leading slash.
        QTest::newRow("plain") << "exports/page1.png"
                               << "exports"
                               << "exports/page1sprite.png";
        QTest::newRow("dots, slash") << "a/b/c.d.png"
                                     << "out/"
                                     << "out/csprite.png";
        QTest::newRow("bare") << "pic"
                              << ""
                              << "/picsprite.png";
    }
    void fileName()
    {
        QFETCH(QString, image);
        QFETCH(QString, folder);
        QFETCH(QString, expected);
        // The canvas size plays no part in naming.
        std::unique_ptr<PngSpriteEngine> engine(CreatePngSpriteEngine(1, 1));
        QCOMPARE(engine->FileName(image, folder), expected);
    }
};

QTEST_MAIN(TestPngSpriteEngine)
#include "tst_pngspriteengine.moc"
