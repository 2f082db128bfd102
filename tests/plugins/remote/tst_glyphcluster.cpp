/*
 * Checks the glyph pipeline: LangFilter splits a chain of fake glyphs into one LangNode per chosen
 * language, LangNode serializes into a RedisCommand, GlyphCluster estimates a cluster count and
 * clusters with a seeded generator, and LangNeighbour links glyph nodes. The helpers in the
 * anonymous namespace turn nodes into short strings so each test compares one QByteArray. Row
 * builds a single-language node from a list of centres, and pointsOf reads those centres from "x,y
 * x,y" text.
 */
#include "fakemodel.h"

#include "glyphcluster.h"
#include "glyphnode.h"
#include "langfilter.h"
#include "langneighbour.h"
#include "langnode.h"
#include "redisadapter.h"

#include <QtTest>

#include <memory>

namespace {

// "i:code,..." of a node's glyph nodes, each "id@x,y[code/score]" (candidate optional).
QByteArray describe(const LangNode &node)
{
    QByteArray out;
    for (const GlyphNode *g : node.nodes) {
        out += QByteArray::number(g->id) + '@' + QByteArray::number(g->x) + ','
               + QByteArray::number(g->y);
        for (const GlyphNode::Candidate &c : g->candidates)
            out += '[' + QByteArray(c.code.Text().c_str()) + '/' + QByteArray::number(c.score)
                   + ']';
        out += ' ';
    }
    // Each entry ends with a space, so trimming drops only the one after the last glyph.
    return out.trimmed();
}

// "0:1,2;1:;2:0" neighbour lists by node id.
QByteArray links(const LangNode &node)
{
    QList<QByteArray> parts;
    for (const GlyphNode *g : node.nodes) {
        QList<QByteArray> ids;
        for (const GlyphNode *n : g->neighbours)
            ids << QByteArray::number(n->id);
        parts << QByteArray::number(g->id) + ':' + ids.join(',');
    }
    return parts.join(';');
}

// Builds the TRANSLATE command with the node's arguments and encodes it in two passes: the first
// call with a null buffer only reports the length, and the second fills a buffer of that size. A
// failing Serialize gives "<refused>" so the comparison shows it.
QByteArray encoded(LangNode &node)
{
    RedisCommand command("TRANSLATE");
    command.AddArgument("tok");
    if (node.Serialize(&command) != 0)
        return "<refused>";
    RedisAdapter adapter;
    unsigned length = 0;
    adapter.Encode(nullptr, &length, &command);
    QByteArray out(int(length), 0);
    adapter.Encode(out.data(), &length, &command);
    // Encode may write fewer bytes than the first pass reported, so the array is cut to the
    // written length.
    out.truncate(int(length));
    return out;
}

// A node of the given centres, all with one candidate of the node's language.
struct Row
{
    // language is declared before node and chain so it already exists when the constructor asks it
    // for symbols; chain outlives nothing in the node because they are destroyed together.
    FakeLanguage language{"HieroGlyph"};
    GlyphChain chain;
    LangNode node{"HieroGlyph"};

    explicit Row(const QList<QPoint> &centres)
    {
        for (const QPoint &p : centres)
            node.AddGlyph(chain.add(unsigned(p.x()), unsigned(p.y()), language.symbol("A1")));
    }
};

QList<QPoint> pointsOf(const QString &text)
{
    QList<QPoint> points;
    for (const QString &p : text.split(' ', Qt::SkipEmptyParts)) {
        const QStringList xy = p.split(',');
        points << QPoint(xy[0].toInt(), xy[1].toInt());
    }
    return points;
}

} // namespace

class TestGlyphCluster : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void filterByLanguage();
    void serialization();
    void clusterCount_data();
    void clusterCount();
    void generatorGoesOnAcrossRequests();
    void clustersKeepGroupsApart();
    void neighbours_data();
    void neighbours();
};

void TestGlyphCluster::filterByLanguage()
{
    FakeLanguage hiero("HieroGlyph"), greek("Greek");
    GlyphChain chain;
    chain.add(10, 20, hiero.symbol("A1"), 300); // score keeps its low eight bits
    chain.add(30, 20, greek.symbol("alpha"));
    FakeGlyph *both = chain.add(50, 20, greek.symbol("beta"), 200);
    both->AddCandidate(hiero.symbol("B1"), 90);
    chain.add(~0u, 0, hiero.symbol("C1")); // no outline: no centre, left out
    chain.add(70, 20);                     // no candidate at all

    LangFilter filter;
    QCOMPARE(filter.AddLanguage("hieroglyph"), 0);
    QCOMPARE(filter.AddLanguage("Greek"), 0);
    // Adding a language twice gives 0x20000 instead of a second node.
    QCOMPARE(filter.AddLanguage("Greek"), 0x20000);
    LangNode *nodes = nullptr;
    int count = -1;
    QCOMPARE(filter.Filter(chain.first(), &nodes, &count), 0);
    // Owning the array here frees it even when a later QCOMPARE returns early.
    std::unique_ptr<LangNode[]> owned(nodes);
    QCOMPARE(count, 2);
    QCOMPARE(QByteArray(nodes[0].language), QByteArray("hieroglyph"));
    // Ids restart at 0 in each node. A1 was added with 300 and shows 44 (300 minus 256);
    // candidates added without a score show 100.
    QCOMPARE(describe(nodes[0]), QByteArray("0@10,20[A1/44] 1@50,20[B1/90]"));
    QCOMPARE(describe(nodes[1]), QByteArray("0@30,20[alpha/100] 1@50,20[beta/200]"));
    // A glyph node points back at the chain glyph it came from: the third one added.
    QCOMPARE(nodes[0].nodes[1]->glyph, chain.at(2));

    LangNode greekOnly("Greek");
    // chain.at(0) has only a HieroGlyph candidate, so a Greek node rejects it with 0x3000000.
    QCOMPARE(greekOnly.AddGlyph(chain.at(0)), 0x3000000);

    filter.Clear();
    QCOMPARE(filter.Filter(chain.first(), &nodes, &count), 0);
    QCOMPARE(count, 0);
}

void TestGlyphCluster::serialization()
{
    FakeLanguage language("HieroGlyph");
    GlyphChain chain;
    LangNode node("HieroGlyph");
    node.AddGlyph(chain.add(12, 34, language.symbol("Aa123456"), 7)); // eight bytes, no zero
    node.AddGlyph(chain.add(56, 34));
    QCOMPARE(node.nodes.size(), size_t(1)); // no candidate of the language
    chain.at(1)->AddCandidate(language.symbol("N35"), 255);
    node.AddGlyph(chain.at(1));
    QCOMPARE(node.nodes[0]->AddNeighbour(node.nodes[1]), 0);
    // A neighbour already present and the node itself are both rejected with 0x10000.
    QCOMPARE(node.nodes[0]->AddNeighbour(node.nodes[1]), 0x10000);
    QCOMPARE(node.nodes[0]->AddNeighbour(node.nodes[0]), 0x10000);

    // Element count 19: TRANSLATE, tok, language and glyph count (4), eight for glyph 0 (id, x, y,
    // candidate count, code, score, neighbour count, neighbour id) and seven for glyph 1, which
    // has no neighbour id.
    QCOMPARE(encoded(node),
             QByteArray("*19\r\n$9\r\nTRANSLATE\r\n$3\r\ntok\r\n$10\r\nHieroGlyph\r\n$1\r\n2\r\n"
                        // glyph 0: id, x, y, one candidate, its code and score, one neighbour
                        "$1\r\n0\r\n$2\r\n12\r\n$2\r\n34\r\n$1\r\n1\r\n$8\r\nAa123456\r\n"
                        "$1\r\n7\r\n$1\r\n1\r\n$1\r\n1\r\n"
                        // glyph 1: no neighbours
                        "$1\r\n1\r\n$2\r\n56\r\n$2\r\n34\r\n$1\r\n1\r\n$3\r\nN35\r\n"
                        "$3\r\n255\r\n$1\r\n0\r\n"));
}

void TestGlyphCluster::clusterCount_data()
{
    QTest::addColumn<QString>("points");
    QTest::addColumn<int>("k");
    QTest::newRow("one glyph") << "5,5" << 1;
    QTest::newRow("same place") << "5,5 5,5 5,5" << 1;
    QTest::newRow("row with a far glyph") << "0,7 10,7 20,7 100,7" << 3;
    // The same four centres as the row before in another order give the same estimate.
    QTest::newRow("unsorted input") << "100,7 20,7 0,7 10,7" << 3;
    QTest::newRow("even row") << "0,0 10,0 20,0 30,0" << 2;
    QTest::newRow("y gaps go on from x") << "0,0 10,100" << 3;
    QTest::newRow("small y gap not counted") << "0,0 100,0 200,150" << 2;
}

void TestGlyphCluster::clusterCount()
{
    QFETCH(QString, points);
    QFETCH(int, k);
    Row row(pointsOf(points));
    QCOMPARE(GlyphCluster::EstimateClusterCount(&row.node), k);
}

void TestGlyphCluster::generatorGoesOnAcrossRequests()
{
    GlyphCluster generator(20, 123456789);
    // Each draw advances Seed and Random returns the new seed scaled by a fixed factor.
    QCOMPARE(generator.Random(), 469049721 * 4.656612875e-10);
    QCOMPARE(generator.Seed(), 469049721);
    QCOMPARE(generator.Random(), 2053676357 * 4.656612875e-10);
    QCOMPARE(generator.Seed(), 2053676357);

    // A clustering draws n numbers per cluster and leaves the generator where it stopped.
    Row row(pointsOf("0,7 10,7 20,7 100,7")); // n = 4, k = 3: twelve draws
    GlyphCluster cluster(20, 123456789), reference(20, 123456789);
    for (int round = 1; round <= 2; ++round) {
        LangNode *out = nullptr;
        int count = 0;
        QCOMPARE(cluster.Cluster(&row.node, &out, &count), 0);
        delete[] out;
        // Four glyphs times three clusters makes twelve draws per call, so after round two both
        // generators have made 24 and must agree.
        for (int i = 0; i < 12; ++i)
            reference.Random();
        QCOMPARE(cluster.Seed(), reference.Seed());
    }
}

void TestGlyphCluster::clustersKeepGroupsApart()
{
    Row single(pointsOf("5,5"));
    GlyphCluster cluster(20, 123456789);
    LangNode *out = nullptr;
    int count = 0;
    QCOMPARE(cluster.Cluster(&single.node, &out, &count), 0);
    QCOMPARE(count, 1);
    // A lone glyph makes one cluster holding it with id 0 and its default score.
    QCOMPARE(describe(out[0]), QByteArray("0@5,5[A1/100]"));
    delete[] out;

    // Two lines of signs far apart: no cluster mixes them, and ids restart in each.
    Row rows(pointsOf("1000,900 10,10 1030,900 30,10 20,10 1010,900 1020,900 40,10"));
    QCOMPARE(cluster.Cluster(&rows.node, &out, &count), 0);
    // Owned before the checks so the array is freed even when one fails.
    std::unique_ptr<LangNode[]> owned(out);
    QVERIFY(count >= 2);
    int total = 0;
    for (int c = 0; c < count; ++c) {
        QVERIFY(!out[c].nodes.empty());
        QCOMPARE(QByteArray(out[c].language), QByteArray("HieroGlyph"));
        // The first node decides which line this cluster belongs to; every other node must sit on
        // the same y.
        const bool upper = out[c].nodes[0]->y == 10;
        for (size_t i = 0; i < out[c].nodes.size(); ++i) {
            QCOMPARE(out[c].nodes[i]->id, int(i));
            QCOMPARE(out[c].nodes[i]->y == 10, upper);
        }
        total += int(out[c].nodes.size());
    }
    // Eight centres in, eight glyph nodes out: none lost or repeated across clusters.
    QCOMPARE(total, 8);
}

void TestGlyphCluster::neighbours_data()
{
    QTest::addColumn<QString>("points");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QByteArray>("expected");

    // The flags are bits; 15 sets all four directions the rows below test one at a time (1, 2, 4,
    // 8).
    QTest::newRow("pair both ways") << "0,5 10,5" << 15 << QByteArray("0:1;1:0");
    QTest::newRow("beyond the window along x") << "0,5 250,5" << 3 << QByteArray("0:;1:");
    QTest::newRow("window shrinks to 1.2 dx") << "1,5 101,5 131,5" << 1 << QByteArray("0:1;1:2;2:");
    QTest::newRow("within the shrunk window")
        << "1,5 101,5 120,5" << 1 << QByteArray("0:1,2;1:2;2:");
    QTest::newRow("across just inside") << "1,1 11,300" << 1 << QByteArray("0:1;1:");
    QTest::newRow("across just outside") << "1,1 11,302" << 1 << QByteArray("0:;1:");
    QTest::newRow("backward along x") << "11,5 1,5" << 2 << QByteArray("0:1;1:");
    QTest::newRow("forward along y") << "5,40 5,1" << 8 << QByteArray("0:;1:0");
    QTest::newRow("backward along y") << "5,40 5,1" << 4 << QByteArray("0:1;1:");
    QTest::newRow("equal x keep their order") << "5,5 5,9" << 1 << QByteArray("0:1;1:");
    QTest::newRow("column with default flags")
        << "5,1 5,21 5,41" << 15 << QByteArray("0:1;1:0,2;2:1");
}

void TestGlyphCluster::neighbours()
{
    QFETCH(QString, points);
    QFETCH(int, flags);
    QFETCH(QByteArray, expected);
    Row row(pointsOf(points));
    // 200 is the window these rows measure distances against.
    LangNeighbour linker(flags, 200);
    QCOMPARE(linker.Link(&row.node), 0);
    QCOMPARE(links(row.node), expected);
}

QTEST_GUILESS_MAIN(TestGlyphCluster)
#include "tst_glyphcluster.moc"
