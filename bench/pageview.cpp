// Painting a busy page: a glyph image viewer holding 5000 glyph items with outlines and 1000
// word items, rendered offscreen once, against a bare QGraphicsScene holding the same 6000
// polygons and texts with the same brushes, pens, fonts and opacities. "Fill" times adding
// the items for objects that exist already (the model's own work is left out) and painting;
// "Paint" times the painting alone.
#include "gglyphimageviewer.h"
#include "ggraphicsview.h"
#include "image.h"
#include "norvanestubs.h"
#include "qglyph.h"
#include "qglyphword.h"
#include "settings.h"

#include <QApplication>
#include <QGraphicsPolygonItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// 5000 glyphs in rows of 100 make 50 rows. The last row ends at y = 10 + 49 * 22 + 16 = 1104, and
// the last column at x = 10 + 99 * 21 + 18 = 2107, both inside the 2200 x 1200 page.
constexpr int Glyphs = 5000;
constexpr int Words = 1000;
constexpr int Columns = 100;
const QSize Page(2200, 1200);

// Every glyph's single candidate is this one symbol with a fixed id.
class BenchSymbol : public StubSymbol
{
public:
    const SymbolId *GetId() override { return &id; }
    SymbolId id = SymbolId::FromText("A1");
};

// Lives for the whole program because every glyph made by Prepare holds a pointer to it.
BenchSymbol symbol;
QString pagePath;

// A 16 x 16 box with a point jutting 2 pixels out on each side, placed by index. For example, i =
// 101 gives column 1 and row 1, so x = 31 and y = 32.
QPolygon Outline(int i)
{
    const int x = 10 + (i % Columns) * 21;
    const int y = 10 + (i / Columns) * 22;
    return QPolygon({QPoint(x, y), QPoint(x + 16, y), QPoint(x + 18, y + 8), QPoint(x + 16, y + 16),
                     QPoint(x, y + 16), QPoint(x - 2, y + 8)});
}

// Gives a score from 1 to 100. For example, i = 3 gives 1 + 111 % 100 = 12.
int Score(int i)
{
    return 1 + (i * 37) % 100;
}

const char *Text(int i)
{
    static const char *texts[] = {"sun", "reed", "water", "house", "bread"};
    return texts[i % 5];
}

// The document's objects: glyphs in one chain and words under every fifth glyph.
struct Objects
{
    qGlyph *first = nullptr;
    std::vector<qGlyphWord *> words;
};

// Glyph outlines are passed as " x y" pairs in one string. The glyphs are linked through SetNext
// into one chain, whose head is returned.
Objects Prepare()
{
    qGlyph *first = nullptr;
    qGlyph *last = nullptr;
    QList<qGlyph *> glyphs;
    for (int i = 0; i < Glyphs; ++i) {
        QString points;
        for (const QPoint &p : Outline(i))
            points += QStringLiteral(" %1 %2").arg(p.x()).arg(p.y());
        auto *glyph = new qGlyph(points);
        glyph->AddCandidate(&symbol, static_cast<unsigned char>(Score(i)));
        if (last)
            last->SetNext(glyph);
        else
            first = glyph;
        last = glyph;
        glyphs << glyph;
    }
    // The vector has one slot more than there are words; that last slot stays null, and Fill
    // passes only the data pointer with no count.
    std::vector<qGlyphWord *> words(Words + 1, nullptr);
    for (int i = 0; i < Words; ++i) {
        auto *word = new qGlyphWord(nullptr);
        word->AddGlyph(glyphs.at(i * 5), nullptr);
        WordMeaning meaning{};
        meaning.text = const_cast<char *>(Text(i));
        meaning.length = int(strlen(meaning.text));
        meaning.confidence = Score(i);
        word->AddMeaning(&meaning);
        // Two pixels below the bottom-left of glyph i * 5's box: the same spot FillBare gives each
        // text.
        const QPoint at = Outline(i * 5).boundingRect().bottomLeft();
        word->SetPosition(at.x(), at.y() + 2);
        words[i] = word;
    }
    return Objects{first, words};
}

// What the engine's and the word builder's results do to the page: items for every object.
void Fill(GGlyphImageViewer &viewer, Objects &objects)
{
    // The glyphs go over as the head of their chain, and the words as the raw array from Prepare.
    viewer.HandleAction(Action(ActionAddGlyphs, static_cast<GObject *>(nullptr),
                               QVariant::fromValue(objects.first)));
    viewer.HandleAction(Action(ActionAddWords, static_cast<GObject *>(nullptr),
                               QVariant::fromValue(objects.words.data())));
}

// The bare scene: the page picture, the same polygons and texts, painted the same way.
void FillBare(QGraphicsScene &scene)
{
    QPixmap page(Page);
    page.fill(Qt::white);
    scene.addPixmap(page);
    const QColor colours[] = {Qt::lightGray, Qt::gray, Qt::green};
    // The colour index is qMin(2, score / 33): score 12 gives lightGray, 40 gives gray, and 70 or
    // 100 give green, since 100 / 33 = 3 is clamped to 2.
    for (int i = 0; i < Glyphs; ++i) {
        const QPolygonF outline(Outline(i));
        const QRectF box = outline.boundingRect();
        // The polygon is moved to the origin and the item placed at the box's corner, so it lands
        // where the outline lies on the page.
        auto *item = scene.addPolygon(outline.translated(-box.topLeft()), QPen(Qt::black, 1),
                                      QBrush(colours[qMin(2, Score(i) / 33)]));
        item->setPos(box.topLeft());
        item->setOpacity(0.15);
        // The glyph shapes sit at z 5, below the texts at z 6.
        item->setZValue(5);
    }
    const QColor textColours[] = {Qt::lightGray, Qt::gray, Qt::black};
    for (int i = 0; i < Words; ++i) {
        auto *item
            = scene.addSimpleText(QString::fromLatin1(Text(i)), QFont(QStringLiteral("Arial"), 10));
        item->setBrush(textColours[qMin(2, Score(i) / 33)]);
        const QPoint at = Outline(i * 5).boundingRect().bottomLeft();
        item->setPos(at.x(), at.y() + 2);
        item->setZValue(6);
    }
}

void Paint(QGraphicsScene *scene)
{
    // Both scenes render the whole page into a fresh white image of the same size and format.
    // DoNotOptimize on the pixels keeps the rendering from being dropped.
    QImage target(Page, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    QPainter painter(&target);
    scene->render(&painter, QRectF(QPointF(0, 0), Page), QRectF(QPointF(0, 0), Page));
    painter.end();
    benchmark::DoNotOptimize(target.constBits());
}

// An Image document pointing at the white page that main writes before any benchmark runs.
std::unique_ptr<Image> Document()
{
    Image *doc = Image::Create(nullptr);
    doc->Set("FILE_PATH", pagePath.toUtf8().constData());
    doc->Set("NAME", "page.png");
    return std::unique_ptr<Image>(doc);
}

void BM_PageViewFill(benchmark::State &state)
{
    for (auto _ : state) {
        // Building the document, the viewer and the objects is left out of the time, as is tearing
        // them down; only Fill and Paint are timed.
        state.PauseTiming();
        std::unique_ptr<Image> doc = Document();
        auto viewer = std::make_unique<GGlyphImageViewer>(nullptr, doc.get());
        viewer->SetActive(true);
        Objects objects = Prepare();
        state.ResumeTiming();
        Fill(*viewer, objects);
        Paint(viewer->GetGraphicsView()->scene());
        state.PauseTiming();
        viewer.reset();
        doc.reset();
        state.ResumeTiming();
    }
}

void BM_BareSceneFill(benchmark::State &state)
{
    for (auto _ : state) {
        // Here the scene is built inside the timed part, and only its clear() is paused.
        QGraphicsScene scene;
        FillBare(scene);
        Paint(&scene);
        state.PauseTiming();
        scene.clear();
        state.ResumeTiming();
    }
}

void BM_PageViewPaint(benchmark::State &state)
{
    // Built and filled once; each iteration repeats only the painting.
    std::unique_ptr<Image> doc = Document();
    GGlyphImageViewer viewer(nullptr, doc.get());
    viewer.SetActive(true);
    Objects objects = Prepare();
    Fill(viewer, objects);
    for (auto _ : state)
        Paint(viewer.GetGraphicsView()->scene());
}

void BM_BareScenePaint(benchmark::State &state)
{
    QGraphicsScene scene;
    FillBare(scene);
    for (auto _ : state)
        Paint(&scene);
}

} // namespace

// Each benchmark runs a fixed five iterations.
BENCHMARK(BM_PageViewFill)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_BareSceneFill)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PageViewPaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_BareScenePaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char **argv)
{
    // Set before QApplication is made, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Test mode and a temporary settings file keep the run away from the user's own settings.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    Settings::SetFilePath(dir.filePath(QStringLiteral("settings.xml")));
    QImage page(Page, QImage::Format_RGB32);
    page.fill(Qt::white);
    pagePath = dir.filePath(QStringLiteral("page.png"));
    // Written before the benchmarks run, because Document reads pagePath.
    page.save(pagePath);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
