/*
 * Tests of outline points and glyph candidates. qGlyph and qImageArea parse the same point text
 * and follow the same move and scale rules, so each data row runs through both. Read walks a
 * GlyphPoint list into pairs, and Candidates renders a glyph's candidate list as "id:score"
 * entries in list order. Display settings and the scaling of an image area's picture are checked
 * too.
 */
#include "qglyph.h"
#include "qimagearea.h"
#include "qlanguage.h"

#include <QtTest>

using SymbolId = Norvane::Symbol::SymbolId;
using Points = QVector<QPair<unsigned, unsigned>>;
// Lets QFETCH carry Points as a test column.
Q_DECLARE_METATYPE(Points)

namespace {

// Follows next links until null, so a list whose links form a cycle would never end.
Points Read(const GlyphPoint *p)
{
    Points points;
    for (; p; p = p->next)
        points.append({p->x, p->y});
    return points;
}

// Gives entries such as "B1:80", in the order the glyph keeps its candidates, highest score first.
QStringList Candidates(Norvane::Glyph &glyph)
{
    QStringList list;
    for (const GlyphCandidate *c = glyph.GetCandidates(); c; c = c->next)
        list << QString::fromStdString(c->symbol->GetId()->Text()) + QLatin1Char(':')
                    + QString::number(c->score);
    return list;
}

} // namespace

class tst_Glyph : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void pointText_data();
    void pointText();
    void candidates();
    void moveAndScale_data();
    void moveAndScale();
    void displaySettings();
    void imageArea();
};

// The text is read as unsigned x y pairs separated by any whitespace. Reading stops at the first
// token that is not a non-negative 32-bit number, and an x left without its y is dropped, so "1 2
// -3 4" gives only (1, 2).
void tst_Glyph::pointText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Points>("points");

    QTest::newRow("pairs") << " 10 20 30 40" << Points{{10, 20}, {30, 40}};
    QTest::newRow("empty") << "" << Points{};
    QTest::newRow("any whitespace") << "1\t2\n3  4 " << Points{{1, 2}, {3, 4}};
    QTest::newRow("lone last x dropped") << "1 2 3" << Points{{1, 2}};
    QTest::newRow("stops at a bad token") << "1 2 x 4 5 6" << Points{{1, 2}};
    QTest::newRow("negative stops") << "1 2 -3 4" << Points{{1, 2}};
    QTest::newRow("beyond 32 bits stops") << "1 2 4294967296 1" << Points{{1, 2}};
}

void tst_Glyph::pointText()
{
    QFETCH(QString, text);
    QFETCH(Points, points);
    qGlyph glyph(text);
    QCOMPARE(Read(glyph.GetPoints()), points);
    // An image area built from the same text must parse it identically.
    qImageArea area(text, QPixmap());
    QCOMPARE(Read(area.Points()), points);
}

void tst_Glyph::candidates()
{
    qLanguage language("HieroGlyph");
    const SymbolId ids[]
        = {SymbolId::FromText("A1"), SymbolId::FromText("B1"), SymbolId::FromText("C1")};
    Norvane::Symbol *a = language.GetSymbol(&ids[0]);
    Norvane::Symbol *b = language.GetSymbol(&ids[1]);
    Norvane::Symbol *c = language.GetSymbol(&ids[2]);

    qGlyph glyph;
    // A null symbol or a zero score is refused with 0x10000, and neither call adds anything: A1
    // appears later only through the score-50 add.
    QCOMPARE(glyph.AddCandidate(nullptr, 10), 0x10000);
    QCOMPARE(glyph.AddCandidate(a, 0), 0x10000);
    QCOMPARE(glyph.AddCandidate(a, 50), 0);
    QCOMPARE(glyph.AddCandidate(b, 80), 0);
    QCOMPARE(glyph.AddCandidate(c, 50), 0);
    // A new candidate goes before those of equal score.
    QCOMPARE(Candidates(glyph), QStringList({"B1:80", "C1:50", "A1:50"}));
    // Adding a symbol that is already present updates its score and moves it, so A1 going from 50
    // to 90 goes to the front.
    QCOMPARE(glyph.AddCandidate(a, 90), 0);
    QCOMPARE(Candidates(glyph), QStringList({"A1:90", "B1:80", "C1:50"}));
    // A moved candidate goes before the equal ones too, and is never doubled.
    QCOMPARE(glyph.AddCandidate(a, 50), 0);
    QCOMPARE(Candidates(glyph), QStringList({"B1:80", "A1:50", "C1:50"}));
    // A score of 255 is accepted and puts C1 first.
    QCOMPARE(glyph.AddCandidate(c, 255), 0);
    QCOMPARE(Candidates(glyph), QStringList({"C1:255", "B1:80", "A1:50"}));

    // Candidates match by id: the same code of another language counts as the same.
    qLanguage other("Other");
    Norvane::Symbol *otherB = other.GetSymbol(&ids[1]);
    // A removal that finds its symbol answers 0. Removing B1 again answers 0x30000, and a null
    // symbol answers 0x10000.
    QCOMPARE(glyph.RemoveCandidate(otherB), 0);
    QCOMPARE(Candidates(glyph), QStringList({"C1:255", "A1:50"}));
    QCOMPARE(glyph.RemoveCandidate(b), 0x30000);
    QCOMPARE(glyph.RemoveCandidate(nullptr), 0x10000);

    // A new glyph has no next, and SetNext stores the given pointer so that GetNext returns it.
    qGlyph next;
    QVERIFY(!glyph.GetNext());
    glyph.SetNext(&next);
    QCOMPARE(glyph.GetNext(), &next);
}

// Results are truncated, not rounded: 10 + 5.7 gives 15, and 35 × 0.5 gives 17. A result below 0
// becomes 0, and one beyond the unsigned range becomes UINT_MAX.
void tst_Glyph::moveAndScale_data()
{
    QTest::addColumn<QString>("outline");
    QTest::addColumn<double>("dx");
    QTest::addColumn<double>("dy");
    QTest::addColumn<double>("factor");
    QTest::addColumn<Points>("moved");
    QTest::addColumn<Points>("scaled");

    QTest::newRow("plain") << "10 20 30 40" << 5.7 << -5.0 << 0.5 << Points{{15, 15}, {35, 35}}
                           << Points{{7, 7}, {17, 17}};
    // Coordinates are unsigned: a move or scale below zero stops at 0.
    QTest::newRow("negative move clamps") << "10 20 30 40" << -15.0 << -100.5 << 1.0
                                          << Points{{0, 0}, {15, 0}} << Points{{0, 0}, {15, 0}};
    QTest::newRow("negative factor clamps")
        << "10 20" << 0.0 << 0.0 << -2.0 << Points{{10, 20}} << Points{{0, 0}};
    QTest::newRow("huge factor saturates")
        << "10 20" << 0.0 << 0.0 << 1e12 << Points{{10, 20}} << Points{{UINT_MAX, UINT_MAX}};
}

void tst_Glyph::moveAndScale()
{
    QFETCH(QString, outline);
    QFETCH(double, dx);
    QFETCH(double, dy);
    QFETCH(double, factor);
    QFETCH(Points, moved);
    QFETCH(Points, scaled);

    qGlyph glyph(outline);
    glyph.MovePoints(dx, dy);
    QCOMPARE(Read(glyph.GetPoints()), moved);
    glyph.ScalePoints(factor);
    QCOMPARE(Read(glyph.GetPoints()), scaled);

    qGlyph source(outline);
    // This constructor builds its points from the glyph's list moved by dx and dy, and must give
    // the same points as MovePoints.
    qImageArea area(source.GetPoints(), dx, dy, QPixmap());
    QCOMPARE(Read(area.Points()), moved);
    area.Scale(factor);
    QCOMPARE(Read(area.Points()), scaled);
}

// A new glyph has no link, image path, colours or opacity, every display flag off, and a border
// width of 1.
void tst_Glyph::displaySettings()
{
    qGlyph glyph;
    QVERIFY(!glyph.HasLink() && !glyph.HasImagePath() && !glyph.HasColors() && !glyph.HasOpacity());
    QVERIFY(!glyph.ScaleImage() && !glyph.DisplayBest() && !glyph.DisplayImage()
            && !glyph.ExternalLink());
    QCOMPARE(glyph.borderWidth, 1);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("g.png"));
    QPixmap picture(5, 4);
    picture.fill(Qt::green);
    QVERIFY(picture.save(path));
    // Image() follows the current path: it gives the 5×4 picture, then null for a missing file,
    // while ImagePath still records the missing path.
    glyph.SetImagePath(path);
    QVERIFY(glyph.Image());
    QCOMPARE(glyph.Image()->size(), QSize(5, 4));
    glyph.SetImagePath(dir.filePath(QStringLiteral("missing.png")));
    QVERIFY(!glyph.Image());
    QCOMPARE(glyph.ImagePath(), dir.filePath(QStringLiteral("missing.png")));

    // The colours keep their order, so index 2 is the third one. The second SetOpacity value is
    // read back as the hover opacity.
    glyph.SetColors(Qt::red, Qt::green, Qt::blue);
    glyph.SetOpacity(40, 90);
    QVERIFY(glyph.HasColors() && glyph.HasOpacity());
    QCOMPARE(glyph.Colors()[2], QColor(Qt::blue));
    QCOMPARE(glyph.HoverOpacity(), 90);
}

// Scaling resizes the picture along with the points: 10×6 by 1.5 gives 15×9, and the corner (10,
// 6) becomes (15, 9).
void tst_Glyph::imageArea()
{
    QPixmap picture(10, 6);
    picture.fill(Qt::white);
    qImageArea area(QStringLiteral("0 0 10 0 10 6"), picture);
    area.Scale(1.5);
    QCOMPARE(area.Picture().size(), QSize(15, 9));
    QCOMPARE(Read(area.Points()), Points({{0, 0}, {15, 0}, {15, 9}}));
}

QTEST_MAIN(tst_Glyph)
#include "tst_glyph.moc"
