// The program's web views get their browser from a module loaded on first need: nothing of
// the engine may be in the process before a view needs its browser, and every view must still
// show its page afterwards, those made before the module was loaded and those made after.
// A module that does not load leaves a notice in each view, and no share context behind.

#include "gwebview.h"
#include "gwebviewer.h"
#include "gwebviewprivate.h"
#include "textfit.h"
#include "webbrowserloader.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QOpenGLContext>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

bool EngineInProcess()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt5WebEngineCore");
}

QStringList warnings;
QtMessageHandler forward = nullptr;

void RecordWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg)
        warnings << message;
    if (forward)
        forward(type, context, message);
}

// The text a view shows in place of its page, when it shows one.
QLabel *Notice(GWebView *view)
{
    const auto labels = view->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
    return labels.isEmpty() ? nullptr : labels.first();
}

} // namespace

class tst_WebBrowserLoader : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QFile notElf(dir.filePath(QStringLiteral("quillora_webbrowser.so")));
        QVERIFY(notElf.open(QIODevice::WriteOnly));
        QVERIFY(notElf.write("This file stands where the browser module should be, but it holds "
                             "only text.\n")
                > 0);
        notElf.close();
        forward = qInstallMessageHandler(RecordWarning);
        const QStringList fonts = TextFit::AddEmbeddedFonts() + TextFit::MissingFonts();
        QVERIFY2(fonts.isEmpty(), qPrintable(fonts.join(QLatin1Char('\n'))));
    }

    void cleanupTestCase() { qInstallMessageHandler(forward); }

    void missingModule_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no such file") << dir.filePath(QStringLiteral("gone/quillora_webbrowser.so"))
                                      << QStringLiteral("No such file or directory");
        QTest::newRow("not a library") << dir.filePath(QStringLiteral("quillora_webbrowser.so"))
                                       << QStringLiteral("invalid ELF header");
        QTest::newRow("unresolved symbol")
            << QStringLiteral(UNRESOLVED_MODULE)
            << QStringLiteral("undefined symbol: QuilloraNoSuchFunction");
    }

    void missingModule()
    {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        InstallLazyWebBrowser(path);
        // A tab made before the first page was asked for, as the welcome page makes its own.
        GWebViewer before(nullptr, nullptr, false);
        before.resize(560, 360);
        before.show();
        QVERIFY(QTest::qWaitForWindowExposed(&before));
        before.LoadUrl(QStringLiteral("about:blank"));

        QLabel *notice = Notice(before.WebView());
        QVERIFY(notice);
        QVERIFY(notice->isVisible());
        QVERIFY2(notice->text().contains(QDir::toNativeSeparators(path)),
                 qPrintable(notice->text()));
        QVERIFY2(notice->text().contains(reason), qPrintable(notice->text()));
        QTRY_COMPARE(notice->geometry(), before.WebView()->rect());
        // The share context belongs to a browser that loaded.
        QVERIFY(!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
        QVERIFY(!QOpenGLContext::globalShareContext());
        QVERIFY(!EngineInProcess());

        // Made after the failure: the notice at once.
        GWebView after;
        after.resize(400, 300);
        after.show();
        QVERIFY(QTest::qWaitForWindowExposed(&after));
        QVERIFY(Notice(&after) && Notice(&after)->isVisible());
        QCOMPARE(Notice(&after)->text(), notice->text());
        after.Load(QStringLiteral("about:blank"));
        QVERIFY(after.CurrentUrl().isEmpty());

        const QStringList cut = TextFit::Problems(&before);
        QVERIFY2(cut.isEmpty(), qPrintable(TextFit::Report(cut)));
        if (QLatin1String(QTest::currentDataTag()) == QLatin1String("no such file")) {
            QDir().mkpath(QStringLiteral(QUILLORA_BINARY_DIR "/artifacts"));
            QVERIFY(before.grab().save(
                QStringLiteral(QUILLORA_BINARY_DIR "/artifacts/web-tab-no-browser.png")));
        }
    }

    void loadsOnFirstNeed()
    {
        warnings.clear();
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
        QVERIFY(!QOpenGLContext::globalShareContext());

        before.show();
        QVERIFY(QTest::qWaitForWindowExposed(&before));
        QSignalSpy finished(&before, &GWebView::loadFinished);
        before.Load(url);
        QVERIFY(EngineInProcess());
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 60000);
        QCOMPARE(finished.last().at(0).toBool(), true);
        QCOMPARE(before.CurrentUrl().toString(), url);
        QVERIFY(!Notice(&before));
        // The share context came with the module, late and without a word about it.
        QVERIFY(QOpenGLContext::globalShareContext());
        QVERIFY(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
        for (const QString &warning : qAsConst(warnings))
            QVERIFY2(!warning.contains(QLatin1String("AA_ShareOpenGLContexts")),
                     qPrintable(warning));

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
