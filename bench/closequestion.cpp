// From the window system's close request to the save question, on the real main window with
// the 20,000-glyph sample open and one glyph changed. Run under Xvfb (Debug build):
//   xvfb-run -a -s "-screen 0 1280x1024x24" bench_closequestion [runs] [large areas]
// The time ends when the question's box is on screen (exposed); it is answered Cancel, so
// the window stays for the next round. The first round also pays for the first box made.
#include "programrun.h"
#include "project.h"
#include "quillora.h"
#include "samplemodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

// Xlib defines names Qt uses: after every Qt header.
#include "closerequest.h"

namespace {

// The save question when it is on screen.
QMessageBox *ShownQuestion()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    return box && box->button(QMessageBox::Cancel) && box->windowHandle()
                   && box->windowHandle()->isExposed()
               ? box
               : nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    const int areas = argc > 2 ? std::max(0, atoi(argv[2])) : 0;
    QTemporaryDir dir;
    StartProgram(dir.filePath(QStringLiteral("settings.xml")));
    // The built-in packs hold the sample's languages.
    const SampleLanguages languages = SetUpSampleLanguages();
    if (!languages.hiero || !languages.greek || !languages.english || !languages.french)
        return 2;
    QApplication::setQuitOnLastWindowClosed(false);

    std::unique_ptr<Quillora> window(Startup::CreateMainWindow());
    if (!QTest::qWaitForWindowExposed(window.get(), 60000))
        return 3;

    // A white page that holds every glyph of the sample.
    const QString page = dir.filePath(QStringLiteral("page.png"));
    QImage white(1224, 12832, QImage::Format_RGB32);
    white.fill(Qt::white);
    white.save(page);
    const QString name = dir.filePath(QStringLiteral("sample"));
    Project::New(name.toUtf8().constData());
    Project *project = Project::Current();
    project->AddDocument(page.toUtf8().constData(), "image");
    auto *document = dynamic_cast<GlyphDocument *>(project->DocumentAt(0));
    FillSampleDocument(document, languages, 20000, 2000, 400, 0);
    for (int a = 0; a < areas; ++a) {
        GlyphPoint *outline = SampleOutline(0, 1200 + unsigned(a) * 1001, 1000, 1000);
        document->AddImageArea(new qImageArea(outline, 0, 0, SamplePicture(1000, 1000, 50 * a)));
        FreeOutline(outline);
    }
    if (project->Save() != 0
        || Project::Open((name + QStringLiteral(".qxp")).toUtf8().constData()) != 0)
        return 4;
    QTest::qWait(3000); // the page and its items shown
    project = Project::Current();
    document = dynamic_cast<GlyphDocument *>(project->DocumentAt(0));
    document->Glyphs().front()->SetBorderWidth(7);
    // A build whose project knows only the changes it is told of (before the changed check
    // came) is told.
    if (!project->IsModified())
        project->SetModified(true);

    std::vector<double> ms;
    QElapsedTimer clock;
    qint64 shownAt = 0;
    // The question runs a loop of its own: it is looked for from a timer.
    QTimer look;
    look.setInterval(1);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (QMessageBox *box = ShownQuestion()) {
            shownAt = clock.nsecsElapsed();
            box->button(QMessageBox::Cancel)->click();
        }
    });
    look.start();
    clock.start();
    for (int run = 0; run < runs; ++run) {
        QTest::qWait(500);
        shownAt = 0;
        const qint64 sent = clock.nsecsElapsed();
        SendCloseRequest(window->winId());
        while (!shownAt && clock.nsecsElapsed() - sent < 60 * qint64(1000000000))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        if (!shownAt)
            return 5;
        ms.push_back(double(shownAt - sent) / 1e6);
        std::printf("run %d: %.1f ms\n", run + 1, ms.back());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("close request to question, %d areas: median %.1f ms of %d\n", areas,
                ms[ms.size() / 2], runs);

    project->SetModified(false);
    StopProgram(window);
    return 0;
}
