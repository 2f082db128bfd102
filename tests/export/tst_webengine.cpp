// The web view on the real engine against pages of a loopback server. The engine is slow to
// start, so every case that needs it lives in this one executable.
#include "bingtranslatedoc.h"
#include "gbingtranslate.h"
#include "ggoogletranslate.h"
#include "googletranslatedoc.h"
#include "gpresenter.h"
#include "gpublishhtml.h"
#include "gwebenginebrowser.h"
#include "gwebenginepage.h"
#include "gwebview.h"
#include "gwebviewer.h"
#include "loopbackserver.h"
#include "pagescript.h"
#include "publishwebdoc.h"
#include "webdocument.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEngineView>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {

// The form page served over plain http for most cases. Its script logs each input and change event
// as type:id in window.events, finds an element by id or else by name, and reads value or else
// textContent. window.injected stays false unless text handed to the page runs as script. The send
// button counts clicks and posts the form to /upload by fetch, since the form itself never
// submits.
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

// The web service's upload page: its own script posts the form once the fields are filled.
const QByteArray UploadPage = R"html(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>
<form id="form">
<input type="file" id="uploadImg1" name="uploadImg1">
<input type="file" id="TranslationMap" name="TranslationMap">
<input type="file" id="SpriteUpload" name="SpriteUpload">
<input type="text" id="title" name="title">
<textarea id="message" name="message"></textarea>
</form>
<script>
document.getElementById('message').addEventListener('change', function () {
  fetch('/appqx/upload', {method: 'POST', body: new FormData(document.getElementById('form'))});
});
</script></body></html>)html";

// The engine trusts what the NSS database in its home folder trusts: the test's own authority.
bool TrustAuthority(const TestPki &pki, QString *error)
{
    // main points HOME at a temporary folder, so this NSS database starts out fresh.
    const QString db = QDir::homePath() + QStringLiteral("/.pki/nssdb");
    QDir().mkpath(db);
    const QString caFile = db + QStringLiteral("/test-ca.pem");
    QFile file(caFile);
    // A failed open or an empty write returns false without setting error, so the caller reports
    // an empty message in that case.
    if (!file.open(QIODevice::WriteOnly) || file.write(pki.ca.toPem()) <= 0)
        return false;
    file.close();
    // First the database is created with no password, then the test authority's certificate is
    // added with trust flags "C,,", which trust it to issue server certificates.
    const QList<QStringList> steps{
        {"-N", "-d", "sql:" + db, "--empty-password"},
        {"-A", "-d", "sql:" + db, "-n", "quillora-test-ca", "-t", "C,,", "-i", caFile}};
    for (const QStringList &arguments : steps) {
        QProcess certutil;
        certutil.setProcessChannelMode(QProcess::MergedChannels);
        certutil.start(QStringLiteral("certutil"), arguments);
        // A tool that fails to start or runs past 30 s is treated like a non-zero exit. Merged
        // channels put both output streams into the error text.
        if (!certutil.waitForFinished(30000) || certutil.exitCode() != 0) {
            *error = QStringLiteral("certutil %1: %2")
                         .arg(arguments.join(' '), QString::fromLocal8Bit(certutil.readAll()));
            return false;
        }
    }
    return true;
}

// Runs a script in the page's own world and waits for its result.
QVariant Eval(GWebView *view, const QString &script)
{
    // The GWebView wraps a QWebEngineView child, found here by type, and the script runs on that
    // child's page with a wait limit of 10000.
    return RunScript(view->findChild<QWebEngineView *>()->page(), script, 10000);
}

// Only a successful finish ends the wait early. loadFinished(false) keeps waiting until the 30 s
// limit, and the result tells whether a true finish arrived.
bool LoadAndWait(GWebView *view, const QString &url)
{
    // The spy exists before Load, so a finish signalled during the call is not missed.
    QSignalSpy finished(view, &GWebView::loadFinished);
    view->Load(url);
    return QTest::qWaitFor([&]() { return !finished.isEmpty() && finished.last().at(0).toBool(); },
                           30000);
}

} // namespace

// The cases share one shown GWebView that init keeps on the form page, a plain http server, and an
// https server whose certificate comes from the test's own authority. initTestCase makes that
// authority trusted before the first view starts the engine.
class TstWebEngine : public QObject
{
    Q_OBJECT

    LoopbackServer server;
    // Filled in initTestCase and used for the https server's certificate.
    TestPki pki;
    // Built only once the authority is trusted, which is why it is created later rather than as a
    // plain member.
    std::unique_ptr<LoopbackServer> https;
    // Created last in initTestCase and released in cleanupTestCase, before the other members go.
    std::unique_ptr<GWebView> view;
    // Files for uploads are written here and are removed along with the test object.
    QTemporaryDir folder;

    // Returns an empty path when the bytes can't all be written, which then leaves the document's
    // path property empty.
    QString WriteFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Serves the form and accepts its posts at /upload; any other path, such as /other.html,
        // gets a small page.
        server.SetHandler([](const LoopbackRequest &request) {
            if (request.path == "/form.html")
                return LoopbackReply::Text(200, FormPage, "text/html; charset=utf-8");
            if (request.path == "/upload")
                return LoopbackReply::Text(200, "ok");
            return LoopbackReply::Text(200, "<html><body>other</body></html>", "text/html");
        });
        QVERIFY(server.IsListening());
        // Before the first view starts the engine, which reads the trusted authorities once.
        QVERIFY2(TestPki::Make(&pki), qPrintable(pki.error));
        QString error;
        QVERIFY2(TrustAuthority(pki, &error), qPrintable(error));
        https.reset(new LoopbackServer(pki));
        // Serves the upload page at /appqx/uploadImage and answers "ok" to everything else,
        // including the form's post to /appqx/upload.
        https->SetHandler([](const LoopbackRequest &request) {
            if (request.path == "/appqx/uploadImage")
                return LoopbackReply::Text(200, UploadPage, "text/html; charset=utf-8");
            return LoopbackReply::Text(200, "ok");
        });
        view.reset(new GWebView);
        view->resize(800, 600);
        // Shown so the engine paints and mouse clicks have a target.
        view->show();
    }

    void cleanupTestCase() { view.reset(); }

    void init()
    {
        // Every case starts on the form as loaded; a load takes long, a reset does not.
        if (view->CurrentUrl() != QUrl(server.Url("/form.html")))
            QVERIFY(LoadAndWait(view.get(), server.Url("/form.html")));
        // Resets the fields, the contenteditable text, the event log, the click count and the
        // injected flag. The trailing 1 gives the script a result to compare, which proves it ran.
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
        // Counts as a difference, since earlier cases may already have loaded the form.
        const int before = pageLoads();
        // The same address again loads again: the engine's back-end remembers no url.
        QVERIFY(LoadAndWait(view.get(), server.Url("/form.html")));
        // Extra time lets a duplicate request or signal show up before counting.
        QTest::qWait(300);
        QCOMPARE(pageLoads(), before + 1);
        // Exactly two loadFinished signals are expected, false first and then true, with progress
        // running from 0 to 100.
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
        // Each row holds text that would run script or add markup if it reached the page as code
        // or HTML: quote breaks, a closing script tag, template syntax with line and paragraph
        // separators, and text in other scripts including a character above U+FFFF. Two more rows
        // reach a field known only by name and a contenteditable div.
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
        // The value may reach the page after the call returns, hence the retrying compare.
        view->SetInputValue(id, text);
        const QString read = QStringLiteral("text('%1')").arg(id);
        QTRY_COMPARE_WITH_TIMEOUT(Eval(view.get(), read).toString(), text, 10000);
        // Exactly one input event and then one change event for that element, as typing would
        // give.
        QCOMPARE(Eval(view.get(), QStringLiteral("window.events.join(',')")).toString(),
                 QStringLiteral("input:%1,change:%1").arg(id));
        QCOMPARE(Eval(view.get(), QStringLiteral("window.injected")).toBool(), false);
        // No <b> element exists, so the markup went in as text.
        QCOMPARE(
            Eval(view.get(), QStringLiteral("document.getElementsByTagName('b').length")).toInt(),
            0);
    }

    void pastesAtTheCaretWithoutTheClipboard()
    {
        // Known clipboard text, checked at the end to show the paste never goes through the
        // clipboard.
        QApplication::clipboard()->setText(QStringLiteral("what the user copied"));
        // Places the caret between the a and the b of the initial value "ab", so the expected
        // result is a, the text, then b.
        Eval(view.get(),
             QStringLiteral("document.getElementById('InputText').setSelectionRange(1, 1); 0"));
        const QString text = QStringLiteral("\"x\u00e9\"</script>");
        view->PasteText(QStringLiteral("InputText"), text);
        QTRY_COMPARE_WITH_TIMEOUT(
            Eval(view.get(), QStringLiteral("document.getElementById('InputText').value"))
                .toString(),
            QStringLiteral("a") + text + QStringLiteral("b"), 10000);
        // startsWith, because more events may follow the input event in the log.
        QVERIFY(Eval(view.get(), QStringLiteral("window.events.join(',')"))
                    .toString()
                    .startsWith(QLatin1String("input:InputText")));
        // In the contenteditable div the tags stay as text, so textContent contains them.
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
        // False for an id the page lacks.
        QCOMPARE(view->ClickElement(QStringLiteral("nothing-here")), false);
        // An id built to break out of a quoted string is handled as a plain missing id.
        QCOMPARE(view->ClickElement(QStringLiteral("\"); window.injected = true; (\"")), false);
        QCOMPARE(Eval(view.get(), QStringLiteral("window.clicks")).toInt(), 0);
        // title exists, so the call reports true; it still runs no injected code.
        QCOMPARE(view->ClickElement(QStringLiteral("title")), true);
        QCOMPARE(Eval(view.get(), QStringLiteral("window.injected")).toBool(), false);
    }

    void uploadsFilesThroughThePageForm()
    {
        QByteArray bytes;
        // 3000 bytes where i * 7 wraps through every byte value, zero included, so the multipart
        // body must carry binary data unchanged.
        for (int i = 0; i < 3000; ++i)
            bytes.append(char(i * 7));
        // Names with a space and non-ASCII letters must reach the filename fields as given.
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
        // Waits until the page has the file before posting.
        QTRY_COMPARE_WITH_TIMEOUT(
            Eval(view.get(), QStringLiteral("document.getElementById('uploadImg1').files.length"))
                .toInt(),
            1, 10000);
        // Drops earlier requests, so the post is the first one recorded.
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
        // The file's bytes must appear verbatim between the part headers' blank line and the
        // closing CRLF.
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
        // Arms an answer for the next file chooser; a finished load of another page must disarm
        // it.
        page->ArmFileAnswer(folder.filePath(QStringLiteral("a")));
        QVERIFY(page->HasFileAnswer());
        QVERIFY(LoadAndWait(view.get(), server.Url("/other.html")));
        QVERIFY(!page->HasFileAnswer());
    }

    void fileChooserAnswersOnce()
    {
        // Replaces the dialog layer, counts file prompts and returns an empty name.
        struct Presenter : GPresenter
        {
            int asked = 0;
            QString OpenFileName(QWidget *, const QString &, const QString &,
                                 const QString &) override
            {
                ++asked;
                return QString();
            }
        } presenter;
        // Install returns the presenter it replaces, which is put back at the end of the case.
        GPresenter *before = GPresenter::Install(&presenter);
        auto *page = view->findChild<GWebEnginePage *>();
        page->ArmFileAnswer(WriteFile(QStringLiteral("chosen.txt"), "chosen bytes"));
        // The centre of the file input in page coordinates, used as the click point.
        const QVariantList centre
            = Eval(view.get(), QStringLiteral("var r = find('uploadImg1').getBoundingClientRect();"
                                              "[r.left + r.width / 2, r.top + r.height / 2]"))
                  .toList();
        QCOMPARE(centre.size(), 2);
        const QPoint at(centre.at(0).toInt(), centre.at(1).toInt());
        // Mouse events go to the engine view's focus proxy, the widget that takes input.
        QWidget *input = view->findChild<QWebEngineView *>()->focusProxy();
        QVERIFY(input);
        // The user's click opens the page's chooser, which takes the prepared file.
        QTest::mouseClick(input, Qt::LeftButton, Qt::NoModifier, at);
        QTRY_COMPARE_WITH_TIMEOUT(
            Eval(view.get(), QStringLiteral("find('uploadImg1').files.length")).toInt(), 1, 10000);
        QCOMPARE(Eval(view.get(), QStringLiteral("find('uploadImg1').files[0].name")).toString(),
                 QStringLiteral("chosen.txt"));
        QVERIFY(!page->HasFileAnswer());
        // The next chooser is the user's own.
        QTest::mouseClick(input, Qt::LeftButton, Qt::NoModifier, at);
        QTRY_COMPARE_WITH_TIMEOUT(presenter.asked, 1, 10000);
        GPresenter::Install(before);
    }

    void refusesBadCertificates()
    {
        TestPki pki;
        // A separate authority that was never added to the NSS database, so its server's
        // certificate is not trusted.
        QVERIFY2(TestPki::Make(&pki, true), qPrintable(pki.error));
        LoopbackServer https(pki);
        https.SetDefaultReply(LoopbackReply::Text(200, "<html>secret</html>", "text/html"));
        QSignalSpy finished(view.get(), &GWebView::loadFinished);
        QSignalSpy progress(view.get(), &GWebView::loadProgress);
        // The load must fail before any request reaches the server. Progress still ends at 100, no
        // finish reports success, and the server counts no request.
        view->Load(https.Url("/upload"));
        QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty() && progress.last().at(0).toInt() == 100,
                                 30000);
        // Time for a late finish signal to arrive.
        QTest::qWait(200);
        for (const auto &signal : finished)
            QCOMPARE(signal.at(0).toBool(), false);
        QCOMPARE(https.RequestCount(), 0);
    }

    void publishesThroughTheUploadPage()
    {
        QByteArray picture(5000, '\0');
        // 5000 bytes built from i % 251, including high values, checked verbatim in the post.
        for (int i = 0; i < picture.size(); ++i)
            picture[i] = char(255 - i % 251);
        auto *document = new PublishWebDoc;
        // The query holds an escaped space that must reach the server still as %20.
        document->SetProperty("url", https->Url("/appqx/uploadImage?token=t%201"));
        document->SetProperty("imgPath", WriteFile(QStringLiteral("stela.1.png"), picture));
        document->SetProperty("htmlPath",
                              WriteFile(QStringLiteral("stela.1.html"), "<html>map</html>"));
        document->SetProperty("spritePath",
                              WriteFile(QStringLiteral("stela.1sprite.png"), "sprites"));
        document->SetProperty("keywords", QStringLiteral("\u1f00\u03c1\u03c7\u03ae, \"stela\""));
        GPublishHTML tab(nullptr, document);
        tab.resize(640, 480);
        // Showing the tab starts the load. The page's own script posts when message changes, and
        // message is filled after the files and title, so the single post carries all of them.
        tab.show();
        const auto posts = [this]() {
            QList<LoopbackRequest> found;
            for (const LoopbackRequest &request : https->Requests())
                if (request.path == "/appqx/upload")
                    found << request;
            return found;
        };
        QTRY_COMPARE_WITH_TIMEOUT(posts().size(), 1, 30000);
        // The first request of this server is taken to be the page load that carries the token
        // query.
        const LoopbackRequest first = https->Requests().at(0);
        QCOMPARE(first.query, QByteArray("token=t%201"));
        const QByteArray body = posts().at(0).body;
        QVERIFY(body.contains("name=\"uploadImg1\"; filename=\"stela.1.png\""));
        QVERIFY(body.contains("\r\n\r\n" + picture + "\r\n"));
        QVERIFY(body.contains("name=\"TranslationMap\"; filename=\"stela.1.html\""));
        QVERIFY(body.contains("name=\"SpriteUpload\"; filename=\"stela.1sprite.png\""));
        // The title is the image name up to its first dot: "stela.1.png" gives "stela".
        QVERIFY(body.contains("name=\"title\"\r\n\r\nstela\r\n"));
        QVERIFY(body.contains(
            QStringLiteral("name=\"message\"\r\n\r\n\u1f00\u03c1\u03c7\u03ae, \"stela\"\r\n")
                .toUtf8()));
        // Filled once: no second post follows.
        QTest::qWait(500);
        QCOMPARE(posts().size(), 1);
    }

    void translatorsFillTheirPages()
    {
        const QString greek
            = QStringLiteral("\u0391\u03b9\u03b3\u03cd\u03c0\u03c4\u03bf\u03c2 \"x\"");
        auto *google = new GoogleTranslateDoc;
        google->SetProperty("url", server.Url("/form.html"));
        google->SetProperty("tr", greek);
        GGoogleTranslate googleTab(nullptr, google);
        auto *bing = new BingTranslateDoc;
        bing->SetProperty("url", server.Url("/form.html"));
        bing->SetProperty("tr", QStringLiteral("</script>hello"));
        GBingTranslate bingTab(nullptr, bing);
        QSignalSpy googleLoaded(googleTab.WebView(), &GWebView::loadFinished);
        QSignalSpy bingLoaded(bingTab.WebView(), &GWebView::loadFinished);
        // Both tabs load the same form page on their own views; their fills are waited for only
        // after both loads have finished.
        QTRY_VERIFY_WITH_TIMEOUT(!googleLoaded.isEmpty() && !bingLoaded.isEmpty(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(
            Eval(googleTab.WebView(), QStringLiteral("text('source')")).toString(), greek, 10000);
        // No caret was placed, so the paste lands before the field's initial "ab".
        QTRY_COMPARE_WITH_TIMEOUT(
            Eval(bingTab.WebView(), QStringLiteral("text('InputText')")).toString(),
            QStringLiteral("</script>helloab"), 10000);
        // Pasted on the first finished load exactly once.
        QTest::qWait(500);
        // A single input event shows the paste happened only once.
        QCOMPARE(
            Eval(bingTab.WebView(), QStringLiteral("window.events.filter(function (e) {"
                                                   " return e.startsWith('input:'); }).length"))
                .toInt(),
            1);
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
        // Grabs from the screen, so the picture shows what was actually drawn, engine content
        // included.
        QPixmap shot = tab.windowHandle()->screen()->grabWindow(tab.winId());
        QVERIFY(!shot.isNull());
        // Saved under the build folder's artifacts for inspection.
        QDir().mkpath(QStringLiteral(QUILLORA_BINARY_DIR "/artifacts"));
        QVERIFY(shot.save(QStringLiteral(QUILLORA_BINARY_DIR "/artifacts/web-tab.png")));
        // The page's blue background shows inside the tab's frame.
        const QImage image = shot.toImage();
        // (320, 200) lies inside the page area of the 640x480 tab, where the body's rgb(20, 120,
        // 200) background should show.
        QCOMPARE(image.pixelColor(320, 200), QColor(20, 120, 200));
    }
};

int main(int argc, char *argv[])
{
    // The engine keeps its profile and trusted authorities under the home folder: a fresh one.
    QTemporaryDir home;
    // Set before anything reads HOME, so the engine profile and the NSS database land in the
    // temporary folder, which is removed when main returns.
    qputenv("HOME", home.path().toLocal8Bit());
    // Whoever runs the tests: no sandbox (it needs privileges a container may lack), and the
    // software scene graph, which works on every platform plug-in.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QT_QUICK_BACKEND", "software");
    // PrepareWebEngine runs before the QApplication exists and InstallWebEngineBackend after it;
    // the test object is built only once both have run.
    PrepareWebEngine();
    QApplication app(argc, argv);
    InstallWebEngineBackend();
    TstWebEngine test;
    // Lets QFINDTESTDATA resolve paths relative to this source file.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_webengine.moc"
