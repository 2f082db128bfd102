// The program's web views get their browser from a module loaded on first need: nothing of
// the engine may be in the process before a view needs its browser, and every view must still
// show its page afterwards, those made before the module was loaded and those made after.

#include "gwebview.h"
#include "gwebviewprivate.h"
#include "webbrowserloader.h"

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

bool EngineInProcess()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt5WebEngineCore");
}

} // namespace

class tst_WebBrowserLoader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadsOnFirstNeed()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile page(dir.filePath(QStringLiteral("page.html")));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<!DOCTYPE html><html><body><p id=\"x\">hello</p></body></html>");
        page.close();
        const QString url = QUrl::fromLocalFile(page.fileName()).toString();

        InstallLazyWebBrowser(QStringLiteral(QUILLORA_BINARY_DIR "/app/quillora_webbrowser.so"));
        GWebView before;
        GWebView closedEarly;
        closedEarly.Close();
        before.resize(400, 300);
        QVERIFY(!EngineInProcess());

        before.show();
        QVERIFY(QTest::qWaitForWindowExposed(&before));
        QSignalSpy finished(&before, &GWebView::loadFinished);
        before.Load(url);
        QVERIFY(EngineInProcess());
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 60000);
        QCOMPARE(finished.last().at(0).toBool(), true);
        QCOMPARE(before.CurrentUrl().toString(), url);

        // Made once the module is in: the module's browser at once.
        GWebView after;
        after.resize(400, 300);
        after.show();
        QSignalSpy afterFinished(&after, &GWebView::loadFinished);
        after.Load(url);
        QTRY_VERIFY_WITH_TIMEOUT(!afterFinished.isEmpty(), 60000);
        QCOMPARE(afterFinished.last().at(0).toBool(), true);

        // Closed before it ever needed a browser: it never gets one.
        QSignalSpy closedFinished(&closedEarly, &GWebView::loadFinished);
        closedEarly.Load(url);
        QTest::qWait(500);
        QVERIFY(closedFinished.isEmpty());
        QVERIFY(closedEarly.CurrentUrl().isEmpty());
    }
};

int main(int argc, char *argv[])
{
    PrepareBrowserEnvironment();
    QApplication app(argc, argv);
    tst_WebBrowserLoader test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_webbrowserloader.moc"
