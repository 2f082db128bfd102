// The web view on the real engine against pages of a loopback server. The engine is slow to
// start, so every case that needs it lives in this one executable.
#include "gwebenginebrowser.h"
#include "gwebenginepage.h"
#include "gwebview.h"
#include "gwebviewer.h"
#include "loopbackserver.h"
#include "webdocument.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEngineView>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {

const QByteArray FormPage
    = R"html(<!DOCTYPE html><html><head><meta charset="utf-8"><title>form</title>
<script>
window.injected = false;
window.events = [];
function note(e) { window.events.push(e.type + ':' + (e.target.id || e.target.name)); }
function find(id) { return document.getElementById(id) || document.getElementsByName(id)[0]; }
function text(id) { var e = find(id); return e.value !== undefined ? e.value : e.textContent; }
document.addEventListener('DOMContentLoaded', function () {
  for (const e of document.querySelectorAll('input, textarea, [contenteditable]'))
    for (const type of ['input', 'change'])
      e.addEventListener(type, note);
  window.clicks = 0;
  document.getElementById('send').addEventListener('click', function () {
    ++window.clicks;
    fetch('/upload', {method: 'POST', body: new FormData(document.getElementById('form'))});
  });
});
</script></head>
<body style="background: rgb(20, 120, 200)">
<form id="form" onsubmit="return false">
<input type="file" id="uploadImg1" name="uploadImg1">
<input type="file" id="TranslationMap" name="TranslationMap">
<input type="text" id="title" name="title" value="">
<textarea id="message" name="message"></textarea>
<input type="text" name="keywords">
<input type="text" id="InputText" name="InputText" value="ab">
<div id="source" contenteditable="true">xy</div>
<button type="button" id="send">Send</button>
</form></body></html>)html";

// Runs a script in the page's own world and waits for its result.
QVariant Eval(GWebView *view, const QString &script)
{
    QWebEnginePage *page = view->findChild<QWebEngineView *>()->page();
    auto result = std::make_shared<QPair<bool, QVariant>>();
    page->runJavaScript(script, [result](const QVariant &value) {
        result->second = value;
        result->first = true;
    });
    QTest::qWaitFor([&]() { return result->first; }, 10000);
    return result->second;
}

bool LoadAndWait(GWebView *view, const QString &url)
{
    QSignalSpy finished(view, &GWebView::loadFinished);
    view->Load(url);
    return QTest::qWaitFor([&]() { return !finished.isEmpty() && finished.last().at(0).toBool(); },
                           30000);
}

} // namespace

class TstWebEngine : public QObject
{
    Q_OBJECT

    LoopbackServer server;
    std::unique_ptr<GWebView> view;
    QTemporaryDir folder;

private Q_SLOTS:
    void initTestCase()
    {
        server.SetHandler([](const LoopbackRequest &request) {
            if (request.path == "/form.html")
                return LoopbackReply::Text(200, FormPage, "text/html; charset=utf-8");
            if (request.path == "/upload")
                return LoopbackReply::Text(200, "ok");
            return LoopbackReply::Text(200, "<html><body>other</body></html>", "text/html");
        });
        QVERIFY(server.IsListening());
        view.reset(new GWebView);
        view->resize(800, 600);
        view->show();
    }

    void cleanupTestCase() { view.reset(); }

    void init()
    {
        // Every case starts on the form as loaded; a load takes long, a reset does not.
        if (view->CurrentUrl() != QUrl(server.Url("/form.html")))
            QVERIFY(LoadAndWait(view.get(), server.Url("/form.html")));
        QCOMPARE(Eval(view.get(), QStringLiteral("document.getElementById('form').reset();"
                                                 "find('source').textContent = 'xy';"
                                                 "window.events = []; window.clicks = 0;"
                                                 "window.injected = false; 1"))
                     .toInt(),
                 1);
    }

    void reportsEachLoadOnce()
    {
        QSignalSpy finished(view.get(), &GWebView::loadFinished);
        QSignalSpy progress(view.get(), &GWebView::loadProgress);
        const auto pageLoads = [this]() {
            int count = 0;
            for (const LoopbackRequest &request : server.Requests())
                count += request.path == "/form.html";
            return count;
        };
        const int before = pageLoads();
        // The same address again loads again: the engine's back-end remembers no url.
        QVERIFY(LoadAndWait(view.get(), server.Url("/form.html")));
        QTest::qWait(300);
        QCOMPARE(pageLoads(), before + 1);
        QCOMPARE(finished.size(), 2);
        QCOMPARE(finished.at(0).at(0).toBool(), false);
        QCOMPARE(finished.at(1).at(0).toBool(), true);
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.first().at(0).toInt(), 0);
        QCOMPARE(progress.last().at(0).toInt(), 100);
        QCOMPARE(view->CurrentUrl(), QUrl(server.Url("/form.html")));
    }

    void setsValuesAsTyped_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("text");
        QTest::newRow("quotes") << "title"
                                << "a\"b'c\\\"; window.injected = true; //";
        QTest::newRow("script end tag") << "message"
                                        << "</script><script>window.injected = true</script>";
        QTest::newRow("template and lines")
            << "message"
            << "${window.injected = true}\n\u2028\u2029`+(window.injected=true)+`";
        QTest::newRow("other scripts")
            << "title"
            << QStringLiteral("\u1f00\u03c1\u03c7\u03ae \u0627\u0644\u0646\u0635 \U00013000");
        QTest::newRow("by name") << "keywords"
                                 << "plain";
        QTest::newRow("into a plain element") << "source"
                                              << "<b>not bold</b>";
    }

    void setsValuesAsTyped()
    {
        QFETCH(QString, id);
        QFETCH(QString, text);
        view->SetInputValue(id, text);
        const QString read = QStringLiteral("text('%1')").arg(id);
        QTRY_COMPARE_WITH_TIMEOUT(Eval(view.get(), read).toString(), text, 10000);
        QCOMPARE(Eval(view.get(), QStringLiteral("window.events.join(',')")).toString(),
                 QStringLiteral("input:%1,change:%1").arg(id));
        QCOMPARE(Eval(view.get(), QStringLiteral("window.injected")).toBool(), false);
        QCOMPARE(
            Eval(view.get(), QStringLiteral("document.getElementsByTagName('b').length")).toInt(),
            0);
    }

    void pastesAtTheCaretWithoutTheClipboard()
    {
        QApplication::clipboard()->setText(QStringLiteral("what the user copied"));
        Eval(view.get(),
             QStringLiteral("document.getElementById('InputText').setSelectionRange(1, 1); 0"));
        const QString text = QStringLiteral("\"x\u00e9\"</script>");
        view->PasteText(QStringLiteral("InputText"), text);
        QTRY_COMPARE_WITH_TIMEOUT(
            Eval(view.get(), QStringLiteral("document.getElementById('InputText').value"))
                .toString(),
            QStringLiteral("a") + text + QStringLiteral("b"), 10000);
        QVERIFY(Eval(view.get(), QStringLiteral("window.events.join(',')"))
                    .toString()
                    .startsWith(QLatin1String("input:InputText")));
        view->PasteText(QStringLiteral("source"), QStringLiteral("<i>z</i>"));
        QTRY_VERIFY_WITH_TIMEOUT(
            Eval(view.get(), QStringLiteral("document.getElementById('source').textContent"))
                .toString()
                .contains(QLatin1String("<i>z</i>")),
            10000);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("what the user copied"));
        QCOMPARE(Eval(view.get(), QStringLiteral("window.injected")).toBool(), false);
    }

    void clicksElements()
    {
        QCOMPARE(view->ClickElement(QStringLiteral("nothing-here")), false);
        QCOMPARE(view->ClickElement(QStringLiteral("\"); window.injected = true; (\"")), false);
        QCOMPARE(Eval(view.get(), QStringLiteral("window.clicks")).toInt(), 0);
        QCOMPARE(view->ClickElement(QStringLiteral("title")), true);
        QCOMPARE(Eval(view.get(), QStringLiteral("window.injected")).toBool(), false);
    }

    void uploadsFilesThroughThePageForm()
    {
        QByteArray bytes;
        for (int i = 0; i < 3000; ++i)
            bytes.append(char(i * 7));
        const QString image = folder.filePath(QStringLiteral("page one.png"));
        const QString html = folder.filePath(QStringLiteral("\u00e9t\u00e9.html"));
        QFile file(image);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        QFile page(html);
        QVERIFY(page.open(QIODevice::WriteOnly) && page.write("<html>map</html>") > 0);
        page.close();

        view->UploadFile(QStringLiteral("uploadImg1"), image);
        view->UploadFile(QStringLiteral("TranslationMap"), html);
        view->SetInputValue(QStringLiteral("title"), QStringLiteral("page one"));
        // A missing element and an empty path hand nothing over.
        view->UploadFile(QStringLiteral("nothing-here"), image);
        view->UploadFile(QStringLiteral("title"), QString());
        QTRY_COMPARE_WITH_TIMEOUT(
            Eval(view.get(), QStringLiteral("document.getElementById('uploadImg1').files.length"))
                .toInt(),
            1, 10000);
        server.Clear();
        QVERIFY(view->ClickElement(QStringLiteral("send")));
        QVERIFY(server.WaitForRequests(1, 15000));
        const LoopbackRequest request = server.Requests().at(0);
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QByteArray("/upload"));
        QVERIFY(request.Header("Content-Type").startsWith("multipart/form-data"));
        const QByteArray body = request.body;
        QVERIFY(body.contains("name=\"uploadImg1\"; filename=\"page one.png\""));
        QVERIFY(body.contains("Content-Type: image/png"));
        QVERIFY(body.contains("\r\n\r\n" + bytes + "\r\n"));
        QVERIFY(body.contains(
            QStringLiteral("name=\"TranslationMap\"; filename=\"\u00e9t\u00e9.html\"").toUtf8()));
        QVERIFY(body.contains("<html>map</html>"));
        QVERIFY(body.contains("name=\"title\"\r\n\r\npage one\r\n"));
    }

    void fileAnswerEndsWithThePage()
    {
        auto *page = view->findChild<GWebEnginePage *>();
        QVERIFY(page);
        page->ArmFileAnswer(QStringLiteral("uploadImg1"), folder.filePath(QStringLiteral("a")));
        QVERIFY(page->HasFileAnswer());
        QVERIFY(LoadAndWait(view.get(), server.Url("/other.html")));
        QVERIFY(!page->HasFileAnswer());
    }

    void refusesBadCertificates()
    {
        TestPki pki;
        QVERIFY2(TestPki::Make(&pki, true), qPrintable(pki.error));
        LoopbackServer https(pki);
        https.SetDefaultReply(LoopbackReply::Text(200, "<html>secret</html>", "text/html"));
        QSignalSpy finished(view.get(), &GWebView::loadFinished);
        QSignalSpy progress(view.get(), &GWebView::loadProgress);
        view->Load(https.Url("/upload"));
        QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty() && progress.last().at(0).toInt() == 100,
                                 30000);
        QTest::qWait(200);
        for (const auto &signal : finished)
            QCOMPARE(signal.at(0).toBool(), false);
        QCOMPARE(https.RequestCount(), 0);
    }

    void screenshotOfAWebTab()
    {
        auto *document = new WebDocument("webdoc");
        document->SetProperty("url", server.Url("/form.html"));
        GWebViewer tab(nullptr, document, true);
        tab.resize(640, 480);
        QSignalSpy finished(tab.WebView(), &GWebView::loadFinished);
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty() && finished.last().at(0).toBool(), 30000);
        QTest::qWait(500);
        QPixmap shot = tab.windowHandle()->screen()->grabWindow(tab.winId());
        QVERIFY(!shot.isNull());
        QDir().mkpath(QStringLiteral(QUILLORA_BINARY_DIR "/artifacts"));
        QVERIFY(shot.save(QStringLiteral(QUILLORA_BINARY_DIR "/artifacts/web-tab.png")));
        // The page's blue background shows inside the tab's frame.
        const QImage image = shot.toImage();
        QCOMPARE(image.pixelColor(320, 200), QColor(20, 120, 200));
    }
};

int main(int argc, char *argv[])
{
    PrepareWebEngine();
    QApplication app(argc, argv);
    InstallWebEngineBackend();
    TstWebEngine test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_webengine.moc"
