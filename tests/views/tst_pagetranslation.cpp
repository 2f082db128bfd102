// The engine translates the glyphs, words and translations of a real page on its pool
// threads while the GUI thread keeps editing and deleting them: the translators only ever
// see copies, and results reach the objects the page still holds.
#include "enginefixture.h"

#include "gglyphimageviewer.h"
#include "glyphtranslate.h"
#include "glyphtranslatearea.h"
#include "gselectitem.h"
#include "qglyphengine.h"
#include "qglyphmanager.h"
#include "qglyphword.h"
#include "styleregistry.h"
#include "viewfixture.h"

#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

const char *const s_hiero[] = {"HieroGlyph"};
const char *const s_english[] = {"English"};

const char **Names(const char *const *names, int *count)
{
    *count = 1;
    auto **out = new const char *[1];
    out[0] = names[0];
    return out;
}

// A counting gate of the standard library's own locks, which the thread sanitizer sees.
class Gate
{
public:
    void release(int n = 1)
    {
        std::lock_guard<std::mutex> lock(mutex);
        count += n;
        condition.notify_all();
    }
    void acquire()
    {
        std::unique_lock<std::mutex> lock(mutex);
        condition.wait(lock, [this] { return count > 0; });
        --count;
    }
    void reset()
    {
        std::lock_guard<std::mutex> lock(mutex);
        count = 0;
    }
    bool tryAcquire()
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (count == 0)
            return false;
        --count;
        return true;
    }

private:
    std::mutex mutex;
    std::condition_variable condition;
    int count = 0;
};

// The OCR of the fixture, held at its recognition until the test lets it go.
class GatedOcr : public FakeOcr
{
public:
    int RecognizeAndErase(const OcrRect *rect, Norvane::Glyph **glyphs, OcrTextBlock **blocks,
                          OcrImageTile **tiles, int budget) override
    {
        entered.release();
        if (gate)
            gate->acquire();
        return FakeOcr::RecognizeAndErase(rect, glyphs, blocks, tiles, budget);
    }
    Gate entered;
    Gate *gate = nullptr;
};

// The translation server's part: words made of the first two glyphs it is given.
class GlyphsToWords : public StubTranslator
{
public:
    const char *GetName() override { return "RemoteTranslator"; }
    const char **GetSourceLanguages(int *count) override { return Names(s_hiero, count); }
    const char **GetTargetLanguages(int *count) override { return Names(s_english, count); }
    int TranslateGlyphs(Norvane::Glyph *chain, Norvane::Language *,
                        Norvane::GlyphWord ***words) override
    {
        given.clear();
        for (Norvane::Glyph *g = chain; g; g = g->GetNext())
            given << g;
        entered.release();
        if (gate)
            gate->acquire();
        auto *word = new qGlyphWord(language);
        const auto a = Norvane::Symbol::SymbolId::FromText("N35");
        const auto b = Norvane::Symbol::SymbolId::FromText("D21");
        word->AddGlyph(given.value(0), &a);
        word->AddGlyph(given.value(1), &b);
        WordMeaning meaning{english, const_cast<char *>("water"), 5, 80, 0};
        word->AddMeaning(&meaning);
        *words = new Norvane::GlyphWord *[2] { word, nullptr };
        return 0;
    }

    QList<Norvane::Glyph *> given;
    Gate entered;
    Gate *gate = nullptr;
    Norvane::Language *language = nullptr;
    Norvane::Language *english = nullptr;
};

// The primary online translator: "fr:" before the source text, for every target; a
// word waits at the gate when there is one.
class Prefixing : public StubTranslator
{
public:
    const char *GetName() override { return "Google Translate"; }
    int TranslateWord(Norvane::GlyphWord *word, Norvane::Language **targets, int count) override
    {
        Wait();
        WordMeaning *source = word->GetMeaning(nullptr);
        for (int i = 0; i < count; ++i) {
            const QByteArray text = "fr:" + QByteArray(source->text, source->length);
            WordMeaning meaning{targets[i], const_cast<char *>(text.constData()), text.size(),
                                source->confidence, 0};
            word->AddMeaning(&meaning);
        }
        return 0;
    }
    int TranslateTranslation(Norvane::GlyphTranslation *translation, Norvane::Language **targets,
                             int count) override
    {
        TranslationText source = *translation->GetText(nullptr);
        for (int i = 0; i < count; ++i) {
            const QByteArray text = "fr:" + QByteArray(source.text, source.length);
            TranslationText t = source;
            t.language = targets[i];
            t.text = const_cast<char *>(text.constData());
            t.length = text.size();
            t.links = nullptr;
            t.next = nullptr;
            translation->SetText(&t);
        }
        return 0;
    }
    void Wait()
    {
        entered.release();
        if (gate)
            gate->acquire();
    }

    Gate entered;
    Gate *gate = nullptr;
};

QByteArray MeaningIn(qGlyphWord *word, Norvane::Language *language)
{
    WordMeaning *m = word->GetMeaning(language);
    return m ? QByteArray(m->text, m->length) : QByteArray("<none>");
}

Document *s_current = nullptr;
Document *Current()
{
    return s_current;
}

} // namespace

class TestPageTranslation : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    GatedOcr ocr;
    GlyphsToWords glyphTranslator;
    Prefixing online;
    Norvane::Language *hiero = nullptr;
    Norvane::Language *english = nullptr;
    Norvane::Language *french = nullptr;
    std::unique_ptr<Image> document;
    std::unique_ptr<GGlyphImageViewer> viewer;
    std::unique_ptr<ActionRecorder> results;
    std::unique_ptr<AnsweringPresenter> presenter;

    void Post(int kind, const QVariant &data, ActionDoneCallback done)
    {
        GEventManager::Instance()->Post(Action(kind, static_cast<GObject *>(results.get()), data),
                                        done);
    }
    void PostTranslate(qGlyphTranslation *translation, qGlyphWord *word, Document *target)
    {
        auto *request = new GlyphTranslate;
        request->translation = translation;
        request->word = word;
        request->document = target;
        request->targets.push_back(french);
        Post(ActionTranslate, QVariant::fromValue(request), DeleteGlyphTranslate);
    }
    // "kind" or "kind=status" for each action of the kinds given that the engine posted.
    QStringList Seen(const QList<int> &kinds) const
    {
        QStringList out;
        for (const RecordedAction &a : results->Actions()) {
            if (!kinds.contains(a.kind) || !qobject_cast<qGlyphEngine *>(a.sender))
                continue;
            out << (a.data.userType() == QMetaType::UInt
                        ? QStringLiteral("%1=0x%2").arg(a.kind).arg(a.data.toUInt(), 0, 16)
                        : QString::number(a.kind));
        }
        return out;
    }
    qGlyph *HieroGlyph(QRect r, const char *code)
    {
        qGlyph *glyph = Glyph(r);
        if (code) {
            const auto id = Norvane::Symbol::SymbolId::FromText(code);
            glyph->AddCandidate(hiero->GetSymbol(&id), 90);
        }
        return glyph;
    }
    qGlyphWord *Word(const char *meaning)
    {
        auto *word = new qGlyphWord(hiero);
        WordMeaning m{english, const_cast<char *>(meaning), int(std::strlen(meaning)), 60, 0};
        word->AddMeaning(&m);
        return word;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Settings::SetFilePath(dir.filePath(QStringLiteral("settings.xml")));
        QVERIFY(StyleRegistry::Instance());
        qGlyphEngine::Register();
        qGlyphEngine::SetCurrentDocumentSource(&Current);
        qGlyphManager *manager = qGlyphManager::Instance();
        hiero = manager->GetLanguage("HieroGlyph");
        english = manager->GetLanguage("English");
        french = manager->GetLanguage("French");
        glyphTranslator.language = hiero;
        glyphTranslator.english = english;
        QCOMPARE(manager->RegisterOcr(&ocr), 0);
        QCOMPARE(manager->RegisterTranslator(&glyphTranslator), 0);
        QCOMPARE(manager->RegisterTranslator(&online), 0);
        Settings::Instance()->SetTranslateOption("PrimaryTrans", "G");
        Settings::Instance()->SetTranslateOption("UseGoogle", "Y");
        presenter.reset(new AnsweringPresenter);
    }

    void cleanupTestCase()
    {
        qGlyphEngine::WaitForJobs(10000);
        qGlyphEngine::SetCurrentDocumentSource(nullptr);
        QCOMPARE(qGlyphManager::Release(), 0);
        presenter.reset();
        Settings::Destroy();
    }

    void init()
    {
        document.reset(PageDocument(WhitePage(dir, QSize(600, 400))));
        s_current = document.get();
        viewer.reset(new GGlyphImageViewer(nullptr, document.get()));
        viewer->resize(600, 400);
        viewer->SetActive(true);
        // Recognised glyphs are forwarded too, so the page takes (and later frees) them.
        results.reset(new ActionRecorder(
            {ActionRemoveArea, ActionClearAreas, ActionTextLocated, ActionTranslationDone,
             ActionWordSaved, ActionOpenTranslation, ActionAddWords, ActionAreaTranslated,
             ActionTranslateArea, ActionRecognizeStatus, ActionAddGlyphs}));
        // What the tab bar does: the engine's results for this page go to this page.
        results->SetForward([this](const Action &a) {
            if (qobject_cast<qGlyphEngine *>(a.sender)
                && a.target == reinterpret_cast<QObject *>(document.get()))
                viewer->HandleAction(a);
        });
        ocr.Reset();
        ocr.gate = nullptr;
        glyphTranslator.gate = nullptr;
        ocr.entered.reset();
        glyphTranslator.entered.reset();
        online.entered.reset();
        online.gate = nullptr;
    }

    void cleanup()
    {
        QVERIFY(qGlyphEngine::WaitForJobs(10000));
        QTest::qWait(20);
        results.reset();
        viewer.reset();
        s_current = nullptr;
        document.reset();
    }

    // The glyphs of an area become words made of the page's own glyphs; the translator works
    // on copies, so the page's glyph chain stays whole; a glyph deleted meanwhile leaves its
    // symbol in the word without a glyph.
    void glyphsBecomeWords_data()
    {
        QTest::addColumn<bool>("deleteSecond");
        QTest::newRow("as found") << false;
        QTest::newRow("second glyph deleted while translating") << true;
    }

    void glyphsBecomeWords()
    {
        QFETCH(bool, deleteSecond);
        qGlyph *first = HieroGlyph(QRect(10, 10, 20, 20), "N35");
        qGlyph *plain = HieroGlyph(QRect(40, 10, 20, 20), nullptr);
        qGlyph *second = HieroGlyph(QRect(70, 10, 20, 20), "D21");
        first->SetNext(plain);
        plain->SetNext(second);
        viewer->HandleAction(
            Action(ActionAddGlyphs, static_cast<GObject *>(nullptr), QVariant::fromValue(first)));
        QCOMPARE(document->Glyphs().size(), 3);

        Gate gate;
        glyphTranslator.gate = &gate;
        GSelectItem *area = viewer->AddSelectArea(QPointF(0, 0), QSizeF(200, 100));
        auto *request = new GlyphTranslateArea(hiero, document.get(),
                                               QPolygonF(QRectF(0, 0, 200, 100)), area);
        Post(ActionTranslateGlyphs, QVariant::fromValue(request), DeleteGlyphTranslateArea);
        QVERIFY(QTest::qWaitFor([&] { return glyphTranslator.entered.tryAcquire(); }, 5000));
        // Copies, in page order, of the glyphs with candidates only.
        QCOMPARE(glyphTranslator.given.size(), 2);
        for (Norvane::Glyph *g : glyphTranslator.given)
            QVERIFY(!document->HoldsGlyph(static_cast<qGlyph *>(g)));
        if (deleteSecond)
            viewer->HandleAction(Action(ActionGlyphDeleted, static_cast<GObject *>(nullptr),
                                        QVariant::fromValue(second)));
        gate.release();
        QTRY_VERIFY_WITH_TIMEOUT(Seen({ActionTranslationDone}).size() == 1, 5000);
        QCOMPARE(Seen({ActionAddWords, ActionRemoveArea, ActionTranslationDone}),
                 (QStringList{"49", "15", "46=0x0"}));

        QCOMPARE(document->Words().size(), 1);
        qGlyphWord *word = document->Words().at(0);
        QCOMPARE(viewer->WordItems().size(), 1);
        QCOMPARE(MeaningIn(word, english), QByteArray("water"));
        QCOMPARE(int(word->Glyphs().size()), 2);
        QCOMPARE(word->Glyphs()[0].glyph, static_cast<Norvane::Glyph *>(first));
        QCOMPARE(word->Glyphs()[1].glyph,
                 deleteSecond ? nullptr : static_cast<Norvane::Glyph *>(second));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(word->Glyphs()[1].symbol.bytes)),
                 QByteArray("D21"));
        // The page's chain still visits every glyph, in order.
        QList<qGlyph *> chain;
        for (Norvane::Glyph *g = document->Glyphs().value(0); g; g = g->GetNext())
            chain << static_cast<qGlyph *>(g);
        QCOMPARE(chain, document->Glyphs());
        QCOMPARE(chain.size(), deleteSecond ? 2 : 3);
        QVERIFY(viewer->Areas().empty());
    }

    // The words and translations of an area are translated on copies while the user edits
    // one word and deletes another: the edit stays, the deleted word is left alone, wherever
    // each one's translation was when it happened. A form's own new word (named by a request
    // without page) gets its meaning, for the page in view.
    void itemsTranslatedWhileEdited_data()
    {
        QTest::addColumn<bool>("deletedFirst"); // the deleted word is the one in flight
        QTest::newRow("edited word in flight") << false;
        QTest::newRow("deleted word in flight") << true;
    }

    void itemsTranslatedWhileEdited()
    {
        QFETCH(bool, deletedFirst);
        qGlyphWord *edited = Word("sun");
        edited->SetPosition(50, 50);
        qGlyphWord *deleted = Word("moon");
        deleted->SetPosition(50, 100);
        auto **words = deletedFirst ? new qGlyphWord *[3] { deleted, edited, nullptr }
                                    : new qGlyphWord *[3] { edited, deleted, nullptr };
        viewer->HandleAction(
            Action(ActionAddWords, static_cast<GObject *>(nullptr), QVariant::fromValue(words)));
        delete[] words;
        auto *translation = new qGlyphTranslation;
        TranslationText text{};
        text.language = english;
        text.text = const_cast<char *>("Hello");
        text.length = 5;
        translation->SetText(&text);
        translation->SetCurrentText(english);
        translation->SetPosition(50, 150);
        viewer->HandleAction(Action(ActionAddTranslation, static_cast<GObject *>(nullptr),
                                    QVariant::fromValue(translation)));
        QCOMPARE(viewer->WordItems().size(), 2);

        Gate gate;
        online.gate = &gate;
        GSelectItem *area = viewer->AddSelectArea(QPointF(0, 0), QSizeF(400, 300));
        auto *request = new GlyphTranslateArea(english, document.get(),
                                               QPolygonF(QRectF(0, 0, 400, 300)), area);
        request->targets.push_back(french);
        Post(ActionTranslateArea, QVariant::fromValue(request), DeleteGlyphTranslateArea);
        QVERIFY(QTest::qWaitFor([&] { return online.entered.tryAcquire(); }, 5000));
        // While the first word is with the translator, the user edits one word and deletes
        // the other.
        Norvane::Language *german = qGlyphManager::Instance()->GetLanguage("German");
        WordMeaning sonne{german, const_cast<char *>("Sonne"), 5, 90, 0};
        edited->AddMeaning(&sonne);
        viewer->HandleAction(Action(ActionWordDeleted, static_cast<GObject *>(nullptr),
                                    QVariant::fromValue(deleted)));
        QVERIFY(!document->HoldsWord(deleted));
        gate.release(10);
        QTRY_VERIFY_WITH_TIMEOUT(Seen({ActionAreaTranslated}).size() == 2, 8000);

        std::unique_ptr<qGlyphWord> formsOwn(Word("star"));
        PostTranslate(nullptr, formsOwn.get(), nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(Seen({ActionTranslationDone}).size() == 5, 8000);
        // glyphs (none), the translation, the two words, the form's word
        QCOMPARE(Seen({ActionTranslationDone}),
                 (QStringList{"46=0x0", "46=0x0", "46=0x0", "46=0x0", "46=0x0"}));
        QCOMPARE(Seen({ActionAreaTranslated}), (QStringList{"77=0x0", "77=0x0"}));

        QCOMPARE(MeaningIn(edited, french), QByteArray("fr:sun"));
        QCOMPARE(MeaningIn(edited, german), QByteArray("Sonne"));
        QCOMPARE(MeaningIn(edited, nullptr), QByteArray("fr:sun")); // the new default
        QCOMPARE(MeaningIn(formsOwn.get(), french), QByteArray("fr:star"));
        TranslationText *current = translation->GetText(nullptr);
        QCOMPARE(QByteArray(current->text, current->length), QByteArray("fr:Hello"));
        QCOMPARE(current->language, french);
        // Refreshes: the living word, the form's word and the translation, for this page.
        QCOMPARE(Seen({ActionWordSaved}).size(), 2);
        QCOMPARE(Seen({ActionOpenTranslation}).size(), 1);
        for (const RecordedAction &a : results->Actions()) {
            if (a.kind == ActionWordSaved || a.kind == ActionOpenTranslation
                || a.kind == ActionTranslationDone)
                QCOMPARE(a.target, reinterpret_cast<QObject *>(document.get()));
        }
    }

    // Locating first splits the area into its text lines: one new request per line, each
    // with the line's own rectangle, and nothing else for the request itself.
    void locateFirstRepostsEachLine()
    {
        // Page picture at scale 1 (an image document): boxes in page units.
        ocr.detectBoxes = {QRect(20, 20, 200, 30), QRect(20, 80, 200, 30), QRect(20, 140, 200, 30)};
        GSelectItem *area = viewer->AddSelectArea(QPointF(10, 10), QSizeF(300, 200));
        auto *request = new GlyphTranslateArea(english, document.get(),
                                               QPolygonF(QRectF(10, 10, 300, 200)), area);
        request->locateFirst = true;
        request->targets.push_back(french);
        QList<QRectF> reposted;
        results->SetForward([&](const Action &a) {
            if (a.kind == ActionTranslateArea && a.sender != results.get()) {
                if (auto *r = a.data.value<GlyphTranslateArea *>()) {
                    reposted << r->area.boundingRect();
                    QVERIFY(!r->locateFirst);
                    QCOMPARE(r->targets.size(), size_t(1));
                }
                return;
            }
            if (qobject_cast<qGlyphEngine *>(a.sender)
                && a.target == reinterpret_cast<QObject *>(document.get()))
                viewer->HandleAction(a);
        });
        Post(ActionTranslateArea, QVariant::fromValue(request), DeleteGlyphTranslateArea);
        QTRY_COMPARE_WITH_TIMEOUT(reposted.size(), 3, 5000);
        // Each line runs the pipeline: its items' answer, then its own.
        QTRY_COMPARE_WITH_TIMEOUT(Seen({ActionAreaTranslated}).size(), 6, 8000);
        std::sort(reposted.begin(), reposted.end(),
                  [](const QRectF &a, const QRectF &b) { return a.y() < b.y(); });
        QCOMPARE(reposted, (QList<QRectF>{QRectF(20, 20, 200, 30), QRectF(20, 80, 200, 30),
                                          QRectF(20, 140, 200, 30)}));
        // The asking request posted the location and no answer of its own.
        QCOMPARE(Seen({ActionClearAreas, ActionTextLocated}), (QStringList{"16", "43"}));
        QCOMPARE(Seen({ActionAreaTranslated}),
                 (QStringList{"77=0x0", "77=0x0", "77=0x0", "77=0x0", "77=0x0", "77=0x0"}));
    }

    // A GUI thread that does not take the recognised content in time ends the pipeline
    // with an error, never with "done, nothing translated".
    void barrierNotReachedIsAnError()
    {
        Gate gate;
        ocr.gate = &gate;
        ocr.glyphOutlines = {QPolygon(QRect(2, 2, 8, 8))};
        GSelectItem *area = viewer->AddSelectArea(QPointF(0, 0), QSizeF(100, 100));
        auto *request = new GlyphTranslateArea(english, document.get(),
                                               QPolygonF(QRectF(0, 0, 100, 100)), area);
        request->recognizeFirst = true;
        request->targets.push_back(french);
        Post(ActionTranslateArea, QVariant::fromValue(request), DeleteGlyphTranslateArea);
        QVERIFY(QTest::qWaitFor([&] { return ocr.entered.tryAcquire(); }, 5000));
        gate.release();
        // The GUI thread is busy past the barrier's limit.
        QThread::msleep(1600);
        QTRY_VERIFY_WITH_TIMEOUT(Seen({ActionAreaTranslated}).size() == 1, 5000);
        QCOMPARE(Seen({ActionAreaTranslated}), (QStringList{"77=0x50000"}));
        QVERIFY(!Seen({ActionTranslationDone}).contains("46=0x0"));
        QTRY_VERIFY_WITH_TIMEOUT(viewer->Areas().empty(), 2000);
    }
};

QTEST_MAIN(TestPageTranslation)
#include "tst_pagetranslation.moc"
