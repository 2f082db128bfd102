// Saving and loading a large project against a bare QDomDocument parse and write of the
// same file: 20,000 glyphs with three candidates each, 2,000 words, 400 translations and
// ten erased areas. ProjectRoundTrip (open, then save) is measured against DomRoundTrip.
// ProjectChangedCheck is what closing an unchanged project costs before it decides not to ask.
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

QTemporaryDir *g_dir = nullptr;

QString FilePath()
{
    return g_dir->filePath(QStringLiteral("big.qxp"));
}

void MakeProject()
{
    Project::New(g_dir->filePath(QStringLiteral("big")).toUtf8().constData());
    Project *project = Project::Current();
    project->AddDocument("page.png", "image");
    auto *document = dynamic_cast<GlyphDocument *>(project->DocumentAt(0));
    static SampleLanguages languages = SetUpSampleLanguages();
    FillSampleDocument(document, languages, 20000, 2000, 400, 10);
    project->Save();
    QCoreApplication::processEvents();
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
    MakeProject();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (Project *project = Project::Current())
        project->SetModified(false);
    Project::Close(false);
    QCoreApplication::processEvents();
    DBProvider::ReleaseAll();
    return 0;
}
