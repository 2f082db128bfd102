// How late a 10 ms timer on the GUI thread gets, at worst, while the program recognises a
// full A4 page of text: the program set up as at start, with its main window and a project
// holding the page, and the recognition posted the way the OCR panel posts it.

#include "benchpage.h"
#include "geventmanager.h"
#include "glyphrecognize.h"
#include "gobject.h"
#include "project.h"
#include "projectdocument.h"
#include "qglyphmanager.h"
#include "quillora.h"
#include "settings.h"
#include "startup.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

namespace {

// Subscribes to recognition status on the bus for as long as it lives. The first status it gets is
// stored and quits the loop it was given, which ends the wait of one iteration.
class StatusListener : public GObject
{
public:
    explicit StatusListener(QEventLoop *loop)
        : loop(loop)
    {
        GEventManager::Instance()->Subscribe(ActionRecognizeStatus, this);
    }
    ~StatusListener() override
    {
        GEventManager::Instance()->Unsubscribe(ActionRecognizeStatus, this);
    }
    void HandleAction(const Action &action) override
    {
        status = action.data.toUInt();
        loop->quit();
    }
    QEventLoop *loop;
    unsigned status = ~0u;
};

// Runs a subset of the start-up steps plus a shown main window and a new project holding the
// rendered page. The settings file path points into the temporary directory, which goes away with
// dir.
void BM_GuiStallWhileRecognising(benchmark::State &state)
{
    QTemporaryDir dir;
    Settings::SetFilePath(dir.filePath(QStringLiteral(".mysettings")));
    const QString pagePath = dir.filePath(QStringLiteral("page.png"));
    RenderBenchPage().save(pagePath);
    Startup::SetIdentity();
    Startup::RegisterDocumentTypes();
    Startup::RegisterProjectElements();
    Startup::LoadSettings();
    Startup::EnterBuiltinPlugins();
    Startup::FinalizeGlyphManager();
    auto *window = new Quillora;
    window->show();
    Project::New(dir.filePath(QStringLiteral("project")).toUtf8().constData());
    Project::Current()->AddDocument(pagePath.toUtf8().constData(), "image");
    Document *document = Project::Current()->Documents().front();
    Norvane::Language *english = qGlyphManager::Instance()->GetLanguage("English");
    // The page's view opens and loads its picture before the measuring starts.
    QElapsedTimer settle;
    settle.start();
    // A fixed two-second settle, handing events out in slices of at most 50 ms.
    while (settle.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    double worst = 0, seconds = 0;
    for (auto _ : state) {
        QEventLoop loop;
        StatusListener listener(&loop);
        QElapsedTimer clock, total;
        qint64 longest = 0;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(10);
        QObject::connect(&tick, &QTimer::timeout,
                         [&]() { longest = std::max(longest, clock.restart() - 10); });
        clock.start();
        total.start();
        tick.start();
        // The region 2480 by 3508 pixels is a whole A4 page at 300 dpi. The request is handed over
        // with DeleteGlyphRecognize as its deleter.
        GEventManager::Instance()->Post(
            Action(ActionRecognize, static_cast<GMainWindow *>(window),
                   QVariant::fromValue(new GlyphRecognize(
                       english, document, QPolygonF(QRectF(0, 0, 2480, 3508)), nullptr))),
            DeleteGlyphRecognize);
        loop.exec();
        tick.stop();
        worst = std::max(worst, double(longest));
        seconds += total.elapsed() / 1000.0;
        // Manual time: the iteration counts as the full wall time from posting to the status.
        state.SetIterationTime(total.elapsed() / 1000.0);
        if (listener.status != 0 && listener.status != 80)
            state.SkipWithError("recognition failed");
    }
    state.counters["worst_stall_ms"] = worst;
    state.counters["recognition_s"]
        = benchmark::Counter(seconds, benchmark::Counter::kAvgIterations);

    // Nothing to ask about on the way out.
    if (Project::Current())
        Project::Current()->SetModified(false);
    // Same order as Startup::Run: the window closes, the engine stops and waits up to 60 s, then
    // the window is deleted before Shutdown.
    window->close();
    Startup::StopWork(window, 60000);
    delete window;
    Startup::Shutdown();
}

} // namespace

// A single iteration, timed manually and reported in seconds, so worst_stall_ms is that one run's
// worst.
BENCHMARK(BM_GuiStallWhileRecognising)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
