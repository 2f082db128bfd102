#include "pngspriteengine.h"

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

struct Point
{
    unsigned x;
    unsigned y;
    Point *next;
};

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

class TestPngSpriteEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void packsInRowsAndGrows()
    {
        std::unique_ptr<PngSpriteEngine> engine(CreatePngSpriteEngine(100, 100));
        int index = -1;
        QCOMPARE(engine->AddImage(Filled(30, 20, Qt::red), false, true, Box(5, 7, 30, 20), &index),
                 0);
        QCOMPARE(index, 0);
        QCOMPARE(
            engine->AddImage(Filled(30, 20, Qt::green), false, true, Box(0, 0, 30, 20), &index), 0);
        QCOMPARE(index, 1);
        QCOMPARE(engine->Rect(0), QRectF(0, 0, 30, 20));
        QCOMPARE(engine->Rect(1), QRectF(31, 0, 30, 20));
        QCOMPARE(engine->UsedSize(), QSizeF(61, 20));

        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("a.png"));
        QCOMPARE(engine->Save(first), 0);
        QImage sheet(first);
        QCOMPARE(sheet.size(), QSize(61, 20));
        QCOMPARE(sheet.pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(sheet.pixelColor(30, 0).alpha(), 0); // the gap
        QCOMPARE(sheet.pixelColor(31, 19), QColor(Qt::green));

        // Fits in no strip: the canvas grows by used size + picture + 100.
        QCOMPARE(engine->AddImage(Filled(50, 10, Qt::blue), false, true, Box(0, 0, 50, 10), &index),
                 0);
        QCOMPARE(index, 2);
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
        QCOMPARE(engine->CanvasSize(), QSize(141, 131));
        QCOMPARE(engine->Rect(1), QRectF(41, 0, 1, 1));
    }

    void rectOutsideRange_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("negative") << -1;
        QTest::newRow("count") << 1;
        QTest::newRow("far") << 1000;
    }
    void rectOutsideRange()
    {
        QFETCH(int, index);
        std::unique_ptr<PngSpriteEngine> engine(CreatePngSpriteEngine(10, 10));
        int i;
        QCOMPARE(engine->AddImage(Filled(2, 2, Qt::red), false, true, Box(0, 0, 2, 2), &i), 0);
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
        QCOMPARE(engine->AddImage(two, false, false, triangle, &index), 0);
        const QRectF cell = engine->Rect(1);
        QCOMPARE(cell, QRectF(5, 0, 8, 8));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("m.png"));
        QCOMPARE(engine->Save(path), 0);
        const QImage sheet(path);
        QCOMPARE(sheet.pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(sheet.pixelColor(1, 0), QColor(Qt::blue));
        QCOMPARE(sheet.pixelColor(2, 0).alpha(), 0);
        QCOMPARE(sheet.pixelColor(0, 1).alpha(), 0);
        QCOMPARE(sheet.pixelColor(5, 1), QColor(Qt::red));
        QCOMPARE(sheet.pixelColor(8, 1), QColor(Qt::blue));
        QCOMPARE(sheet.pixelColor(12, 7).alpha(), 0); // outside the triangle
    }

    void polygonChainAndScale()
    {
        std::unique_ptr<PngSpriteEngine> engine(CreatePngSpriteEngine(100, 100));
        Point c{20, 30, nullptr}, b{20, 10, &c}, a{4, 10, &b};
        int index = -1;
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
        FakeSymbol symbol{&pic}, bare;
        int first = -1, again = -1, index = -1;
        QCOMPARE(engine->AddObject(&symbol, false, Box(0, 0, 5, 5), &first), 0);
        QCOMPARE(engine->AddObject(&symbol, false, Box(0, 0, 9, 9), &again), 0);
        QCOMPARE(again, first);
        QCOMPARE(engine->Count(), 1);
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
        QCOMPARE(engine->Save(dir.filePath(QStringLiteral("missing/dir/x.png"))), 0x400);
        QCOMPARE(engine->Save(dir.path()), 0x400); // a folder is in the way
    }

    void fileName_data()
    {
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("expected");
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
        std::unique_ptr<PngSpriteEngine> engine(CreatePngSpriteEngine(1, 1));
        QCOMPARE(engine->FileName(image, folder), expected);
    }
};

QTEST_MAIN(TestPngSpriteEngine)
#include "tst_pngspriteengine.moc"
