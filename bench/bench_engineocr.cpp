// A whole A4 page recognised through the processing engine (a recognition posted on the bus,
// its status awaited) against bare TessBaseAPI on the same page, with the same data,
// page-segmentation and engine modes, one OCR thread on both sides (OMP_THREAD_LIMIT=1).
// Peak memory belongs to a whole process, so every run is a process of its own: without
// arguments the program runs itself, side by side, and prints the best time and the peak
// resident memory of each side; "--side=engine <page>" or "--side=bare <page>" runs one side
// once.
#include "benchpage.h"
#include "geventmanager.h"
#include "glyphrecognize.h"
#include "gobject.h"
#include "image.h"
#include "norvane/pluginentry.h"
#include "projectdocument.h"
#include "qglyphengine.h"
#include "qglyphmanager.h"
#include "tesseractocr.h"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/resource.h>

namespace {

double g_cpuMs = 0; // CPU time of the measured part

const char tessdata[] = "/usr/share/tesseract-ocr/5/tessdata";
constexpr int Runs = 5;

QImage Page()
{
    return RenderBenchPage();
}

// CPU time of the whole process: the same work costs about the same on a busy machine,
// where the wall time does not.
double CpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

long PeakKib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Waits on the GUI thread for the status of a recognition.
class StatusWaiter : public GObject
{
public:
    StatusWaiter() { GEventManager::Instance()->Subscribe(ActionRecognizeStatus, this, false); }
    ~StatusWaiter() override
    {
        GEventManager::Instance()->Unsubscribe(ActionRecognizeStatus, this);
    }
    void HandleAction(const Action &action) override
    {
        status = action.data.value<unsigned>();
        loop.quit();
    }
    QEventLoop loop;
    unsigned status = ~0u;
};

// The page is a picture file of a project, as a user opens it.
double ThroughEngine(const QString &pagePath)
{
    qGlyphEngine::Register();
    qGlyphManager *manager = qGlyphManager::Instance();
    Tesseract_GlyphPluginEntry(manager);
    Tesseract_GlyphPluginInit(manager);
    QFile data(QString(tessdata) + "/eng.traineddata");
    if (!data.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = data.readAll();
    TesseractOcr::Instance()->AddLanguageData("English", "eng", "traineddata", bytes.constData(),
                                              bytes.size());
    Norvane::Language *english = manager->GetLanguage("English");
    english->SetFlags(3); // a text language
    std::unique_ptr<Image> document(Image::Create(nullptr));
    ProjectDocument::SetNameFields(document.get(), pagePath.toUtf8().constData());
    const QSize size = document->GetSize(0);

    StatusWaiter waiter;
    QElapsedTimer timer;
    timer.start();
    const double cpu = CpuMs();
    auto *request = new GlyphRecognize(english, document.get(),
                                       QPolygonF(QRectF(QPointF(0, 0), QSizeF(size))), nullptr);
    GEventManager::Instance()->Post(Action(ActionRecognize, &waiter, QVariant::fromValue(request)),
                                    DeleteGlyphRecognize);
    waiter.loop.exec();
    const double ms = timer.nsecsElapsed() / 1e6;
    g_cpuMs = CpuMs() - cpu;
    if (waiter.status != 0)
        return -1;
    qGlyphEngine::WaitForJobs(10000);
    Tesseract_GlyphPluginDestroy(manager);
    return ms;
}

// What a program using the library alone does: read the page, recognise it, take the text of
// every paragraph.
double Bare(const QString &pagePath)
{
    QElapsedTimer timer;
    timer.start();
    const double cpu = CpuMs();
    Pix *page = pixRead(pagePath.toLocal8Bit().constData());
    tesseract::TessBaseAPI api;
    if (!page || api.Init(tessdata, "eng", tesseract::OEM_LSTM_ONLY))
        return -1;
    // The plug-in leaves the page-segmentation mode at the library's default too.
    api.SetImage(page);
    api.SetSourceResolution(300);
    if (api.Recognize(nullptr) < 0)
        return -1;
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    long textBytes = 0;
    if (it) {
        do {
            std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_PARA));
            textBytes += text ? long(std::strlen(text.get())) : 0;
        } while (it->Next(tesseract::RIL_PARA));
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    g_cpuMs = CpuMs() - cpu;
    api.End();
    pixDestroy(&page);
    return textBytes > 0 ? ms : -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();

    if (args.size() >= 3 && args[1].startsWith("--side=")) {
        const QString side = args[1].mid(7);
        const double ms = side == "engine" ? ThroughEngine(args[2]) : Bare(args[2]);
        std::printf("%.1f %.1f %ld\n", ms, g_cpuMs, PeakKib());
        return ms < 0 ? 1 : 0;
    }

    // "--write-page <path>": only the page, for running one side under a profiler.
    if (args.size() >= 3 && args[1] == "--write-page")
        return Page().save(args[2]) ? 0 : 1;

    QTemporaryDir dir;
    const QString pagePath = dir.filePath("page.png");
    if (!Page().save(pagePath))
        return 1;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("OMP_THREAD_LIMIT", "1");
    struct Side
    {
        const char *name;
        double bestMs = 1e30;
        double bestCpuMs = 1e30;
        long peakKib = 0;
    } sides[] = {{"bare"}, {"engine"}};
    for (int run = 0; run < Runs; ++run) {
        for (Side &side : sides) {
            QProcess process;
            process.setProcessEnvironment(environment);
            process.start(app.applicationFilePath(),
                          {QStringLiteral("--side=") + side.name, pagePath});
            process.waitForFinished(-1);
            double ms = -1, cpu = -1;
            long kib = 0;
            if (process.exitCode() != 0
                || std::sscanf(process.readAllStandardOutput().constData(), "%lf %lf %ld", &ms,
                               &cpu, &kib)
                       != 3) {
                std::fprintf(stderr, "%s side failed\n", side.name);
                return 1;
            }
            side.bestMs = std::min(side.bestMs, ms);
            side.bestCpuMs = std::min(side.bestCpuMs, cpu);
            side.peakKib = std::max(side.peakKib, kib);
        }
    }
    std::printf("A4 page at 300 dpi, OMP_THREAD_LIMIT=1, best of %d runs\n", Runs);
    std::printf("%-8s %10s %10s %12s\n", "side", "wall ms", "CPU ms", "peak MiB");
    for (const Side &side : sides)
        std::printf("%-8s %10.1f %10.1f %12.1f\n", side.name, side.bestMs, side.bestCpuMs,
                    side.peakKib / 1024.0);
    std::printf("engine / bare: wall time %.3f, CPU time %.3f, peak memory %.3f\n",
                sides[1].bestMs / sides[0].bestMs, sides[1].bestCpuMs / sides[0].bestCpuMs,
                double(sides[1].peakKib) / double(sides[0].peakKib));
    return 0;
}
