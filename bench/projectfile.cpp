// Saving and loading a large project against a bare QDomDocument parse and write of the
// same file: 20,000 glyphs with three candidates each, 2,000 words, 400 translations and
// ten erased areas. ProjectRoundTrip (open, then save) is measured against DomRoundTrip.
// ProjectChangedCheck is what closing an unchanged project costs before it decides not to ask.
// ErasedCheck and ErasedOpen take the same sample without its small areas, or a page with no
// glyphs at all, with 0, 1 or 4 erased areas of 1000 x 1000 patterned pixels (arguments:
// glyphs, areas): the check closing makes, and Open with no project open before it.
#include "collector.h"
#include "image.h"
#include "project.h"
#include "projectelements.h"
#include "samplemodel.h"
#include "xmlprovider.h"

#include <QApplication>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int SampleGlyphs = 20000;
QTemporaryDir *g_dir = nullptr;

QString FilePath()
{
    return g_dir->filePath(QStringLiteral("big.qxp"));
}

QString ErasedName(int glyphs, int areas)
{
    return QStringLiteral("erased%1-%2").arg(glyphs).arg(areas);
}

// The sample with smallAreas areas of a few hundred pixels (nothing of it without glyphs),
// then largeAreas of 1000 x 1000, saved as name.qxp.
void MakeProject(const QString &name, int glyphs, int smallAreas, int largeAreas)
{
    Project::New(g_dir->filePath(name).toUtf8().constData());
    Project *project = Project::Current();
    project->AddDocument("page.png", "image");
    auto *document = dynamic_cast<GlyphDocument *>(project->DocumentAt(0));
    static SampleLanguages languages = SetUpSampleLanguages();
    if (glyphs > 0)
        FillSampleDocument(document, languages, glyphs, 2000, 400, smallAreas);
    for (int a = 0; a < largeAreas; ++a) {
        GlyphPoint *outline = SampleOutline(unsigned(a) * 1000, 600, 1000, 1000);
        document->AddImageArea(new qImageArea(outline, 0, 0, SamplePicture(1000, 1000, 50 * a)));
        FreeOutline(outline);
    }
    project->Save();
    QCoreApplication::processEvents();
}

// Opens the file the arguments name, the project before it closed.
bool OpenErased(benchmark::State &state)
{
    const int areas = int(state.range(1));
    const QString path = g_dir->filePath(ErasedName(int(state.range(0)), areas) + ".qxp");
    if (Project::Open(path.toUtf8().constData()) != 0) {
        state.SkipWithError("the project did not open");
        return false;
    }
    auto *document = dynamic_cast<GlyphDocument *>(Project::Current()->DocumentAt(0));
    if (!document || document->ImageAreas().size() != areas) {
        state.SkipWithError("the erased areas were not read back");
        return false;
    }
    return true;
}

void BM_ProjectSave(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Project::Current()->Save());
    state.counters["bytes"] = double(QFile(FilePath()).size());
}

// The check closing makes before it asks: is what Save would write what the file holds?
void BM_ProjectChangedCheck(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Project::Current()->IsModified());
}

void BM_ProjectLoad(benchmark::State &state)
{
    const QByteArray path = FilePath().toUtf8();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Project::Open(path.constData()));
        state.PauseTiming();
        QCoreApplication::processEvents(); // the old project's documents are deleted here
        state.ResumeTiming();
    }
}

void BM_ProjectRoundTrip(benchmark::State &state)
{
    const QByteArray path = FilePath().toUtf8();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Project::Open(path.constData()));
        benchmark::DoNotOptimize(Project::Current()->Save());
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_ErasedCheck(benchmark::State &state)
{
    if (!OpenErased(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(Project::Current()->IsModified());
    if (Project::Current()->IsModified())
        state.SkipWithError("the project read counts as changed");
}

void BM_ErasedOpen(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Project::Close(false);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        if (!OpenErased(state))
            break;
    }
}

void BM_DomParse(benchmark::State &state)
{
    for (auto _ : state) {
        QFile file(FilePath());
        file.open(QIODevice::ReadOnly);
        QDomDocument document;
        benchmark::DoNotOptimize(document.setContent(&file));
    }
}

void BM_DomWrite(benchmark::State &state)
{
    QFile in(FilePath());
    in.open(QIODevice::ReadOnly);
    QDomDocument document;
    document.setContent(&in);
    const QString out = g_dir->filePath(QStringLiteral("dom.xml"));
    for (auto _ : state) {
        QFile file(out);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        benchmark::DoNotOptimize(file.write(document.toByteArray(0)));
    }
}

void BM_DomRoundTrip(benchmark::State &state)
{
    const QString out = g_dir->filePath(QStringLiteral("dom.xml"));
    for (auto _ : state) {
        QFile file(FilePath());
        file.open(QIODevice::ReadOnly);
        QDomDocument document;
        document.setContent(&file);
        QFile written(out);
        written.open(QIODevice::WriteOnly | QIODevice::Truncate);
        benchmark::DoNotOptimize(written.write(document.toByteArray(0)));
    }
}

} // namespace

BENCHMARK(BM_ProjectSave)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProjectChangedCheck)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProjectLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProjectRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DomParse)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DomWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DomRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ErasedCheck)
    ->ArgsProduct({{SampleGlyphs}, {0, 1, 4}})
    ->ArgsProduct({{0}, {1, 4}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ErasedOpen)
    ->ArgsProduct({{SampleGlyphs}, {0, 1, 4}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    RegisterDocumentType("image",
                         [](Project *owner) -> Document * { return Image::Create(owner); });
    RegisterProjectElements(new XMLProvider);
    Collector collector;
    for (int areas : {0, 1, 4})
        MakeProject(ErasedName(SampleGlyphs, areas), SampleGlyphs, 0, areas);
    for (int areas : {1, 4})
        MakeProject(ErasedName(0, areas), 0, 0, areas);
    MakeProject(QStringLiteral("big"), SampleGlyphs, 10, 0);

    benchmark::Initialize(&argc, argv);
    // The benchmarks of the big sample come first and take it as the project open.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (Project *project = Project::Current())
        project->SetModified(false);
    Project::Close(false);
    QCoreApplication::processEvents();
    DBProvider::ReleaseAll();
    return 0;
}
