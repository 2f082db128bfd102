// Rendering every page of a PDF through the document, against pdftoppm rendering the same
// file at the same resolution: the document's own work (layout, cache, picture conversion)
// must stay small beside the rendering itself.

#include "gpdfium.h"
#include "kindtab.h"
#include "pdf.h"
#include "pdffixtures.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace {

const double Dpi = 150;

QTemporaryDir *Folder()
{
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/quillora-bench-XXXXXX"));
    return &folder;
}

// 20 pages: letter, A4, landscape letter and a small page, taking turns, each busy.
QString MixedPdf()
{
    static const QString path = [] {
        const QString file = Folder()->filePath(QStringLiteral("mixed.pdf"));
        const QList<QSizeF> kinds{{612, 792}, {595, 842}, {792, 612}, {420, 595}};
        QList<QSizeF> pages;
        for (int i = 0; i < 20; ++i)
            pages.append(kinds[i % kinds.size()]);
        PdfFixtures::WritePdf(file, pages, true);
        return file;
    }();
    return path;
}

void BM_PdfGetPixmap(benchmark::State &state)
{
    const QByteArray path = MixedPdf().toUtf8();
    qint64 pixels = 0;
    for (auto _ : state) {
        // A new document each time: the file is opened and every page rendered, as
        // pdftoppm does; the cache never answers.
        std::unique_ptr<Pdf> pdf(Pdf::Create(nullptr));
        ProjectDocument::SetNameFields(pdf.get(), path.constData());
        KindTab tab(TabPdfDocument, pdf.get());
        float scale = float(Dpi / GPdfium::DpiX());
        const int count = pdf->Load();
        for (int page = 0; page < count; ++page) {
            QRectF area;
            int index = page;
            const QPixmap picture = pdf->GetPixmap(&area, &index, &scale);
            pixels += qint64(picture.width()) * picture.height();
            benchmark::DoNotOptimize(picture);
        }
    }
    state.counters["pixels/iter"] = double(pixels) / double(state.iterations());
}
BENCHMARK(BM_PdfGetPixmap)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void BM_Pdftoppm(benchmark::State &state)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (tool.isEmpty()) {
        state.SkipWithError("pdftoppm is not installed (poppler-utils)");
        return;
    }
    const QString path = MixedPdf();
    // Written to memory-backed storage where there is some, so the comparison is rendering.
    const QString base
        = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : Folder()->path();
    QTemporaryDir out(base + QStringLiteral("/quillora-ppm-XXXXXX"));
    for (auto _ : state) {
        QProcess process;
        process.start(tool, {QStringLiteral("-r"), QString::number(Dpi), path,
                             out.filePath(QStringLiteral("page"))});
        if (!process.waitForFinished(120000) || process.exitCode() != 0) {
            state.SkipWithError("pdftoppm failed");
            return;
        }
    }
}
BENCHMARK(BM_Pdftoppm)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
