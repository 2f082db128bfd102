/*
 * Tests the web viewer tabs against a fake browser back-end instead of a real engine. init
 * installs FakeBrowser::Make as the back-end factory, so every GWebView built in a case gets a
 * FakeBrowser, and cleanup removes it. Helpers build a document and its matching tab from one type
 * string, and BrowserOf reaches the fake behind a tab's view. Each case drives the fake by hand
 * with FinishLoad, OnProgress or its current url, then compares the page calls the fake records
 * (navigate, upload, value, paste, close) against what that tab kind should do.
 */
#include "fakebrowser.h"

#include "bingtranslatedoc.h"
#include "exportedwebdoc.h"
#include "gbingtranslate.h"
#include "gexportedhtml.h"
#include "ggoogletranslate.h"
#include "googletranslatedoc.h"
#include "gpublishhtml.h"
#include "publishwebdoc.h"

#include <QProgressBar>
#include <QtTest>

#include <memory>

namespace {

// An https page with a port and a query. The publish cases below expect filling when scheme, host,
// port and path match this page, while the query may differ.
const QString UploadPage = QStringLiteral("https://127.0.0.1:8443/appqx/uploadImage?token=t1");

// Any type string other than the four named ones, such as "webdoc", gives a plain WebDocument. A
// null url leaves the url property unset, which the "no url" row relies on.
WebDocument *MakeDocument(const QString &type, const QString &url)
{
    WebDocument *document;
    if (type == QLatin1String("exported"))
        document = new ExportedWebDoc;
    else if (type == QLatin1String("published"))
        document = new PublishWebDoc;
    else if (type == QLatin1String("google"))
        document = new GoogleTranslateDoc;
    else if (type == QLatin1String("bing"))
        document = new BingTranslateDoc;
    else
        document = new WebDocument("webdoc");
    if (!url.isNull())
        document->SetProperty("url", url);
    return document;
}

// Matches the same type strings as MakeDocument, so one table column picks both the document and
// its tab; unknown types fall back to a plain GWebViewer.
GWebViewer *MakeTab(const QString &type, Document *document)
{
    if (type == QLatin1String("exported"))
        return new GExportedHTML(nullptr, document);
    if (type == QLatin1String("published"))
        return new GPublishHTML(nullptr, document);
    if (type == QLatin1String("google"))
        return new GGoogleTranslate(nullptr, document);
    if (type == QLatin1String("bing"))
        return new GBingTranslate(nullptr, document);
    return new GWebViewer(nullptr, document);
}

// Reaches the back-end that the installed factory created for the tab's view.
FakeBrowser *BrowserOf(GWebViewer *tab)
{
    return FakeBrowser::Of(tab->WebView());
}

// The file names hold a space and an extra dot, and the keywords hold non-ASCII text, so the fills
// must pass them through unchanged. A null sprite leaves spritePath unset, which drops the
// SpriteUpload line from the expected fills.
PublishWebDoc *PublishDocument(const QString &sprite)
{
    auto *document = new PublishWebDoc;
    document->SetProperty("url", UploadPage);
    document->SetProperty("imgPath", QStringLiteral("/out/Page one.v2.png"));
    document->SetProperty("htmlPath", QStringLiteral("/out/Page one.v2.html"));
    if (!sprite.isNull())
        document->SetProperty("spritePath", sprite);
    document->SetProperty("keywords", QStringLiteral("stela, \u1f00\u03c1\u03c7\u03ae"));
    return document;
}

} // namespace

class TstGWebViewer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each case. publishFillsOnlyTheUploadPage replaces this factory with its own, and
    // cleanup clears it either way.
    void init() { SetBrowserBackendFactory(FakeBrowser::Make); }
    void cleanup() { SetBrowserBackendFactory(nullptr); }

    void titleAndColour_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("colour");
        // Colours travel through the table as int and are turned back into Qt::GlobalColor in
        // titleAndColour.
        const int green = Qt::darkGreen, blue = Qt::darkBlue;
        QTest::newRow("file page with query")
            << "webdoc"
            << "file:///C:/out/page.html?x=1" << int(TabWebPage) << "    .../page.html    " << blue;
        QTest::newRow("https in capitals")
            << "webdoc"
            << "HTTPS://127.0.0.1/a/b" << int(TabWebPage) << "  .../b  " << green;
        QTest::newRow("plain http")
            << "exported"
            << "http://127.0.0.1/x.html" << int(TabExportedHtml) << "   .../x.html   " << blue;
        QTest::newRow("no slash, no query")
            << "webdoc"
            << "about:blank" << int(TabWebPage) << "    ...about:blank    " << blue;
        // A null url, so MakeDocument sets no url property at all.
        QTest::newRow("no url") << "webdoc" << QString() << int(TabWebPage) << " ... " << blue;
        QTest::newRow("publish page over http")
            << "published"
            << "http://127.0.0.1/up" << int(TabPublish) << "    Publish Tarvello    " << green;
        QTest::newRow("google") << "google"
                                << "https://127.0.0.1/t" << int(TabGoogleTranslate)
                                << "    Google Translator    " << green;
        QTest::newRow("bing over http")
            << "bing"
            << "http://127.0.0.1/t" << int(TabBingTranslate) << "    Bing Translator    " << blue;
    }

    void titleAndColour()
    {
        QFETCH(QString, type);
        QFETCH(QString, url);
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(int, colour);
        // Each row gets a fresh document and tab, both built from the row's type.
        std::unique_ptr<GWebViewer> tab(MakeTab(type, MakeDocument(type, url)));
        // The table stores the Tab* enum as int, so the tab's kind field is compared as int too.
        QCOMPARE(tab->kind, kind);
        QCOMPARE(tab->GetTitle(), title);
        QCOMPARE(tab->GetTitleColor(), QColor(Qt::GlobalColor(colour)));
    }

    void loadsOnConstructionAndOnNewUrl()
    {
        const QString a = QStringLiteral("http://127.0.0.1/a.html");
        std::unique_ptr<GWebViewer> tab(new GWebViewer(nullptr, MakeDocument("webdoc", a)));
        FakeBrowser *browser = BrowserOf(tab.get());
        // A document with a url navigates as soon as the tab is built, and that is the only page
        // call so far.
        QCOMPARE(browser->PageCalls(), QStringList{"navigate " + a});
        // A new document with the same url causes no second navigation, so the count stays at 1.
        tab->SetDocument(MakeDocument("webdoc", a));
        QCOMPARE(browser->PageCalls().size(), 1);
        tab->SetDocument(MakeDocument("webdoc", QStringLiteral("http://127.0.0.1/b.html")));
        QCOMPARE(browser->PageCalls().last(), QStringLiteral("navigate http://127.0.0.1/b.html"));
        // Closing the tab reaches the page as a close call.
        tab->Close();
        QCOMPARE(browser->PageCalls().last(), QStringLiteral("close"));

        // The welcome page's views start without a document and load nothing.
        GWebViewer empty(nullptr, nullptr);
        QVERIFY(BrowserOf(&empty)->PageCalls().isEmpty());
    }

    void progressBarFollowsTheLoad()
    {
        GWebViewer tab(nullptr, MakeDocument("webdoc", QStringLiteral("http://127.0.0.1/")));
        auto *bar = tab.findChild<QProgressBar *>(QStringLiteral("prgLoad"));
        QVERIFY(bar);
        // The bar is visible from construction, since the load starts then.
        QVERIFY(!bar->isHidden());
        BrowserOf(&tab)->OnProgress(40, false);
        QCOMPARE(bar->value(), 40);
        // A finished report hides the bar whatever its value, and a fresh report at 0 that is not
        // finished shows it again.
        BrowserOf(&tab)->OnProgress(100, true);
        QVERIFY(bar->isHidden());
        BrowserOf(&tab)->OnProgress(0, false);
        QVERIFY(!bar->isHidden());
    }

    void publishFillsTheFormOnce_data()
    {
        QTest::addColumn<QString>("sprite");
        QTest::addColumn<QStringList>("fills");
        // The expected order is image upload, html upload, the optional sprite upload, then title
        // and message. The title is the image name up to its first dot, so "Page one.v2.png" gives
        // "Page one", and the message is the keywords.
        const QStringList head{"upload uploadImg1 /out/Page one.v2.png",
                               "upload TranslationMap /out/Page one.v2.html"};
        const QStringList tail{"value title Page one",
                               QStringLiteral("value message stela, \u1f00\u03c1\u03c7\u03ae")};
        QTest::newRow("without sprite sheet") << QString() << head + tail;
        QTest::newRow("with sprite sheet")
            << "/out/Page onesprite.png"
            << head + QStringList{"upload SpriteUpload /out/Page onesprite.png"} + tail;
    }

    void publishFillsTheFormOnce()
    {
        QFETCH(QString, sprite);
        QFETCH(QStringList, fills);
        GPublishHTML tab(nullptr, PublishDocument(sprite));
        FakeBrowser *browser = BrowserOf(&tab);
        // Drops the navigate call made at construction, so only the fills are compared.
        browser->calls.clear();
        browser->FinishLoad();
        QCOMPARE(browser->PageCalls(), fills);
        // The page reloads (the form posted back to it): nothing is filled twice.
        browser->FinishLoad();
        QCOMPARE(browser->PageCalls(), fills);
        // A new document is filled again.
        tab.SetDocument(PublishDocument(sprite));
        // Cleared after SetDocument, so only the fills from the next load are compared.
        browser->calls.clear();
        browser->FinishLoad();
        QCOMPARE(browser->PageCalls(), fills);
    }

    void publishFillsOnlyTheUploadPage_data()
    {
        // The rows expect filling only over https and only when the shown page has the document
        // url's scheme, host, port and path. A different query still fills, and a null shown url
        // fills nothing.
        QTest::addColumn<QString>("documentUrl");
        QTest::addColumn<QString>("shownUrl");
        QTest::addColumn<bool>("filled");
        QTest::newRow("the page itself") << UploadPage << UploadPage << true;
        QTest::newRow("the page, other query")
            << UploadPage << "https://127.0.0.1:8443/appqx/uploadImage?sent=1" << true;
        QTest::newRow("redirected to another site")
            << UploadPage << "https://evil.example/appqx/uploadImage?token=t1" << false;
        QTest::newRow("another port")
            << UploadPage << "https://127.0.0.1:9443/appqx/uploadImage" << false;
        QTest::newRow("another page of the site")
            << UploadPage << "https://127.0.0.1:8443/appqx/other" << false;
        QTest::newRow("downgraded to http")
            << UploadPage << "http://127.0.0.1:8443/appqx/uploadImage?token=t1" << false;
        QTest::newRow("upload page configured over http") << "http://127.0.0.1:8080/up"
                                                          << "http://127.0.0.1:8080/up" << false;
        QTest::newRow("nothing shown") << UploadPage << QString() << false;
    }

    void publishFillsOnlyTheUploadPage()
    {
        QFETCH(QString, documentUrl);
        QFETCH(QString, shownUrl);
        QFETCH(bool, filled);
        PublishWebDoc *document = PublishDocument(QString());
        document->SetProperty("url", documentUrl);
        // This case's own factory turns followNavigation off, so current keeps the row's shownUrl
        // instead of the navigated address.
        SetBrowserBackendFactory([](GWebView *view) -> GWebViewPrivate * {
            auto *browser = new FakeBrowser(view);
            browser->followNavigation = false;
            return browser;
        });
        GPublishHTML tab(nullptr, document);
        FakeBrowser *browser = BrowserOf(&tab);
        browser->current = QUrl(shownUrl);
        browser->calls.clear();
        browser->FinishLoad();
        // Any page call after the clear counts as a fill.
        QCOMPARE(!browser->PageCalls().isEmpty(), filled);
        if (!filled) {
            // Coming back to the upload page later still fills it.
            browser->current = QUrl(UploadPage);
            // Resetting the url as well points the http row's document at the https page.
            document->SetProperty("url", UploadPage);
            browser->FinishLoad();
            // Four calls: image and html uploads plus title and message, and no sprite because
            // PublishDocument got a null sprite.
            QCOMPARE(browser->PageCalls().size(), 4);
        }
    }

    void publishSkipsEmptyPaths()
    {
        // Only htmlPath is set. The missing image and sprite paths produce no upload, yet title
        // and message are still set, both empty since there is no image name and no keywords.
        auto *document = new PublishWebDoc;
        document->SetProperty("url", UploadPage);
        document->SetProperty("htmlPath", QStringLiteral("/out/p.html"));
        GPublishHTML tab(nullptr, document);
        FakeBrowser *browser = BrowserOf(&tab);
        browser->calls.clear();
        browser->FinishLoad();
        QCOMPARE(browser->PageCalls(), (QStringList{"upload TranslationMap /out/p.html",
                                                    "value title ", "value message "}));
    }

    void googleFillsEveryNewText()
    {
        auto *first = new GoogleTranslateDoc;
        // Quotes pass through unchanged. This first text is never filled, because the second
        // document replaces it before the load finishes.
        first->SetProperty("tr", QStringLiteral("first \"text\""));
        GGoogleTranslate tab(nullptr, first);
        FakeBrowser *browser = BrowserOf(&tab);
        // Only the navigation made at construction.
        const QStringList navigation = browser->PageCalls();
        QCOMPARE(navigation.size(), 1);
        // A second text before the page has loaded waits for the load.
        auto *second = new GoogleTranslateDoc;
        second->SetProperty("tr", QStringLiteral("second"));
        tab.SetDocument(second);
        QCOMPARE(browser->PageCalls(), navigation);
        browser->FinishLoad();
        // On load, only the latest pending text is set as the source value.
        QCOMPARE(browser->PageCalls(), navigation + QStringList{"value source second"});
        // Once loaded, the page is kept and the next text goes in at once.
        auto *third = new GoogleTranslateDoc;
        third->SetProperty("tr", QStringLiteral("\u0627\u0644\u0646\u0635"));
        tab.SetDocument(third);
        QCOMPARE(browser->PageCalls(),
                 navigation
                     + QStringList({"value source second",
                                    QStringLiteral("value source \u0627\u0644\u0646\u0635")}));
    }

    void bingPastesOnTheFirstLoadOnce()
    {
        auto *document = new BingTranslateDoc;
        document->SetProperty("tr", QStringLiteral("hello"));
        GBingTranslate tab(nullptr, document);
        FakeBrowser *browser = BrowserOf(&tab);
        browser->calls.clear();
        browser->FinishLoad();
        // Bing pastes into InputText instead of setting a value.
        QCOMPARE(browser->PageCalls(), QStringList{"paste InputText hello"});
        auto *next = new BingTranslateDoc;
        next->SetProperty("tr", QStringLiteral("world"));
        // After the first load, a new document pastes at once without waiting for another load.
        tab.SetDocument(next);
        QCOMPARE(browser->PageCalls(),
                 (QStringList{"paste InputText hello", "paste InputText world"}));
    }
};

// Builds a main that creates the application and runs every slot of TstGWebViewer.
QTEST_MAIN(TstGWebViewer)
#include "tst_gwebviewer.moc"
