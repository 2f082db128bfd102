/*
 * Tests the glyph engine end to end against fakes: an OCR, two named translators and documents
 * with views and selected areas. Requests reach the engine either as actions posted through the
 * GEventManager or as direct calls. The engine's replies go to one Recorder, and Sequence turns
 * them into a short string that each test compares with its expected one. One engine and one set
 * of registrations serve the whole run. Each init gives a fresh document and view and runs a
 * failing recognition so the engine holds no language or page. closingSilencesQueuedJobs has to
 * run last, because the engine stays closed once it has closed.
 */
#include "enginefixture.h"

#include "ggraphicsview.h"
#include "glyphimagepreview.h"
#include "glyphrecognize.h"
#include "glyphtranslate.h"
#include "glyphtranslatearea.h"
#include "guiwaitbarrier.h"
#include "qglyphengine.h"
#include "qglyphmanager.h"
#include "settings.h"
#include "stylekeys.h"
#include "styleregistry.h"
#include "threadrun.h"
#include "wordlookup.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// "39,51,15,38=0x0": the kinds in posting order, statuses in hex, null results marked.
QString Sequence(const QList<Posted> &posted)
{
    // Parts are kept in posting order, so a comparison checks both which actions came and in what
    // order.
    QStringList parts;
    for (const Posted &p : posted) {
        QString part = QString::number(p.kind);
        // Only these four kinds show their status, in hex. A status change on any other kind
        // leaves the string unchanged.
        if (p.kind == 38 || p.kind == 46 || p.kind == 77 || p.kind == 48)
            part += QStringLiteral("=0x") + QString::number(p.status, 16);
        // Kinds 43 and 75 get "null" appended when their result is null, which is how the failure
        // rows tell an empty answer from a real one.
        if ((p.kind == 43 || p.kind == 75) && p.null)
            part += QStringLiteral("null");
        parts << part;
    }
    // An empty list gives an empty string, which the dropped-request and closing tests compare
    // against QString().
    return parts.join(QLatin1Char(','));
}

// A rectangle made into a closed polygon (its four corners plus the first again), the shape every
// request's area takes.
QPolygonF Area(const QRectF &rect)
{
    return QPolygonF(rect);
}

} // namespace

class TestGlyphEngine : public QObject
{
    Q_OBJECT

    FakeOcr ocr;
    // The two translators are told apart only by their names, which primaryTranslator compares
    // against the engine's choice.
    FakeTranslator google{"Google Translate"};
    FakeTranslator bing{"Bing Translator"};
    QTemporaryDir dir;
    // Set in initTestCase from qGlyphEngine::Instance(). It is freed by qGlyphManager::Release in
    // cleanupTestCase and must not be deleted here.
    qGlyphEngine *engine = nullptr;
    // English has the fake OCR. Klingon is the language no OCR serves, which the "klingon" failure
    // rows rely on.
    Norvane::Language *english = nullptr;
    Norvane::Language *klingon = nullptr;
    // Every test area is created on this view. It is deleted only after the manager and engine are
    // released.
    GGraphicsView *graphics = nullptr;
    // The sender of every posted request and the collector of every reply. It is deleted before
    // the engine is released.
    Recorder *recorder = nullptr;
    // Documents live for the whole run: a new one at a freed one's address would look like
    // the page the OCR already holds.
    QList<FakeDocument *> documents;
    // The current test's document, made fresh by init. Tests change its picture, page rectangle,
    // scale or page index freely.
    FakeDocument *document = nullptr;
    // Registers the current document with the engine's view lookup. A document without one gets no
    // answer at all, as requestWithoutViewIsDropped shows.
    FakeView *view = nullptr;

    // The picture is 400 by 300 and the page is 200 by 150 at (1, 20), so picture pixels are twice
    // page units. The worked numbers in the tests depend on both values.
    FakeDocument *NewDocument()
    {
        auto *doc = new FakeDocument;
        doc->pixmap = QPixmap(400, 300);
        doc->pixmap.fill(Qt::white);
        doc->pageRect = QRectF(1, 20, 200, 150);
        // Kept in the list so no freed document's address can be reused while the engine may still
        // remember it.
        documents << doc;
        return doc;
    }

    // Areas start queued by default. Passing SelectionRecognizing makes an area the engine must
    // treat as busy.
    GSelectArea *NewArea(const QRectF &rect, int state = SelectionQueued)
    {
        auto *area = new GSelectArea(graphics, rect.topLeft());
        area->SetSelectionState(state);
        view->AddArea(area, rect);
        return area;
    }

    // The done callback frees the payload once the action has been handled, so the tests never
    // delete posted requests themselves.
    void PostRequest(int kind, const QVariant &data, ActionDoneCallback done)
    {
        GEventManager::Instance()->Post(Action(kind, static_cast<GObject *>(recorder), data), done);
    }

    void PostRecognize(int kind, GlyphRecognize *request)
    {
        PostRequest(kind, QVariant::fromValue(request), DeleteGlyphRecognize);
    }

    // Everything posted once `count` actions of `kind` arrived and the queue went quiet.
    QList<Posted> WaitFor(int kind, int count = 1)
    {
        // A kind that never arrives costs at most five seconds.
        const bool arrived = QTest::qWaitFor([&] { return recorder->Count(kind) >= count; }, 5000);
        // The short extra wait lets actions posted just after the awaited one land in this batch
        // and not in the next test's.
        QTest::qWait(30);
        QList<Posted> posted = recorder->Take();
        // On a timeout the partial batch is still returned, so the test's comparison fails and
        // shows what did arrive.
        if (!arrived)
            qWarning() << "Timed out waiting for kind" << kind << "got" << Sequence(posted);
        return posted;
    }

    // For tests that expect nothing: with no action to wait for, a fixed pause stands in before
    // draining.
    QList<Posted> Settle()
    {
        QTest::qWait(300);
        return recorder->Take();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Test-mode paths and a settings file in the temporary directory keep the run away from
        // the user's own settings.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(dir.isValid());
        Settings::SetFilePath(dir.filePath(QStringLiteral("settings.xml")));
        QVERIFY(StyleRegistry::Instance());
        // Registration comes before the first Instance call, which the manager below triggers.
        qGlyphEngine::Register();
        qGlyphManager *manager = qGlyphManager::Instance();
        engine = qGlyphEngine::Instance();
        // The manager must hand out the very engine the tests drive, or posted actions could reach
        // another object.
        QCOMPARE(manager->Engine(), static_cast<QObject *>(engine));
        english = manager->GetLanguage("English");
        klingon = manager->GetLanguage("Klingon");
        // Each registration must return 0. The OCR must be registered before any test posts a
        // request.
        QCOMPARE(manager->RegisterOcr(&ocr), 0);
        QCOMPARE(manager->RegisterTranslator(&google), 0);
        QCOMPARE(manager->RegisterTranslator(&bing), 0);
        graphics = new GGraphicsView;
        recorder = new Recorder;
    }

    void cleanupTestCase()
    {
        // The recorder goes first so no reply is delivered to it while the manager shuts down.
        delete recorder;
        // Release is expected to return 0.
        QCOMPARE(qGlyphManager::Release(), 0); // deletes the engine too
        delete graphics;
        // Documents are freed only after the engine is gone, matching the rule that their
        // addresses stay taken for the whole run.
        qDeleteAll(documents);
        Settings::Destroy();
    }

    void init()
    {
        document = NewDocument();
        view = new FakeView(document);
        // Every test starts with an OCR that holds no language or page: a failed recognition
        // makes the engine forget both.
        ocr.Reset();
        // A non-zero recognize result makes this recognition fail. A failed recognition makes the
        // engine forget its language and page, so every test starts from an OCR that holds
        // neither.
        ocr.recognizeResult = 1;
        GlyphRecognize forget(english, document, Area(QRectF(0, 0, 10, 10)), nullptr);
        // Called directly, with no area item. The false argument asks for plain recognition;
        // recognizeWithErasing passes true.
        engine->Recognize(&forget, false);
        WaitFor(ActionRecognizeStatus);
        // The fake is reset again so the forgetting run's calls are not counted by the test.
        ocr.Reset();
    }

    void cleanup()
    {
        // Late replies are drained and thrown away so they cannot show up in the next test's
        // sequence.
        QTest::qWait(50);
        recorder->Take();
        delete view;
        view = nullptr;
    }

    // Glyphs and text blocks come back in page units, translations sized to their block.
    void recognizeConvertsToPage()
    {
        // Outline points are picture pixels: (100, 60) halves to (50, 30) and is moved by the page
        // corner (1, 20) to (51, 50).
        ocr.glyphOutlines << QPolygon({QPoint(100, 60), QPoint(120, 60), QPoint(120, 80)});
        // The first block's trailing newlines must be stripped, its underscores become spaces and
        // its flag gives bold. The second block has no family and so falls back to the registry's
        // translation font.
        ocr.textBlocks << FakeBlock{QRect(21, 40, 400, 200), "Hello\n\n", "Times_New_Roman", 1}
                       << FakeBlock{QRect(0, 0, 2000, 200), "a\nb\nc", "", 0};
        GSelectArea *item = NewArea(QRectF(30, 40, 50, 30));
        PostRecognize(ActionRecognize,
                      new GlyphRecognize(english, document, Area(QRectF(30, 40, 50, 30)), item));
        const QList<Posted> posted = WaitFor(ActionRecognizeStatus);
        QCOMPARE(Sequence(posted), QStringLiteral("39,51,51,15,38=0x0"));
        for (const Posted &p : posted)
            QCOMPARE(p.target, reinterpret_cast<QObject *>(document));
        // The fourth reply carries the job's area, identified by its serial.
        QCOMPARE(posted[3].area, item->Serial());

        // area (30,40) on a page at (1,20) rendered at scale 2
        QCOMPARE(ocr.lastRect.x, 58u);
        QCOMPARE(ocr.lastRect.y, 40u);
        QCOMPARE(ocr.lastRect.width, 100u);
        QCOMPARE(ocr.lastRect.height, 60u);
        // The OCR is given the whole rendered picture, not just the area.
        QCOMPARE(ocr.imageSize, QSize(400, 300));

        QCOMPARE(posted[0].glyphs.size(), 1);
        QCOMPARE(posted[0].glyphs[0], QPolygon({QPoint(51, 50), QPoint(61, 50), QPoint(61, 60)}));

        // Box size is the block halved, 400 by 200 to 200 by 100. x is 21 / 2 + 1 - 2 = 9 in
        // integers, and y is 40 / 2 + 20 = 40 raised by a quarter of the fitted size.
        const Posted &hello = posted[1];
        QCOMPARE(hello.translationText, QByteArray("Hello"));
        QCOMPARE(hello.family, QByteArray("Times New Roman"));
        QCOMPARE(hello.boxWidth, 200u);
        QCOMPARE(hello.boxHeight, 100u);
        QFont bold(QStringLiteral("Times New Roman"));
        bold.setBold(true);
        const int helloSize = qGlyphEngine::FitPixelSize(bold, QStringLiteral("Hello"), 100, 200);
        QCOMPARE(hello.pixelSize, helloSize);
        QCOMPARE(hello.position, QPoint(9, 40 - helloSize / 4));

        const Posted &lines = posted[2];
        QCOMPARE(lines.translationText, QByteArray("a\nb\nc"));
        const QFont registryFont
            = StyleRegistry::Get(StyleKey::gTranslationSettings).value<GTranslationItemProp>().font;
        QCOMPARE(lines.family, registryFont.family().toUtf8());
        // 100 / 3 = 33 in integers. For the second block, 33 / 4 = 8 gives y 20 - 8.
        QCOMPARE(lines.pixelSize, 33);               // 100 high, three lines, "a" fits at once
        QCOMPARE(lines.position, QPoint(0, 20 - 8)); // x 1 - 2 is kept at 0
    }

    // A line Locate Text placed holds only the letters that paired up: recognition reads it
    // with half its height to the sides and a quarter above and below, within its page,
    // also where a translate-area request recognizes it first; a drawn area is read as drawn.
    void locatedLineIsReadWithAMargin_data()
    {
        // The data rows below hold the expected read rectangles; their arithmetic is given here.
        QTest::addColumn<QRectF>("area");
        QTest::addColumn<bool>("located");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QRect>("read"); // picture pixels: the page at (1, 20), scale 2
        // Drawn: ((40 - 1) * 2, (60 - 20) * 2) with size 200 by 40. Located: page rectangle (30,
        // 55, 120, 30) becomes (58, 70, 240, 60).
        const QRectF line(40, 60, 100, 20);
        QTest::newRow("drawn") << line << false << int(ActionRecognize) << QRect(78, 80, 200, 40);
        QTest::newRow("located") << line << true << int(ActionRecognize) << QRect(58, 70, 240, 60);
        // The margin would reach (-5, 20), so it is cut at the page corner (1, 20). That leaves
        // (1, 20)-(115, 50), which becomes 228 by 60 from (0, 0).
        QTest::newRow("located at the page's corner")
            << QRectF(5, 25, 100, 20) << true << int(ActionRecognize) << QRect(0, 0, 228, 60);
        // The grown line (110, 140)-(210, 170) is cut at the page's right edge 201. That gives
        // width 91, which becomes 182 pixels from (218, 240).
        QTest::newRow("located, at the page's far edge")
            << QRectF(120, 145, 80, 20) << true << int(ActionRecognize) << QRect(218, 240, 182, 60);
        QTest::newRow("drawn, translated")
            << line << false << int(ActionTranslateArea) << QRect(78, 80, 200, 40);
        QTest::newRow("located, translated")
            << line << true << int(ActionTranslateArea) << QRect(58, 70, 240, 60);
    }
    void locatedLineIsReadWithAMargin()
    {
        QFETCH(QRectF, area);
        QFETCH(bool, located);
        QFETCH(int, kind);
        QFETCH(QRect, read);
        // One block is returned so the translate-area path has text to go on after recognizing.
        ocr.textBlocks << FakeBlock{QRect(60, 70, 200, 40), "line", "Arial", 0};
        GSelectArea *item = NewArea(area);
        item->SetLocatedLine(located);
        if (kind == ActionRecognize) {
            PostRecognize(kind, new GlyphRecognize(english, document, Area(area), item));
            WaitFor(ActionRecognizeStatus);
        } else {
            auto *request = new GlyphTranslateArea(english, document, Area(area), item);
            // Without recognizeFirst the translate-area request would not recognize, and the read
            // rectangle could not be checked on that path.
            request->recognizeFirst = true;
            request->targets.push_back(english);
            PostRequest(kind, QVariant::fromValue(request), DeleteGlyphTranslateArea);
            WaitFor(ActionAreaTranslated);
        }
        // Exactly one OCR call: the margin is applied to that single read, not by a second pass.
        QCOMPARE(ocr.recognizeCalls, 1);
        QCOMPARE(QRect(int(ocr.lastRect.x), int(ocr.lastRect.y), int(ocr.lastRect.width),
                       int(ocr.lastRect.height)),
                 read);
    }

    void recognizeWithErasing()
    {
        ocr.textBlocks << FakeBlock{QRect(40, 40, 40, 20), "ab", "Arial", 0}
                       << FakeBlock{QRect(80, 40, 40, 20), "cd", "Arial", 0};
        ocr.tiles << QRect(40, 40, 20, 10) << QRect(80, 40, 20, 10);
        const QRectF areaRect(30, 40, 50, 30);
        GlyphRecognize request(english, document, Area(areaRect), nullptr);
        // The true argument asks the engine to erase as well as recognize, which adds the two
        // erased-picture replies after the blocks.
        engine->Recognize(&request, true);
        const QList<Posted> posted = WaitFor(ActionRecognizeStatus);
        QCOMPARE(Sequence(posted), QStringLiteral("51,51,75,75,38=0x0"));
        const QRectF areaOnPicture = areaRect.translated(-1, -20);
        for (int i = 2; i < 4; ++i) {
            const Posted &p = posted[i];
            QCOMPARE(p.origin, QPointF(1, 20));
            // Red, not the page's white, so the erased picture is taken from the OCR's tile.
            QCOMPARE(p.firstPixel, qRgb(255, 0, 0));
            const QRectF tile = QRectF(ocr.tiles[i - 2]).adjusted(0, 0, 0, 0);
            // Outlines are page units measured from the page's corner. That is why the area is
            // moved by (-1, -20) and the tile is only halved.
            const QRectF tileOnPage(tile.x() / 2, tile.y() / 2, tile.width() / 2,
                                    tile.height() / 2);
            const QRectF bounds = p.outline.boundingRect();
            QVERIFY2(!bounds.isEmpty(), qPrintable(QString::number(i)));
            QVERIFY(areaOnPicture.contains(bounds));
            QVERIFY(tileOnPage.contains(bounds));
            // The picture covers the outline, from the outline's corner.
            QCOMPARE(p.picturePosition, bounds.topLeft());
            QCOMPARE(p.imageSize, bounds.size().toSize());
        }
    }

    void recognizeFailures_data()
    {
        // setup picks one thing to break, and expected is the whole sequence of replies it must
        // produce.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no language") << "no language"
                                     << "15,38=0x10000";
        QTest::newRow("no document") << "no document"
                                     << "15,38=0x10000";
        QTest::newRow("no OCR for the language") << "klingon"
                                                 << "15,38=0x4000000";
        QTest::newRow("language refused") << "refuse"
                                          << "15,38=0x3000000";
        QTest::newRow("language data missing") << "missing"
                                               << "15,38=0xd000000,79";
        // Only with an empty picture does the status come before the other reply.
        QTest::newRow("empty page picture") << "no picture"
                                            << "38=0x1000,15";
        QTest::newRow("zero-width rectangle") << "thin"
                                              << "15,38=0x1000";
        QTest::newRow("OCR failure") << "ocr fails"
                                     << "15,38=0x8000000";
        // An empty setup keeps every default: the fake returns nothing, and that gets its own
        // status.
        QTest::newRow("nothing recognised") << ""
                                            << "15,38=0x50";
        // A block came back, so something was found, though it makes no translation.
        QTest::newRow("only empty text") << "empty text"
                                         << "15,38=0x0";
    }

    void recognizeFailures()
    {
        QFETCH(QString, setup);
        QFETCH(QString, expected);
        QRectF rect(30, 40, 50, 30);
        Norvane::Language *language = english;
        Document *doc = document;
        if (setup == QLatin1String("no language"))
            language = nullptr;
        else if (setup == QLatin1String("no document"))
            doc = nullptr;
        else if (setup == QLatin1String("klingon"))
            language = klingon;
        else if (setup == QLatin1String("refuse"))
            ocr.setLanguageResult = 0x3000000;
        else if (setup == QLatin1String("missing"))
            ocr.setLanguageResult = 0xd000000;
        else if (setup == QLatin1String("no picture"))
            document->pixmap = QPixmap();
        else if (setup == QLatin1String("thin"))
            rect.setWidth(0.2);
        else if (setup == QLatin1String("ocr fails"))
            ocr.recognizeResult = 7;
        else if (setup == QLatin1String("empty text"))
            ocr.textBlocks << FakeBlock{QRect(0, 0, 40, 20), "\n\n", "", 0};
        // An area item is always given so the replies naming an area can be checked against its
        // serial.
        GSelectArea *item = NewArea(rect);
        PostRecognize(ActionRecognize, new GlyphRecognize(language, doc, Area(rect), item));
        const QList<Posted> posted = WaitFor(ActionRecognizeStatus);
        QCOMPARE(Sequence(posted), expected);
        for (const Posted &p : posted) {
            // Every reply goes to the request's document; in the "no document" row that is null.
            QCOMPARE(p.target, reinterpret_cast<QObject *>(doc));
            if (p.kind == ActionRemoveArea)
                QCOMPARE(p.area, item->Serial());
        }
    }

    // Setting a language or a page on the OCR is costly: only changes are passed on, and
    // after a failure both are set again so the next job does not fail as well.
    void ocrCacheReuseAndReset()
    {
        const QRectF rect(30, 40, 50, 30);
        auto recognize = [&] {
            GlyphRecognize request(english, document, Area(rect), nullptr);
            engine->Recognize(&request, false);
        };
        auto erase = [&] {
            GlyphRecognize request(english, document, Area(rect), nullptr);
            engine->EraseText(&request);
        };
        // Two identical jobs: language and page are each set once.
        recognize();
        recognize();
        QCOMPARE(ocr.setLanguageCalls, 1);
        QCOMPARE(ocr.setImageCalls, 1);
        QCOMPARE(ocr.firstPixel, QByteArray("\xff\xff\xff\xff", 4));

        ocr.recognizeResult = 3;
        // After a failed recognition both are set again on the next success, so both counts go to
        // 2.
        recognize();
        ocr.recognizeResult = 0;
        recognize();
        QCOMPARE(ocr.setLanguageCalls, 2);
        QCOMPARE(ocr.setImageCalls, 2);

        ocr.eraseResult = 3;
        // A failed erase forgets both as well, so both counts go to 3.
        erase();
        ocr.eraseResult = 0;
        recognize();
        QCOMPARE(ocr.setLanguageCalls, 3);
        QCOMPARE(ocr.setImageCalls, 3);

        // A new page index with the same language sets only the page again: the language count
        // stays at 3 and the page count goes to 4.
        document->pageIndex = 1;
        recognize();
        QCOMPARE(ocr.setLanguageCalls, 3);
        QCOMPARE(ocr.setImageCalls, 4);

        ocr.setLanguageResult = 0x3000000;
        GlyphRecognize greek(qGlyphManager::Instance()->GetLanguage("Greek"), document, Area(rect),
                             nullptr);
        // The refused Greek request counts as a language call (4). The refusal also drops the
        // page, so the next English job sets both, giving 5 and 5.
        engine->Recognize(&greek, false);
        ocr.setLanguageResult = 0;
        recognize();
        QCOMPARE(ocr.setLanguageCalls, 5);
        QCOMPARE(ocr.setImageCalls, 5);
        // The direct calls run at once, which lets the counts above be checked right away, but
        // their statuses are posted. They are drained here before cleanup.
        WaitFor(ActionRecognizeStatus, 7);
    }

    void overlappingAreaIsRefused()
    {
        // The busy area (0, 0)-(50, 50) overlaps the requested (40, 40)-(90, 90). The third area
        // is apart from both.
        GSelectArea *busy = NewArea(QRectF(0, 0, 50, 50), SelectionRecognizing);
        GSelectArea *overlapping = NewArea(QRectF(40, 40, 50, 50));
        GSelectArea *apart = NewArea(QRectF(150, 100, 20, 20));
        PostRecognize(
            ActionRecognize,
            new GlyphRecognize(english, document, Area(QRectF(40, 40, 50, 50)), overlapping));
        const QList<Posted> refused = WaitFor(ActionEngineError);
        QCOMPARE(Sequence(refused), QStringLiteral("15,81"));
        QCOMPARE(refused[0].area, overlapping->Serial());
        QCOMPARE(refused[1].text,
                 QStringLiteral("Selected page area contains actions to be processed\nPlease "
                                "wait until they finish or select another area!"));
        QCOMPARE(refused[1].target, reinterpret_cast<QObject *>(document));
        // The refusal happens before the OCR is ever asked.
        QCOMPARE(ocr.recognizeCalls, 0);

        PostRecognize(ActionEraseText,
                      new GlyphRecognize(english, document, Area(QRectF(150, 100, 20, 20)), apart));
        // A request on an area apart from the busy one is admitted. With no tiles from the fake,
        // its erase result is null.
        QCOMPARE(Sequence(WaitFor(ActionTextErased)), QStringLiteral("15,75null"));
        // A refused request leaves the busy area's state unchanged.
        QCOMPARE(busy->SelectionState(), int(SelectionRecognizing));
    }

    // Two overlapping jobs posted together: the second admission must see the first one's
    // area taken, however long the first one takes between looking and marking.
    void overlappingJobsPostedTogether()
    {
        GSelectArea *a = NewArea(QRectF(0, 0, 50, 50));
        GSelectArea *b = NewArea(QRectF(20, 20, 50, 50));
        // The slow area overlaps both requests' areas and is registered with the view like any
        // other.
        auto *slow = new SlowArea(graphics, QPointF(10, 10));
        view->AddArea(slow, QRectF(10, 10, 60, 60));
        PostRecognize(ActionRecognize,
                      new GlyphRecognize(english, document, Area(QRectF(0, 0, 50, 50)), a));
        PostRecognize(ActionRecognize,
                      new GlyphRecognize(english, document, Area(QRectF(20, 20, 50, 50)), b));
        (void)QTest::qWaitFor([&] { return recorder->Count(ActionRecognizeStatus) >= 2; }, 1500);
        const QList<Posted> posted = recorder->Take();
        int statuses = 0, errors = 0;
        for (const Posted &p : posted) {
            statuses += p.kind == ActionRecognizeStatus;
            errors += p.kind == ActionEngineError;
        }
        // One job must be admitted and the other refused. Two statuses would mean both saw the
        // area as free.
        QVERIFY2(statuses == 1 && errors == 1, qPrintable(Sequence(posted)));
    }

    void requestWithoutViewIsDropped()
    {
        // This document gets no FakeView, so the engine finds no view for it.
        FakeDocument *unseen = NewDocument();
        GSelectArea *item = NewArea(QRectF(0, 0, 10, 10));
        PostRecognize(ActionRecognize,
                      new GlyphRecognize(english, unseen, Area(QRectF(0, 0, 10, 10)), item));
        // Dropped without a word: no reply at all, and the OCR is never called.
        QCOMPARE(Sequence(Settle()), QString());
        QCOMPARE(ocr.recognizeCalls, 0);
    }

    void fontSize_data()
    {
        QTest::addColumn<int>("start");
        // The rows below show the rules: starting above 8, the size shrinks no lower than 8.
        // Starting at 8 or below, it is lowered at most once. It never goes below 1.
        QTest::addColumn<int>("fitsAt"); // the largest size whose width fits; 0: none
        QTest::addColumn<int>("expected");
        QTest::newRow("fits at once") << 33 << 40 << 33;
        QTest::newRow("shrinks until it fits") << 33 << 20 << 20;
        QTest::newRow("never fits from above 8 ends at 8") << 100 << 0 << 8;
        QTest::newRow("from 9 tries once more") << 9 << 0 << 8;
        QTest::newRow("from 7 measured once and lowered") << 7 << 0 << 6;
        QTest::newRow("from 7 fitting stays") << 7 << 7 << 7;
        QTest::newRow("never below 1") << 1 << 0 << 1;
        QTest::newRow("no height at all") << 0 << 0 << 1;
    }

    void fontSize()
    {
        QFETCH(int, start);
        QFETCH(int, fitsAt);
        QFETCH(int, expected);
        QFont font(QStringLiteral("DejaVu Sans"));
        const QString line = QStringLiteral("Wide line of text");
        unsigned boxWidth = 1;
        if (fitsAt > 0) {
            font.setPixelSize(fitsAt);
            // One pixel wider than the text at fitsAt makes fitsAt the largest size that fits.
            // With fitsAt 0, a width of 1 lets nothing fit.
            boxWidth = unsigned(QFontMetrics(font).boundingRect(line).width() + 1);
        }
        QCOMPARE(qGlyphEngine::FitPixelSize(font, line, start, boxWidth), expected);
    }

    void locateText()
    {
        // With the page at the origin, picture pixels are just halved: (100, 40, 50, 20) becomes
        // (50, 20, 25, 10).
        document->pageRect = QRectF(0, 0, 200, 150);
        // The second box halves to (190, 140), outside the 100 by 100 area, so it must be dropped.
        ocr.detectBoxes << QRect(100, 40, 50, 20) << QRect(380, 280, 10, 10);
        GSelectArea *item = NewArea(QRectF(0, 0, 100, 100));
        PostRecognize(ActionLocateText,
                      new GlyphRecognize(english, document, Area(QRectF(0, 0, 100, 100)), item));
        const QList<Posted> posted = WaitFor(ActionTextLocated);
        // the job's own area stays through the clear (it is busy): it is released after it
        QCOMPARE(Sequence(posted), QStringLiteral("16,15,43"));
        QCOMPARE(posted[2].rects.size(), size_t(1)); // the box outside the area is dropped
        QCOMPARE(posted[2].rects.front(), QRect(50, 20, 25, 10));
        QCOMPARE(posted[2].target, reinterpret_cast<QObject *>(document));
    }

    // A located region holds all of its box: picture pixels that straddle a page unit count.
    void locatedRegionsCoverTheirBoxes_data()
    {
        // Picture pixels that straddle a page unit are kept: left and top are rounded down, right
        // and bottom up.
        QTest::addColumn<QRect>("box");          // picture pixels
        QTest::addColumn<QPointF>("pageOrigin"); // page units
        QTest::addColumn<float>("scale");
        QTest::addColumn<QRect>("expected"); // page units
        QTest::newRow("even, scale 2")
            << QRect(100, 40, 50, 20) << QPointF(0, 0) << 2.0f << QRect(50, 20, 25, 10);
        // 107 / 2 = 53.5 rounds down to 53 and 292 / 2 = 146 gives width 93. 41 / 2 = 20.5 rounds
        // down to 20 and 78 / 2 = 39 gives height 19.
        QTest::newRow("odd, scale 2")
            << QRect(107, 41, 185, 37) << QPointF(0, 0) << 2.0f << QRect(53, 20, 93, 19);
        // 50.5 + 1.5 = 52 and 75.5 + 1.5 = 77 give width 25. 20 + 20.25 rounds down to 40 and 30 +
        // 20.25 rounds up to 51, giving height 11.
        QTest::newRow("page between units")
            << QRect(101, 40, 50, 20) << QPointF(1.5, 20.25) << 2.0f << QRect(52, 40, 25, 11);
        QTest::newRow("scale 1") << QRect(7, 9, 30, 12) << QPointF(0, 0) << 1.0f
                                 << QRect(7, 9, 30, 12);
    }

    void locatedRegionsCoverTheirBoxes()
    {
        QFETCH(QRect, box);
        QFETCH(QPointF, pageOrigin);
        QFETCH(float, scale);
        QFETCH(QRect, expected);
        document->pageRect = QRectF(pageOrigin, QSizeF(200, 150));
        document->pageScale = scale;
        ocr.detectBoxes << box;
        // The area is the whole page, so no box can fall outside it. Without an area item there is
        // no area reply, hence only two kinds.
        GlyphRecognize request(english, document, Area(QRectF(0, 0, 200, 150)), nullptr);
        engine->LocateText(&request);
        const QList<Posted> posted = WaitFor(ActionTextLocated);
        QCOMPARE(Sequence(posted), QStringLiteral("16,43"));
        QCOMPARE(posted[1].rects.size(), size_t(1));
        QCOMPARE(posted[1].rects.front(), expected);
    }

    void locateAndEraseFailures_data()
    {
        QTest::addColumn<bool>("locate");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("expected");
        QTest::newRow("locate, no language") << true << "no language"
                                             << "43null,15";
        QTest::newRow("locate, no OCR") << true << "klingon"
                                        << "43null,15";
        // Missing language data adds a reply at the end. For locating, it is also the only row
        // where the null result is not first.
        QTest::newRow("locate, data missing") << true << "missing"
                                              << "15,43null,79";
        QTest::newRow("locate, empty picture") << true << "no picture"
                                               << "43null,15";
        QTest::newRow("locate, OCR failure") << true << "ocr fails"
                                             << "43null,15";
        QTest::newRow("locate, nothing found") << true << ""
                                               << "43null,15";
        QTest::newRow("erase, no language") << false << "no language"
                                            << "15,75null";
        QTest::newRow("erase, no OCR") << false << "klingon"
                                       << "15,75null";
        QTest::newRow("erase, data missing") << false << "missing"
                                             << "15,75null,79";
        QTest::newRow("erase, empty picture") << false << "no picture"
                                              << "15,75null";
        QTest::newRow("erase, OCR failure") << false << "ocr fails"
                                            << "15,75null";
        QTest::newRow("erase, nothing found") << false << ""
                                              << "15,75null";
        QTest::newRow("erase, success") << false << "tile"
                                        << "15,75";
    }

    void locateAndEraseFailures()
    {
        QFETCH(bool, locate);
        QFETCH(QString, setup);
        QFETCH(QString, expected);
        Norvane::Language *language = english;
        if (setup == QLatin1String("no language"))
            language = nullptr;
        else if (setup == QLatin1String("klingon"))
            language = klingon;
        else if (setup == QLatin1String("missing"))
            ocr.setLanguageResult = 0xd000000;
        else if (setup == QLatin1String("no picture"))
            document->pixmap = QPixmap();
        else if (setup == QLatin1String("ocr fails"))
            ocr.detectResult = ocr.eraseResult = 9;
        else if (setup == QLatin1String("tile"))
            ocr.tiles << QRect(58, 40, 40, 20);
        const QRectF rect(30, 40, 50, 30);
        GSelectArea *item = NewArea(rect);
        PostRecognize(locate ? ActionLocateText : ActionEraseText,
                      new GlyphRecognize(language, document, Area(rect), item));
        const QList<Posted> posted = WaitFor(locate ? ActionTextLocated : ActionTextErased);
        QCOMPARE(Sequence(posted), expected);
    }

    void eraseResultIsPlacedOnThePage()
    {
        // The tile in page units from the page corner is (25, 15, 60, 40). The area from the page
        // corner is (29, 20, 50, 30). Their intersection is (29, 20)-(79, 50).
        ocr.tiles << QRect(50, 30, 120, 80);
        const QRectF rect(30, 40, 50, 30);
        GlyphRecognize request(english, document, Area(rect), nullptr);
        engine->EraseText(&request);
        const QList<Posted> posted = WaitFor(ActionTextErased);
        QCOMPARE(Sequence(posted), QStringLiteral("75"));
        // (30 - 1) * 2 = 58: the OCR is asked for the area, not the tile.
        QCOMPARE(ocr.lastRect.x, 58u);
        QCOMPARE(posted[0].origin, QPointF(1, 20));
        // never beyond the selected area (page (30,40)-(80,70) is (29,20)-(79,50) here), and
        // the picture is the part of the tile under it
        QCOMPARE(posted[0].outline.boundingRect(), QRectF(29, 20, 50, 30));
        QCOMPARE(posted[0].picturePosition, QPointF(29, 20));
        QCOMPARE(posted[0].imageSize, QSize(50, 30));
    }

    // The OCR's tile reaches past the selected area (its boxes were grown): every pixel of
    // the picture must still be drawn where it was cut from.
    void erasedPixelsLandWhereCut_data()
    {
        QTest::addColumn<QRect>("tile");     // picture pixels
        QTest::addColumn<QRectF>("area");    // page units; the page starts at (1, 20)
        QTest::addColumn<QPointF>("corner"); // the picture's corner, relative to the page
        QTest::addColumn<QSize>("size");
        // At scale 1 the area from the page corner is (10, 5, 50, 30). The tile (7, 2)-(63, 38)
        // covers it, so the picture is exactly the area.
        QTest::newRow("grown by 3 on every side")
            << QRect(7, 2, 56, 36) << QRectF(11, 25, 50, 30) << QPointF(10, 5) << QSize(50, 30);
        QTest::newRow("inside the area")
            << QRect(20, 10, 10, 8) << QRectF(11, 25, 50, 30) << QPointF(20, 10) << QSize(10, 8);
        // The area (10.5, 5.25)-(30.5, 15.25) is widened to whole pixels (10, 5)-(31, 16), giving
        // 21 by 11.
        QTest::newRow("area between whole units")
            << QRect(7, 2, 56, 36) << QRectF(11.5, 25.25, 20, 10) << QPointF(10, 5)
            << QSize(21, 11);
    }

    void erasedPixelsLandWhereCut()
    {
        QFETCH(QRect, tile);
        QFETCH(QRectF, area);
        QFETCH(QPointF, corner);
        QFETCH(QSize, size);
        document->pageScale = 1.0f;
        // Coded tiles let the check below read back which tile pixel ended up in the picture's
        // corner.
        ocr.codedTiles = true;
        ocr.tiles << tile;
        GlyphRecognize request(english, document, Area(area), nullptr);
        engine->EraseText(&request);
        const QList<Posted> posted = WaitFor(ActionTextErased);
        QCOMPARE(Sequence(posted), QStringLiteral("75"));
        const Posted &p = posted[0];
        QCOMPARE(p.picturePosition, corner);
        QCOMPARE(p.imageSize, size);
        // Tile pixels carry their own column and row: the picture's corner pixel must be the
        // tile's pixel at that place.
        QCOMPARE(qRed(p.firstPixel), int(corner.x()) - tile.x());
        QCOMPARE(qGreen(p.firstPixel), int(corner.y()) - tile.y());
        QVERIFY(QRectF(p.picturePosition, QSizeF(p.imageSize)).contains(p.outline.boundingRect()));
    }

    void previewSearch_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<QByteArray>("format");
        // The qualities tried, in order. Six tries each time: close results halve toward 0 (50,
        // 25, 12, 6, 3, 1) and far ones halve the gap to 100 (50, 75, 87, 93, 96, 98).
        QTest::addColumn<QVector<int>>("tried");
        QTest::addColumn<int>("quality");
        QImage picture(32, 32, QImage::Format_ARGB32);
        // A varied picture, so every encoding loses something and the comparison has real
        // differences to judge.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                picture.setPixel(x, y, qRgba(x * 8, y * 8, (x * y) & 0xff, 255));
        QTest::newRow("every encoding close")
            << picture << QByteArray("png") << QVector<int>{50, 25, 12, 6, 3, 1} << 1;
        // the decoded picture has half the bytes of a 64-bit one: always too different
        QTest::newRow("every encoding far")
            << picture.convertToFormat(QImage::Format_RGBA64) << QByteArray("bmp")
            << QVector<int>{50, 75, 87, 93, 96, 98} << 98;
        // A null picture is not encoded at all: nothing is tried and the quality is 0.
        QTest::newRow("no picture") << QImage() << QByteArray("png") << QVector<int>() << 0;
    }

    void previewSearch()
    {
        QFETCH(QImage, image);
        QFETCH(QByteArray, format);
        QFETCH(QVector<int>, tried);
        QFETCH(int, quality);
        QVector<int> qualities;
        QCOMPARE(qGlyphEngine::FindPreviewQuality(image, format.constData(), &qualities), quality);
        QCOMPARE(qualities, tried);

        if (image.isNull())
            return;
        // Quality -1 asks for a search. Encoding the request must land on the same quality the
        // search found.
        GlyphImagePreview request(image, format.constData(), -1);
        ImagePreviewResult result;
        engine->EncodeImagePreview(&request, &result);
        QCOMPARE(result.quality, quality);
        QVERIFY(!result.image.isNull());
        QVERIFY(result.byteSize > 0);
    }

    void previewThroughTheBus_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<int>("quality");
        QTest::addColumn<bool>("decoded");
        // A fixed quality is passed through unchanged. The flat-colour picture searched from -1
        // ends at 1.
        QTest::newRow("fixed quality") << QByteArray("jpg") << 75 << true;
        QTest::newRow("searched quality") << QByteArray("png") << -1 << true;
        // A format no reader handles gives no image, zero bytes and zero difference. The reply
        // still comes.
        QTest::newRow("format nobody reads") << QByteArray("nosuchformat") << 60 << false;
    }

    void previewThroughTheBus()
    {
        QFETCH(QByteArray, format);
        QFETCH(int, quality);
        QFETCH(bool, decoded);
        QImage picture(64, 48, QImage::Format_ARGB32);
        picture.fill(qRgba(10, 200, 30, 255));
        QByteArray dialogsFormat = format;
        PostRequest(
            ActionImagePreview,
            QVariant::fromValue(new GlyphImagePreview(picture, dialogsFormat.constData(), quality)),
            DeleteGlyphImagePreview);
        dialogsFormat.fill('?'); // the dialog's copy changes at once
        const QList<Posted> posted = WaitFor(ActionImagePreviewResult);
        QCOMPARE(Sequence(posted), QStringLiteral("72"));
        const ImagePreviewResult &result = posted[0].preview;
        // The preview reply has no target: it goes to whoever listens, not to a document.
        QCOMPARE(posted[0].target, static_cast<QObject *>(nullptr));
        QCOMPARE(result.quality, quality < 0 ? 1 : quality);
        QCOMPARE(!result.image.isNull(), decoded);
        if (decoded) {
            QVERIFY(result.byteSize > 0);
        } else {
            QCOMPARE(result.byteSize, qint64(0));
            QCOMPARE(result.difference, 0.0f);
        }
    }

    // Requests with nothing to translate still get their final answer: no word or
    // translation named, glyphs without candidates (an error alone, nothing inside the area
    // pipeline), no dictionary for the pair.
    void translationEndsCleanly_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("translate") << int(ActionTranslate) << "46=0x10000";
        QTest::newRow("translate glyphs") << int(ActionTranslateGlyphs) << "15,46=0xb000000";
        QTest::newRow("translate area") << int(ActionTranslateArea) << "46=0x0,77=0x0,15,77=0x0";
        QTest::newRow("word look-up") << int(ActionWordLookup) << "48=0x9000000";
    }

    void translationEndsCleanly()
    {
        QFETCH(int, kind);
        QFETCH(QString, expected);
        const QRectF rect(0, 0, 20, 20);
        // Translate and translate-glyph requests end with this kind; the other two change it
        // below.
        int last = ActionTranslationDone;
        if (kind == ActionTranslate) {
            // Only a document and a target are set, so there is neither a word nor a translation
            // to work on.
            auto *request = new GlyphTranslate;
            request->document = document;
            request->targets.push_back(english);
            PostRequest(kind, QVariant::fromValue(request), DeleteGlyphTranslate);
        } else if (kind == ActionWordLookup) {
            // English to Klingon: the pair for which no dictionary exists.
            auto *request = new WordLookup{english, klingon, QStringLiteral("sun")};
            PostRequest(kind, QVariant::fromValue(request), DeleteWordLookup);
            last = ActionWordLookupResult;
        } else {
            // The area is both the request's shape and a registered item, so the area replies have
            // something to name.
            auto *request = new GlyphTranslateArea(english, document, Area(rect), NewArea(rect));
            request->targets.push_back(english);
            PostRequest(kind, QVariant::fromValue(request), DeleteGlyphTranslateArea);
            if (kind == ActionTranslateArea)
                last = ActionAreaTranslated;
        }
        QCOMPARE(Sequence(WaitFor(last)), expected);
    }

    void primaryTranslator_data()
    {
        // "G" and "B" name the primary translator and "Y" or "N" switch each one on. An empty
        // value removes the option altogether.
        QTest::addColumn<QString>("primary");
        QTest::addColumn<QString>("useGoogle");
        QTest::addColumn<QString>("useBing");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("Google") << "G"
                                << "Y"
                                << "Y"
                                << "Google Translate";
        QTest::newRow("Google off, Bing on") << "G"
                                             << "N"
                                             << "Y"
                                             << "Bing Translator";
        QTest::newRow("neither") << "G"
                                 << "N"
                                 << "N"
                                 << "";
        QTest::newRow("Bing primary") << "B"
                                      << "Y"
                                      << "Y"
                                      << "Bing Translator";
        QTest::newRow("no options") << ""
                                    << ""
                                    << ""
                                    << "";
    }

    void primaryTranslator()
    {
        QFETCH(QString, primary);
        QFETCH(QString, useGoogle);
        QFETCH(QString, useBing);
        QFETCH(QString, chosen);
        Settings *settings = Settings::Instance();
        auto set = [settings](const char *key, const QString &value) {
            if (value.isEmpty())
                settings->RemoveTranslateOption(key);
            else
                settings->SetTranslateOption(key, value.toUtf8().constData());
        };
        set("PrimaryTrans", primary);
        set("UseGoogle", useGoogle);
        set("UseBing", useBing);
        // Announcing the change makes the engine choose again from the settings just written.
        engine->HandleAction(Action(ActionTranslatorSettingsChanged, recorder));
        Norvane::Translator *translator = engine->PrimaryTranslator();
        // When no translator is chosen, the name compared is empty.
        QCOMPARE(QString::fromUtf8(translator ? translator->GetName() : ""), chosen);

        // kept until the settings are announced as changed
        set("PrimaryTrans", QStringLiteral("G"));
        set("UseGoogle", QStringLiteral("Y"));
        QCOMPARE(engine->PrimaryTranslator() == translator, translator != nullptr);
        // After the announcement, Google must win once more, which also puts the settings back for
        // the tests that follow.
        engine->HandleAction(Action(ActionTranslatorSettingsChanged, recorder));
        QCOMPARE(engine->PrimaryTranslator(), static_cast<Norvane::Translator *>(&google));
    }

    void guiBarrier()
    {
        GuiWaitBarrier *barrier = GuiWaitBarrier::Create();
        // The test thread keeps processing events in qWaitFor, so the barrier action is handled
        // and the worker's wait succeeds.
        ThreadRun<bool> answered([&] { return engine->WaitForGui(barrier); });
        QVERIFY(QTest::qWaitFor([&] { return answered.Finished(); }, 3000));
        QVERIFY(answered.Wait());

        // The GUI thread is busy past the wait: the worker goes on, and the late barrier
        // action still finds its barrier alive though the worker let go of it.
        QElapsedTimer timer;
        timer.start();
        // With the GUI thread blocked, the barrier action cannot run. The wait must time out after
        // at least 900 ms and return false.
        const bool woken = RunOnThread([&] { // blocks the GUI thread
            const bool reached = engine->WaitForGui(barrier);
            // The waiting side lets go of the barrier, leaving the pending action as its last
            // holder.
            barrier->Release();
            return reached;
        });
        QVERIFY(!woken);
        QVERIFY(timer.elapsed() >= 900);
        // Now the late barrier action is delivered and must find the barrier alive, then free it
        // when it completes.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // Runs last: closing is for good.
    void closingSilencesQueuedJobs()
    {
        // Closing is for good: no later test can use this engine.
        engine->HandleAction(Action(ActionAppClosing, recorder));
        QVERIFY(engine->IsStopping());
        GSelectArea *item = NewArea(QRectF(0, 0, 10, 10));
        // Three different kinds of job: none of them may produce any reply once the engine is
        // stopping.
        PostRecognize(ActionRecognize,
                      new GlyphRecognize(english, document, Area(QRectF(0, 0, 10, 10)), item));
        PostRecognize(ActionLocateText,
                      new GlyphRecognize(english, document, Area(QRectF(0, 0, 10, 10)), nullptr));
        PostRecognize(ActionEraseText,
                      new GlyphRecognize(english, document, Area(QRectF(0, 0, 10, 10)), nullptr));
        QCOMPARE(Sequence(Settle()), QString());
        // Every job must be over within a second, so none of them is left running.
        QVERIFY(qGlyphEngine::WaitForJobs(1000));
        // Not admitted either: the area is left as it was.
        QCOMPARE(item->SelectionState(), int(SelectionQueued));
        // Zero counts from init's reset: no job reached the OCR, not even to set a language.
        QCOMPARE(ocr.setLanguageCalls, 0);
    }
};

// QTEST_MAIN gives a GUI application, which the pixmaps, fonts and painting in these tests need.
QTEST_MAIN(TestGlyphEngine)
#include "tst_qglyphengine.moc"
