/*
 * Qt Test cases for the document layer: name fields taken from a file path, the type registry
 * behind CreateDocument, case-insensitive IsA matching, web documents and their property bag,
 * OpenWebPage sending an action, QVariant conversions for settings, and the lazy picture loading
 * of Image. The factory helpers feed the registry test and record their calls in shared counters.
 * value() turns an absent key into the text "<absent>", so null and empty text stay apart in
 * comparisons. The Image tests write real PNG files into temporary folders, some inside the
 * application folder so that a "${app}/" prefix can be resolved.
 */
#include "actionrecorder.h"
#include "bingtranslatedoc.h"
#include "commonhelpers.h"
#include "exportedimage.h"
#include "exportedwebdoc.h"
#include "gdialog.h"
#include "googletranslatedoc.h"
#include "gwidget.h"
#include "image.h"
#include "publishwebdoc.h"
#include "webpage.h"

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <thread>
#include <vector>

namespace {

// Call count and last owner seen by makeImage. factoryRegistry reads both to show that
// CreateDocument ran the newest factory exactly once with the owner it was given. The count is
// never reset, so the check for 1 relies on makeImage being called nowhere else.
int g_factoryCalls = 0;
Project *g_factoryOwner = nullptr;

// Records the call before delegating to Image::Create, so the registry test can see which factory
// served the key.
Document *makeImage(Project *owner)
{
    ++g_factoryCalls;
    g_factoryOwner = owner;
    return Image::Create(owner);
}

// Ignores its owner and builds an ExportedImage with no path, so a pathless CreateDocument can be
// checked for unset name fields.
Document *makeExported(Project *)
{
    return new ExportedImage(nullptr);
}

// Yields nothing, so CreateDocument on a key served by this factory must return null.
Document *makeNothing(Project *)
{
    return nullptr;
}

// Turns a missing key into "<absent>". For example, NAME of "/a/b/" reads as "", while NAME of a
// document made without a path reads as "<absent>".
QString value(Document *document, const char *key)
{
    const char *text = document->Value(key);
    return text ? QString::fromUtf8(text) : QStringLiteral("<absent>");
}

// QVERIFY inside a void helper only returns from the helper, so a failed save does not by itself
// stop the calling test.
void writePicture(const QString &path, int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QVERIFY(picture.save(path, "PNG"));
}

} // namespace

class tst_Document : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void nameFields_data();
    void nameFields();
    void factoryRegistry();
    void isA_data();
    void isA();
    void baseAnswers();
    void webDocuments();
    void openWebPage();
    void settingsSeeDocumentsAsBags();

    void imageLoadsLazily();
    void imageResolvesAppFolder();
    void imageLoadsOnceAcrossThreads();
};

void tst_Document::initTestCase()
{
    // Test mode sends QStandardPaths lookups to test-only locations, so anything the documents
    // resolve through it leaves the user's real folders alone.
    QStandardPaths::setTestModeEnabled(true);
}

// NAME is the text after the last separator, and both '\\' and '/' count as separators. For
// example, "C:/data\\sub/x.tif" gives "x.tif", and a path ending in a separator gives "".
void tst_Document::nameFields_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("windows path") << "C:\\data\\scan.png"
                                  << "scan.png";
    QTest::newRow("unix path") << "/home/ann/scan.png"
                               << "scan.png";
    QTest::newRow("mixed") << "C:/data\\sub/x.tif"
                           << "x.tif";
    QTest::newRow("trailing separator") << "/a/b/"
                                        << "";
    QTest::newRow("bare name") << "scan.png"
                               << "scan.png";
}

void tst_Document::nameFields()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    // FILE_PATH is kept exactly as given, NAME is derived from it, and the "type" key holds the
    // document's own type name.
    ExportedImage document(path.toUtf8().constData());
    QCOMPARE(value(&document, "FILE_PATH"), path);
    QCOMPARE(value(&document, "NAME"), name);
    QCOMPARE(value(&document, "type"), QStringLiteral("exported_image"));

    // With a null path neither key exists, not even as empty text.
    ExportedImage unnamed(nullptr);
    QCOMPARE(value(&unnamed, "FILE_PATH"), QStringLiteral("<absent>"));
    QCOMPARE(value(&unnamed, "NAME"), QStringLiteral("<absent>"));
}

void tst_Document::factoryRegistry()
{
    QCOMPARE(RegisterDocumentType("image", makeNothing), 0);
    QCOMPARE(RegisterDocumentType("image", makeImage), 0x20000);
    QCOMPARE(RegisterDocumentType("nothing", makeNothing), 0);
    QCOMPARE(RegisterDocumentType("null", nullptr), 0);

    // The test only compares this owner pointer, to check that CreateDocument hands it unchanged
    // to the factory and to the document.
    auto *owner = reinterpret_cast<Project *>(0x1234);
    std::unique_ptr<Document> document(CreateDocument("/p/scan.png", "image", owner));
    QVERIFY(document);
    QCOMPARE(g_factoryCalls, 1);
    QCOMPARE(g_factoryOwner, owner);
    QCOMPARE(static_cast<ProjectDocument *>(document.get())->GetProject(), owner);
    // CreateDocument fills NAME and FILE_PATH from the path it was given, just as a constructor
    // would.
    QCOMPARE(value(document.get(), "NAME"), QStringLiteral("scan.png"));
    QCOMPARE(value(document.get(), "FILE_PATH"), QStringLiteral("/p/scan.png"));
    QCOMPARE(document->GetType(), "image");

    // Keys are case-sensitive; unknown types and factories that give nothing make nothing.
    QVERIFY(!CreateDocument("/p/x.png", "Image", nullptr));
    QVERIFY(!CreateDocument("/p/x.png", "unknown", nullptr));
    QVERIFY(!CreateDocument("/p/x.png", "nothing", nullptr));
    QVERIFY(!CreateDocument("/p/x.png", "null", nullptr));
    // A null type key also makes nothing.
    QVERIFY(!CreateDocument("/p/x.png", nullptr, nullptr));

    // A document made without a path keeps its name fields unset.
    RegisterDocumentType("exported_image", makeExported);
    std::unique_ptr<Document> pathless(CreateDocument(nullptr, "exported_image", nullptr));
    QVERIFY(pathless);
    QCOMPARE(value(pathless.get(), "NAME"), QStringLiteral("<absent>"));
}

// IsA compares the whole type name and ignores case, so "IMAGE" matches while "imag" and "images"
// do not, and a null name never matches. Each kind answers only to its own name: an exported image
// does not answer to "image", and the translator and publish documents do not answer to "webdoc"
// or "exported".
void tst_Document::isA_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("answers");

    QTest::newRow("image, own name") << "image"
                                     << "image" << true;
    QTest::newRow("image, upper case") << "image"
                                       << "IMAGE" << true;
    QTest::newRow("image, other") << "image"
                                  << "exported_image" << false;
    QTest::newRow("image, prefix") << "image"
                                   << "imag" << false;
    QTest::newRow("image, longer") << "image"
                                   << "images" << false;
    QTest::newRow("image, null") << "image" << QString() << false;
    QTest::newRow("exported image, own") << "exported_image"
                                         << "Exported_Image" << true;
    QTest::newRow("exported image, base") << "exported_image"
                                          << "image" << false;
    QTest::newRow("google") << "google"
                            << "Google" << true;
    QTest::newRow("bing as webdoc") << "bing"
                                    << "webdoc" << false;
    QTest::newRow("published as exported") << "published"
                                           << "exported" << false;
    QTest::newRow("published") << "published"
                               << "PUBLISHED" << true;
    QTest::newRow("exported") << "exported"
                              << "exported" << true;
    QTest::newRow("webdoc") << "webdoc"
                            << "WebDoc" << true;
}

void tst_Document::isA()
{
    QFETCH(QString, document);
    QFETCH(QString, type);
    QFETCH(bool, answers);

    std::unique_ptr<Document> doc;
    if (document == "image")
        doc.reset(Image::Create(nullptr));
    else if (document == "exported_image")
        doc.reset(new ExportedImage("/x.png"));
    else if (document == "google")
        doc.reset(new GoogleTranslateDoc);
    else if (document == "bing")
        doc.reset(new BingTranslateDoc);
    else if (document == "published")
        doc.reset(new PublishWebDoc);
    else if (document == "exported")
        doc.reset(new ExportedWebDoc);
    else
        doc.reset(new WebDocument("webdoc"));

    const QByteArray typeText = type.toUtf8();
    // A null QString row is passed on as a real null pointer, not as an empty string. typeText is
    // a local, so its bytes outlive the call.
    Document *answer = doc->IsA(type.isNull() ? nullptr : typeText.constData());
    // IsA answers with the document itself on a match and with null otherwise.
    QCOMPARE(answer, answers ? doc.get() : nullptr);
}

// An Image is a single-page project and glyph document at zoom 1 with no tab. A plain WebDocument
// is neither, has size (0, 0) and a null picture, and one built with a null type reports a null
// GetType.
void tst_Document::baseAnswers()
{
    std::unique_ptr<Image> image(Image::Create(nullptr));
    QVERIFY(image->IsProjectDocument());
    QVERIFY(image->IsGlyphDocument());
    QVERIFY(image->IsSinglePage());
    QCOMPARE(image->PageCount(), 1);
    QCOMPARE(image->GetZoom(), 1.0);
    QVERIFY(!image->GetTab());

    WebDocument web("webdoc");
    QVERIFY(!web.IsProjectDocument());
    QVERIFY(!web.IsGlyphDocument());
    QCOMPARE(web.GetSize(-1), QSize(0, 0));
    QVERIFY(web.GetPixmap().isNull());

    WebDocument untyped(nullptr);
    QVERIFY(!untyped.GetType());
}

void tst_Document::webDocuments()
{
    // Each translator document starts with its service address in "url": Google takes
    // OnlineTranslatorUrl(0) and Bing takes OnlineTranslatorUrl(1).
    GoogleTranslateDoc google;
    QCOMPARE(google.GetType(), "google");
    QCOMPARE(value(&google, "url"), QString::fromUtf8(OnlineTranslatorUrl(0)));
    QVERIFY(!value(&google, "url").isEmpty());
    BingTranslateDoc bing;
    QCOMPARE(value(&bing, "url"), QString::fromUtf8(OnlineTranslatorUrl(1)));

    // SetProperty stores Unicode text and quotes unchanged. It answered 0 for "tr" and 0x20000 for
    // the already set "url", yet still overwrote "url". A null key is refused with 0x10000.
    QCOMPARE(google.SetProperty("tr", QStringLiteral("ἄνθρωπος & \"x\"")), 0);
    QCOMPARE(value(&google, "tr"), QStringLiteral("ἄνθρωπος & \"x\""));
    QCOMPARE(google.SetProperty("url", QStringLiteral("https://example.org/2")), 0x20000);
    QCOMPARE(value(&google, "url"), QStringLiteral("https://example.org/2"));
    QCOMPARE(google.SetProperty(nullptr, QStringLiteral("x")), 0x10000);

    // Changing the bag's "type" does not change what the document is.
    QCOMPARE(google.SetProperty("type", QStringLiteral("bing")), 0x20000);
    QVERIFY(google.IsA("google"));
    QVERIFY(!google.IsA("bing"));
}

// A web page goes to the main window as a new "webdoc" carrying the address, sent in the
// name of whichever kind of widget asked for it.
void tst_Document::openWebPage()
{
    // A local GWidget with an empty HandleAction, so OpenWebPage sees a sender of the widget kind.
    struct Panel : GWidget
    {
        void HandleAction(const Action &) override {}
    } panel;
    GDialog dialog;
    // Records only ActionOpenWebDocument. The copier takes the Document pointer out of the
    // payload, deletes it through unique_ptr, and keeps only its type and url as plain fields.
    ActionRecorder opened({ActionOpenWebDocument});
    opened.SetCopier(ActionOpenWebDocument, [](const Action &a) {
        std::unique_ptr<Document> page(a.data.value<Document *>());
        return QVariantMap{{"type", QString::fromUtf8(page ? page->GetType() : nullptr)},
                           {"url", page ? value(page.get(), "url") : QString()}};
    });
    const QString address = QStringLiteral("http://127.0.0.1:9/λόγος?a=1&b=2");
    // Two senders of different kinds, so the recorder must report both in order, with SenderWidget
    // and SenderDialog as their classes.
    OpenWebPage(&panel, address);
    OpenWebPage(&dialog, QStringLiteral("about:blank"));
    // Waits until both actions have arrived before At(0) and At(1) are read.
    QVERIFY(opened.WaitFor(ActionOpenWebDocument, 2));

    QCOMPARE(opened.At(0).sender, static_cast<QObject *>(&panel));
    QCOMPARE(opened.At(0).senderClass, int(SenderWidget));
    QCOMPARE(opened.At(0).fields.value("type").toString(), QStringLiteral("webdoc"));
    // The address, with non-ASCII text and a query string, comes back unchanged as the "url"
    // field.
    QCOMPARE(opened.At(0).fields.value("url").toString(), address);
    QCOMPARE(opened.At(1).sender, static_cast<QObject *>(&dialog));
    QCOMPARE(opened.At(1).senderClass, int(SenderDialog));
    QCOMPARE(opened.At(1).fields.value("url").toString(), QStringLiteral("about:blank"));
}

// A document stored in a QVariant must convert to StringProperty*, starting from Document* or from
// ProjectDocument*. The expected value is the static_cast pointer, so the conversion must apply
// any base-class offset itself.
void tst_Document::settingsSeeDocumentsAsBags()
{
    std::unique_ptr<Document> document(new ExportedImage("/p/a.png"));
    const QVariant asDocument = QVariant::fromValue(document.get());
    QVERIFY(asDocument.canConvert<StringProperty *>());
    QCOMPARE(asDocument.value<StringProperty *>(), static_cast<StringProperty *>(document.get()));

    auto *projectDocument = static_cast<ProjectDocument *>(document.get());
    const QVariant asProjectDocument = QVariant::fromValue(projectDocument);
    QCOMPARE(asProjectDocument.value<StringProperty *>(),
             static_cast<StringProperty *>(document.get()));
    QCOMPARE(asProjectDocument.value<Document *>(), document.get());
    // Looking the types up by name must give the same ids as the template registration.
    QCOMPARE(QMetaType::type("Document*"), qMetaTypeId<Document *>());
    QCOMPARE(QMetaType::type("ProjectDocument*"), qMetaTypeId<ProjectDocument *>());
}

// Image reads its file on first demand, not when FILE_PATH is set, and tries again on later calls
// while the file is missing.
void tst_Document::imageLoadsLazily()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("page.png");
    std::unique_ptr<Image> image(Image::Create(nullptr));
    image->Set("FILE_PATH", path.toUtf8().constData());

    // No file yet: null picture, size (0, 0), the outputs still filled.
    QRectF area(1, 2, 3, 4);
    int page = 7;
    float scale = 3.0f;
    // Even on failure the area output is written and becomes empty. Page and scale are only
    // checked after a successful load, where they become 0 and 1.
    QVERIFY(image->GetPixmap(&area, &page, &scale).isNull());
    QCOMPARE(image->GetSize(-1), QSize(0, 0));
    QCOMPARE(area, QRectF(0, 0, 0, 0));

    // Once the file exists the next call loads it.
    writePicture(path, 640, 480);
    // A successful load fills area with the full picture rectangle, so 640×480 gives (0, 0, 640,
    // 480). GetSize ignores the page number, and page 3 still gives the whole size.
    const QPixmap picture = image->GetPixmap(&area, &page, &scale);
    QCOMPARE(picture.size(), QSize(640, 480));
    QCOMPARE(page, 0);
    QCOMPARE(scale, 1.0f);
    QCOMPARE(area, QRectF(0, 0, 640, 480));
    QCOMPARE(image->GetSize(3), QSize(640, 480));

    // Loaded once and kept, even when the file changes.
    writePicture(path, 10, 10);
    // Equal cacheKeys show that GetPixmap returns the same pixmap it loaded first, not a reload of
    // the 10×10 file.
    QCOMPARE(image->GetSize(0), QSize(640, 480));
    QCOMPARE(image->GetPixmap().cacheKey(), picture.cacheKey());
}

void tst_Document::imageResolvesAppFolder()
{
    // The folder must sit inside the application folder so that "${app}/" plus the folder name
    // points at it. QTemporaryDir fills in XXXXXX and removes the folder when the test ends.
    QTemporaryDir dir(QCoreApplication::applicationDirPath() + "/samples-XXXXXX");
    QVERIFY(dir.isValid());
    writePicture(dir.filePath("stone.png"), 32, 16);
    const QString relative = QFileInfo(dir.path()).fileName() + "/stone.png";

    std::unique_ptr<Image> image(Image::Create(nullptr));
    // After the size lookup, FILE_PATH holds the resolved path. For example,
    // "${app}/samples-ab12/stone.png" becomes applicationDirPath() + "/samples-ab12/stone.png".
    image->Set("FILE_PATH", ("${app}/" + relative).toUtf8().constData());
    QCOMPARE(image->GetSize(-1), QSize(32, 16));
    QCOMPARE(value(image.get(), "FILE_PATH"),
             QCoreApplication::applicationDirPath() + "/" + relative);

    // Only a leading, exactly written prefix is resolved.
    std::unique_ptr<Image> other(Image::Create(nullptr));
    // A differently cased prefix is taken literally, so no file is found and FILE_PATH stays
    // exactly as written.
    other->Set("FILE_PATH", ("${APP}/" + relative).toUtf8().constData());
    QCOMPARE(other->GetSize(-1), QSize(0, 0));
    QCOMPARE(value(other.get(), "FILE_PATH"), "${APP}/" + relative);
}

void tst_Document::imageLoadsOnceAcrossThreads()
{
    // Sixteen threads ask at once for a picture that is not loaded yet. Equal cacheKeys show that
    // every caller got the same pixmap.
    QTemporaryDir dir(QCoreApplication::applicationDirPath() + "/threads-XXXXXX");
    writePicture(dir.filePath("p.png"), 64, 48);
    const QString relative = QFileInfo(dir.path()).fileName() + "/p.png";
    std::unique_ptr<Image> image(Image::Create(nullptr));
    image->Set("FILE_PATH", ("${app}/" + relative).toUtf8().constData());

    // Views and engine workers ask at once: every caller sees the same picture.
    QVector<qint64> keys(16);
    std::vector<std::thread> threads;
    for (int i = 0; i < keys.size(); ++i)
        threads.emplace_back([&image, &keys, i] { keys[i] = image->GetPixmap().cacheKey(); });
    for (std::thread &thread : threads)
        thread.join();
    for (qint64 key : keys)
        QCOMPARE(key, keys.first());
    QCOMPARE(image->GetSize(-1), QSize(64, 48));
    QCOMPARE(value(image.get(), "FILE_PATH"),
             QCoreApplication::applicationDirPath() + "/" + relative);
}

QTEST_MAIN(tst_Document)
#include "tst_document.moc"
