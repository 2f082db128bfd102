/*
 * Tests GWebView against FakeBrowser, a back-end that init installs through
 * SetBrowserBackendFactory and cleanup removes; it records each call the view forwards and lets a
 * test feed progress reports. The cases check when Load navigates again, how progress reports
 * become loadProgress and loadFinished signals, that page operations reach the back-end in order,
 * and that a view built without a back-end does nothing.
 */
#include "fakebrowser.h"

#include <QSignalSpy>
#include <QtTest>

// Each pair is a progress value and a finished flag handed to OnProgress; the metatype declaration
// lets the list serve as a test data column.
typedef QList<QPair<int, bool>> Reports;
Q_DECLARE_METATYPE(Reports)

class TstGWebView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The factory must be set before a view is built, since each view gets its back-end from it.
    void init() { SetBrowserBackendFactory(FakeBrowser::Make); }
    void cleanup() { SetBrowserBackendFactory(nullptr); }

    void load_data()
    {
        QTest::addColumn<bool>("accepts");
        QTest::addColumn<QStringList>("loads");
        QTest::addColumn<QStringList>("navigations");
        const QString a = QStringLiteral("http://127.0.0.1/page.html");
        // A null and an empty address on a fresh view both lead to no navigation.
        QTest::newRow("empty text on a fresh view")
            << true << QStringList{QString(), QString("")} << QStringList();
        // A refused navigation is not remembered, so the same address is sent again.
        QTest::newRow("refusing back-end navigates every time")
            << false << QStringList{a, a} << QStringList{"navigate " + a, "navigate " + a};
        QTest::newRow("accepting back-end skips the same text")
            << true << QStringList{a, a} << QStringList{"navigate " + a};
        QTest::newRow("other letter case navigates again")
            << true << QStringList{a, QStringLiteral("http://127.0.0.1/PAGE.html"), a}
            << QStringList{"navigate " + a, "navigate http://127.0.0.1/PAGE.html", "navigate " + a};
        // The space is encoded when navigating, yet the encoded text still navigates again, so the
        // view compares the address as given.
        QTest::newRow("other encoding navigates again")
            << true << QStringList{"http://127.0.0.1/a b", "http://127.0.0.1/a%20b"}
            << QStringList{"navigate http://127.0.0.1/a%20b", "navigate http://127.0.0.1/a%20b"};
        // The refused address leaves the earlier one remembered, so the third load of the first
        // address is skipped.
        QTest::newRow("a refused load keeps the url remembered before")
            << true << QStringList{a, QStringLiteral("http://127.0.0.1/other"), a}
            << QStringList{"navigate " + a, "navigate http://127.0.0.1/other"};
    }

    void load()
    {
        QFETCH(bool, accepts);
        QFETCH(QStringList, loads);
        QFETCH(QStringList, navigations);
        GWebView view;
        FakeBrowser *browser = FakeBrowser::Of(&view);
        browser->acceptNavigation = accepts;
        for (const QString &url : loads) {
            // The last case: the back-end refuses the second address only.
            browser->acceptNavigation = accepts && !url.endsWith(QLatin1String("/other"));
            view.Load(url);
        }
        QCOMPARE(browser->PageCalls(), navigations);
    }

    void progress_data()
    {
        QTest::addColumn<Reports>("reports");
        QTest::addColumn<QStringList>("emitted");
        // A first report equal to the starting state of zero and not finished emits nothing.
        QTest::newRow("first report equals the start") << Reports{{0, false}} << QStringList();
        // A report identical to the previous one emits nothing; a change in value and in flag
        // emits one signal each, progress first.
        QTest::newRow("a load, a repeat, the next start")
            << Reports{{0, false}, {40, false}, {100, true}, {100, true}, {0, false}}
            << QStringList{"progress 40", "progress 100", "finished 1", "progress 0", "finished 0"};
        // Values above a hundred are not clamped.
        QTest::newRow("above a hundred is passed on")
            << Reports{{250, false}} << QStringList{"progress 250"};
        // A change in the flag alone emits only loadFinished.
        QTest::newRow("finished without progress change")
            << Reports{{0, true}, {0, false}} << QStringList{"finished 1", "finished 0"};
    }

    void progress()
    {
        QFETCH(Reports, reports);
        QFETCH(QStringList, emitted);
        GWebView view;
        QStringList seen;
        connect(&view, &GWebView::loadProgress,
                [&seen](int p) { seen << QStringLiteral("progress %1").arg(p); });
        connect(&view, &GWebView::loadFinished,
                [&seen](bool l) { seen << QStringLiteral("finished %1").arg(l); });
        for (const auto &report : reports)
            FakeBrowser::Of(&view)->OnProgress(report.first, report.second);
        QCOMPARE(seen, emitted);
    }

    void forwardsPageOperations()
    {
        GWebView view;
        FakeBrowser *browser = FakeBrowser::Of(&view);
        // Quotes, a closing script tag and non-ASCII characters, one above U+FFFF, must reach the
        // back-end unchanged.
        const QString text = QStringLiteral("\"quoted\" </script> \u0391\u1f00 \U00013000");
        view.SetInputValue(QStringLiteral("title"), text);
        view.UploadFile(QStringLiteral("uploadImg1"), QStringLiteral("/tmp/a b/page.png"));
        view.PasteText(QStringLiteral("InputText"), text);
        // ClickElement returns whatever the back-end reports for the click.
        browser->clickResult = false;
        QCOMPARE(view.ClickElement(QStringLiteral("missing")), false);
        browser->clickResult = true;
        QCOMPARE(view.ClickElement(QStringLiteral("send")), true);
        // A resize to zero size is still forwarded to the back-end.
        QResizeEvent zero(QSize(0, 0), QSize(320, 200));
        QCoreApplication::sendEvent(&view, &zero);
        view.Close();
        QCOMPARE(browser->calls,
                 (QStringList{"value title " + text, "upload uploadImg1 /tmp/a b/page.png",
                              "paste InputText " + text, "click missing", "click send",
                              "resize 0 0", "close"}));
    }

    void withoutBrowserNothingLoads()
    {
        // Overrides the factory set by init for this test only; cleanup clears it again
        // afterwards.
        SetBrowserBackendFactory(nullptr);
        GWebView view;
        view.Load(QStringLiteral("http://127.0.0.1/"));
        view.SetInputValue(QStringLiteral("a"), QStringLiteral("b"));
        QCOMPARE(view.ClickElement(QStringLiteral("a")), false);
        QVERIFY(view.CurrentUrl().isEmpty());
    }
};

QTEST_MAIN(TstGWebView)
#include "tst_gwebview.moc"
