/*
 * Qt tests for GWordSelection, the form that edits one qGlyphWord: its glyphs, meanings,
 * confidences, fonts and colours. A PageFixture supplies the page and its glyphs. The form is
 * opened with Open (an empty QVariant starts a new word) and driven through its widgets, slots and
 * HandleAction. It is ended with Close, which raises save, add or close actions that
 * RaisedRecorder collects. FakeEngine takes the place of the translation engine, answering
 * ActionTranslate on a pool thread. LookPresenter answers the font and colour choosers at once.
 * The last tests check that a word shared with a running translate request stays valid after the
 * form is gone.
 */
#include "formfixture.h"
#include "glyphtranslate.h"
#include "gtranslaterequest.h"
#include "gwordlistmodel.h"
#include "gwordselection.h"
#include "stylekeys.h"
#include "styleregistry.h"
#include "ui_gwordselection.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QSemaphore>
#include <QtTest>

#include <atomic>

namespace {

// Text length is counted in bytes with strlen, without the terminator; the confidence is stored as
// given, even out of the slider's range.
void SetMeaning(qGlyphWord *word, const char *language, const char *text, int confidence)
{
    WordMeaning meaning{};
    meaning.language = Lang(language);
    meaning.text = const_cast<char *>(text);
    meaning.length = int(strlen(text));
    meaning.confidence = confidence;
    word->AddMeaning(&meaning);
}

// Picks an entry of the language box as a person does.
void Choose(GWordSelection *form, const QString &name)
{
    QComboBox *box = form->Widgets()->cbLanguage;
    box->setCurrentIndex(box->findText(name));
}

QString MeaningText(qGlyphWord *word, const char *language)
{
    WordMeaning *meaning = word->GetMeaning(Lang(language));
    // A missing meaning yields a null QString, which compares unequal to any real text.
    return meaning ? QString::fromUtf8(meaning->text, meaning->length) : QString();
}

// Stands for the engine: takes translate requests on a pool thread and, when told to, holds
// each until released, reading its word's default meaning at the end.
class FakeEngine : public GObject
{
    Q_OBJECT

public:
    explicit FakeEngine(bool hold)
        : hold(hold)
    {
        // Subscribed for the test's lifetime; the destructor unsubscribes so later requests do not
        // reach a destroyed engine.
        GEventManager::Instance()->Subscribe(ActionTranslate, this, true);
    }
    ~FakeEngine() override { GEventManager::Instance()->Unsubscribe(ActionTranslate, this); }
    // Runs on a pool thread. Releasing started tells the test the request arrived. With hold set,
    // the engine then blocks until the test releases proceed, and only after that reads the word's
    // default meaning.
    bool HandleActionAsync(const Action &action) override
    {
        auto *request = qvariant_cast<GlyphTranslate *>(action.data);
        started.release();
        if (hold)
            proceed.acquire();
        if (request && request->word) {
            WordMeaning *meaning = request->word->GetMeaning(nullptr);
            // read is checked from the test thread, so it is written only under lock.
            std::lock_guard<std::mutex> locker(lock);
            read = meaning ? QString::fromUtf8(meaning->text, meaning->length) : QString();
        }
        return true;
    }
    // Copies the request's word, document and target languages for the tests to compare.
    void HandleAction(const Action &action) override
    {
        auto *request = qvariant_cast<GlyphTranslate *>(action.data);
        if (request) {
            word = request->word;
            document = request->document;
            targets = request->targets;
        }
    }

    bool hold;
    QSemaphore started;
    QSemaphore proceed;
    std::mutex lock;
    QString read;
    qGlyphWord *word = nullptr;
    Document *document = nullptr;
    std::list<Norvane::Language *> targets;
};

// Font and colour choosers that answer at once with what the test put here.
class LookPresenter : public AnsweringPresenter
{
public:
    // An invalid QColor here is how lookChoices acts out a cancelled colour chooser.
    QColor Color(const QColor &, QWidget *, const QString &) override { return colour; }
    // With fontChosen false, ok is set false and the initial font comes back unchanged, as a
    // cancelled dialog would.
    QFont Font(bool *ok, const QFont &initial, QWidget *, const QString &) override
    {
        *ok = fontChosen;
        return fontChosen ? font : initial;
    }

    QColor colour;
    QFont font;
    bool fontChosen = false;
};

} // namespace

class tst_GWordSelection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        SetUpLanguages();
        // Registers the editor forms, so a page viewer can attach a GWordSelection to a selected
        // word.
        GEditorForms::Register();
    }
    void layout();
    void close_data();
    void close();
    void removeFromThePage();
    void lookingChangesNoMeaning_data();
    void lookingChangesNoMeaning();
    void confidenceRoundTrip_data();
    void confidenceRoundTrip();
    void meaningBrowsing_data();
    void meaningBrowsing();
    void glyphsOfTheWord();
    void lookChoices();
    void translate();
    void refreshKeepsTheEnginesMeaning();
    void discardWhileTheEngineHoldsTheWord();
};

void tst_GWordSelection::layout()
{
    PageFixture page(QSize(300, 200), {Outlined(20, 20, 30, 30), Outlined(100, 20, 30, 30)});
    WarningTrap::Seen().clear();
    QPointer<GWordSelection> form;
    {
        // Collects warnings only while the form is built. The check below fails if any mention
        // connectSlotsByName, printing all collected warnings.
        WarningTrap trap;
        form = new GWordSelection;
    }
    QVERIFY2(WarningTrap::Seen().filter(QStringLiteral("connectSlotsByName")).isEmpty(),
             qPrintable(WarningTrap::Seen().join(QLatin1Char('\n'))));
    // Each row pairs an object name with the exact class the form must create for it.
    const char *rows[][2] = {
        {"btnClose", "QPushButton"},   {"btnAddSymbol", "GPushButton"},
        {"lstSymbols", "GSymbolList"}, {"graphicsView", "GGraphicsView"},
        {"tbWord", "QTabWidget"},      {"btnTranslate", "QPushButton"},
        {"sldConfidence", "QSlider"},  {"btnTranslateAll", "QPushButton"},
        {"btnPrev", "QPushButton"},    {"btnNext", "QPushButton"},
        {"cbLanguage", "QComboBox"},   {"txtTranslation", "QPlainTextEdit"},
        {"sldOpacityDef", "QSlider"},  {"sldOpacityHov", "QSlider"},
        {"btnDefFont", "QPushButton"}, {"btnMinColor", "QPushButton"},
        {"btnHovFont", "QPushButton"}, {"btnMaxColor", "QPushButton"},
        {"btnDelete", "GPushButton"},  {"btnSave", "GPushButton"},
    };
    for (auto &row : rows) {
        QWidget *widget = form->findChild<QWidget *>(QString::fromLatin1(row[0]));
        QVERIFY2(widget, row[0]);
        QCOMPARE(widget->metaObject()->className(), row[1]);
    }
    QVERIFY(form->isVisible());
    // The add-symbol button stays hidden until a glyph is selected.
    QVERIFY(form->Widgets()->btnAddSymbol->isHidden());
    // One item for each of the page's two glyphs, in a scene as large as the 300×200 page.
    QCOMPARE(form->GlyphItems().size(), size_t(2));
    QCOMPARE(form->Widgets()->graphicsView->sceneRect(), QRectF(0, 0, 300, 200));
    QCOMPARE(form->Widgets()->cbLanguage->count(), 3);
    QCOMPARE(form->Widgets()->sldOpacityDef->maximum(), 100);
    // A new word: the symbol language's, at the middle of the page, shown in English.
    QVERIFY(form->Open(QVariant()));
    QVERIFY(form->IsNewWord());
    QCOMPARE(form->Word()->GetLanguage(), Lang("HieroGlyph"));
    // A new word is placed at the page's middle: 300/2=150 and 200/2=100.
    QCOMPARE(form->Word()->X(), 150);
    QCOMPARE(form->Word()->Y(), 100);
    QCOMPARE(form->Widgets()->cbLanguage->currentText(), QStringLiteral("English"));
    QCOMPARE(form->CurrentLanguage(), Lang("English"));
    // The default style's full opacity shows in full.
    QCOMPARE(form->Widgets()->sldOpacityDef->value(), 100);
    delete form;
}

void tst_GWordSelection::close_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("kinds");

    // The kinds expected from Close: a new word without a meaning is only closed, a new word with
    // one is handed over with AddWords, and an existing word is saved.
    QTest::newRow("new word without meaning") << false << QString() << QList<int>{ActionFormClosed};
    QTest::newRow("new word with a meaning")
        << false << QStringLiteral("water") << QList<int>{ActionAddWords, ActionFormClosed};
    QTest::newRow("existing word")
        << true << QStringLiteral("water") << QList<int>{ActionWordSaved, ActionFormClosed};
}

void tst_GWordSelection::close()
{
    QFETCH(bool, existing);
    QFETCH(QString, typed);
    QFETCH(QList<int>, kinds);
    qGlyph *glyph = Outlined(20, 20, 30, 30);
    PageFixture page(QSize(200, 200), {glyph});
    std::unique_ptr<qGlyphWord> kept(existing ? new qGlyphWord(Lang("HieroGlyph")) : nullptr);
    RaisedRecorder raised;
    QPointer<GWordSelection> form = new GWordSelection;
    ConnectActions(form, &raised);
    QVERIFY(form->Open(QVariant::fromValue(kept.get())));
    form->HandleAction(
        Action(ActionGlyphSelected, static_cast<GObject *>(nullptr), QVariant::fromValue(glyph)));
    // Adds the selected glyph and types into the French meaning before Close, so each row closes
    // with one glyph and the typed text.
    form->on_btnAddSymbol_clicked();
    Choose(form, QStringLiteral("French"));
    form->Widgets()->txtTranslation->setPlainText(typed);
    qGlyphWord *word = form->Word();
    form->Close();
    QCOMPARE(raised.kinds, kinds);
    QVERIFY(!form->isVisible());
    if (kinds.first() == ActionAddWords) {
        // Handed over whole: the word, then the end of the array; French became the default.
        QCOMPARE(raised.added, word);
        QVERIFY(raised.addedTerminated);
        QCOMPARE(word->GetMeaning(nullptr)->language, Lang("French"));
        QCOMPARE(word->GlyphCount(), 1);
        // The form handed the word away, so the test takes ownership and frees it.
        kept.reset(word);
    }
    if (existing)
        QCOMPARE(MeaningText(kept.get(), "French"), typed);
    // A new word left without a meaning is freed by the form, so Word() is null afterwards.
    QVERIFY(existing || !form->Word()); // a word without meaning was freed by the form
    form->Close();
    // The second Close deletes the form later, so the check waits until the QPointer is cleared.
    QTRY_VERIFY(!form);
}

void tst_GWordSelection::removeFromThePage()
{
    PageFixture page(QSize(200, 200), {Outlined(20, 20, 30, 30)});
    auto *word = new qGlyphWord(Lang("HieroGlyph"));
    SetMeaning(word, "English", "reed", 80);
    page.AddWord(word);
    // Selecting a word on the page makes the viewer attach a form opened on that word.
    page.viewer.HandleAction(
        Action(ActionWordSelected, static_cast<GObject *>(nullptr), QVariant::fromValue(word)));
    QPointer<GWordSelection> form = qobject_cast<GWordSelection *>(page.viewer.AttachedForm());
    QVERIFY(form);
    QCOMPARE(form->Word(), word);
    RaisedRecorder raised;
    ConnectActions(form, &raised);
    form->Widgets()->btnDelete->click();
    // The page's nested Close saves and closes before the word goes.
    QCOMPARE(raised.kinds, (QList<int>{ActionWordSaved, ActionFormClosed, ActionWordDeleted}));
    // The word is gone from the document and from the form.
    QVERIFY(!page.document->HoldsWord(word));
    QVERIFY(!form->Word());
    QTRY_VERIFY(!form);
}

// A form opened on a word and closed with nothing done leaves its meanings as they were: their
// order, their confidences and which one is shown, or the project would hold a change nobody
// made.
void tst_GWordSelection::lookingChangesNoMeaning_data()
{
    QTest::addColumn<int>("confidence");
    // Confidence 200 checks that a value the slider cannot show is still not clamped by merely
    // opening the form.
    QTest::newRow("within the slider's range") << 70;
    QTest::newRow("above it") << 200;
}

void tst_GWordSelection::lookingChangesNoMeaning()
{
    QFETCH(int, confidence);
    PageFixture page(QSize(200, 200), {});
    qGlyphWord word(Lang("HieroGlyph"));
    SetMeaning(&word, "English", "reed", confidence);
    SetMeaning(&word, "French", "roseau", 60);
    word.SetDefaultMeaning(Lang("English"));
    // Snapshot of every meaning as "language text confidence", in stored order, plus the default
    // meaning's language.
    auto meanings = [&word] {
        QStringList all;
        for (const WordMeaning *m : word.Meanings())
            all << QString::fromUtf8(m->language->GetName()) + ' '
                       + QString::fromUtf8(m->text, m->length) + ' '
                       + QString::number(m->confidence);
        all << QString::fromUtf8(word.DefaultMeaning()->language->GetName());
        return all;
    };
    const QStringList before = meanings();
    QPointer<GWordSelection> form = new GWordSelection;
    QVERIFY(form->Open(QVariant::fromValue(&word)));
    form->Close();
    QCOMPARE(meanings(), before);
    QTRY_VERIFY(!form);
}

void tst_GWordSelection::confidenceRoundTrip_data()
{
    QTest::addColumn<int>("confidence");
    QTest::addColumn<QColor>("colour");

    const GWordItemProp style
        = qvariant_cast<GWordItemProp>(StyleRegistry::Get(StyleKey::gWordSettings));
    // Confidence above 50 takes the last colour of the style, 50 or below the first; 51 and 50
    // mark the boundary.
    QTest::newRow("100") << 100 << style.colors[style.colorCount - 1];
    QTest::newRow("75") << 75 << style.colors[style.colorCount - 1];
    QTest::newRow("51") << 51 << style.colors[style.colorCount - 1];
    QTest::newRow("50") << 50 << style.colors[0];
    QTest::newRow("0") << 0 << style.colors[0];
}

void tst_GWordSelection::confidenceRoundTrip()
{
    QFETCH(int, confidence);
    QFETCH(QColor, colour);
    PageFixture page(QSize(200, 200), {});
    qGlyphWord word(Lang("HieroGlyph"));
    SetMeaning(&word, "German", "Schilf", confidence);
    auto *form = new GWordSelection;
    QVERIFY(form->Open(QVariant::fromValue(&word)));
    // German is the word's only meaning, so the form opens on it.
    QCOMPARE(form->Widgets()->cbLanguage->currentText(), QStringLiteral("German"));
    QCOMPARE(form->Widgets()->sldConfidence->value(), confidence);
    QCOMPARE(form->Widgets()->txtTranslation->styleSheet(),
             QStringLiteral("color:") + colour.name());
    form->Close();
    // Close writes the slider's value back, so the confidence must come back unchanged.
    QCOMPARE(word.GetMeaning(Lang("German"))->confidence, confidence);
}

void tst_GWordSelection::meaningBrowsing_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QString>("shown");

    // Meanings stored French, English, German.
    QTest::newRow("next") << QStringLiteral("French") << true << QStringLiteral("English");
    // Next and previous cycle over the stored order: next after German wraps to French, previous
    // before French wraps to German.
    QTest::newRow("next after the last")
        << QStringLiteral("German") << true << QStringLiteral("French");
    QTest::newRow("previous before the first")
        << QStringLiteral("French") << false << QStringLiteral("German");
    QTest::newRow("previous") << QStringLiteral("German") << false << QStringLiteral("English");
}

void tst_GWordSelection::meaningBrowsing()
{
    QFETCH(QString, start);
    QFETCH(bool, forward);
    QFETCH(QString, shown);
    PageFixture page(QSize(200, 200), {});
    qGlyphWord word(Lang("HieroGlyph"));
    SetMeaning(&word, "French", "roseau", 60);
    SetMeaning(&word, "English", "reed", 70);
    SetMeaning(&word, "German", "Schilf", 80);
    auto *form = new GWordSelection;
    QVERIFY(form->Open(QVariant::fromValue(&word)));
    Choose(form, start);
    if (forward)
        form->on_btnNext_clicked();
    else
        form->on_btnPrev_clicked();
    QCOMPARE(form->Widgets()->cbLanguage->currentText(), shown);
    QCOMPARE(form->Widgets()->txtTranslation->toPlainText(),
             MeaningText(&word, shown.toUtf8().constData()));
    form->Close();
}

void tst_GWordSelection::glyphsOfTheWord()
{
    qGlyph *scored = Outlined(20, 20, 30, 30);
    // The word's entry for this glyph takes its highest-scored candidate, B1 at 90, not A7 at 50.
    scored->AddCandidate(Sign("A7"), 50);
    scored->AddCandidate(Sign("B1"), 90);
    qGlyph *bare = Outlined(100, 20, 30, 30);
    PageFixture page(QSize(200, 200), {scored, bare});
    auto *form = new GWordSelection;
    QVERIFY(form->Open(QVariant()));
    auto select = [&](qGlyph *glyph) {
        form->HandleAction(Action(ActionGlyphSelected, static_cast<GObject *>(nullptr),
                                  QVariant::fromValue(glyph)));
    };
    select(scored);
    QVERIFY(!form->Widgets()->btnAddSymbol->isHidden());
    form->on_btnAddSymbol_clicked();
    select(bare);
    QVERIFY(!form->Widgets()->btnAddSymbol->isHidden());
    form->on_btnAddSymbol_clicked();
    // A second add of the same glyph is ignored, and reselecting a glyph already in the word keeps
    // the add button hidden.
    form->on_btnAddSymbol_clicked(); // once only
    select(bare);
    QVERIFY(form->Widgets()->btnAddSymbol->isHidden());

    const std::vector<WordGlyph> &entries = form->Word()->Glyphs();
    QCOMPARE(entries.size(), size_t(2));
    QCOMPARE(entries[0].symbol.Text(), std::string("B1"));
    // A glyph with no candidates is entered with an empty ImageSymbolId.
    QCOMPARE(entries[1].symbol, ImageSymbolId());
    QCOMPARE(form->Widgets()->lstSymbols->model()->rowCount(), 2);

    // Removing a glyph updates both the word and the symbol list's model.
    form->HandleAction(Action(ActionRemoveGlyphFromWord, static_cast<GObject *>(nullptr),
                              QVariant::fromValue(scored)));
    QCOMPARE(form->Word()->GlyphCount(), 1);
    QCOMPARE(form->Widgets()->lstSymbols->model()->rowCount(), 1);
    form->Close();
}

void tst_GWordSelection::lookChoices()
{
    PageFixture page(QSize(200, 200), {});
    LookPresenter presenter;
    qGlyphWord word(Lang("HieroGlyph"));
    auto *form = new GWordSelection;
    QVERIFY(form->Open(QVariant::fromValue(&word)));
    auto *ui = form->Widgets();
    QVERIFY(!word.HasFonts());
    QVERIFY(!word.HasColors());

    // Each chooser sets its own font or colour; the other of the pair stays.
    presenter.fontChosen = true;
    // Index 1 is the hover font and index 0 the default font. Setting one leaves the other as it
    // was.
    presenter.font.setPixelSize(21);
    ui->btnHovFont->click();
    QVERIFY(word.HasFonts());
    QCOMPARE(word.Fonts()[1].pixelSize(), 21);
    QVERIFY(word.Fonts()[0].pixelSize() != 21);
    presenter.font.setPixelSize(9);
    ui->btnDefFont->click();
    QCOMPARE(word.Fonts()[0].pixelSize(), 9);
    QCOMPARE(word.Fonts()[1].pixelSize(), 21);

    presenter.colour = QColor(200, 10, 20);
    // Index 1 is the max colour and index 0 the min colour. The button shows the choice as hex:
    // 200,10,20 is #c80a14.
    ui->btnMaxColor->click();
    QVERIFY(word.HasColors());
    QCOMPARE(word.Colors()[1], QColor(200, 10, 20));
    QCOMPARE(ui->btnMaxColor->styleSheet(), QStringLiteral("background-color:#c80a14;"));
    presenter.colour = QColor(1, 2, 3);
    ui->btnMinColor->click();
    QCOMPARE(word.Colors()[0], QColor(1, 2, 3));
    QCOMPARE(word.Colors()[1], QColor(200, 10, 20));

    // Cancelled choosers change nothing.
    presenter.fontChosen = false;
    ui->btnDefFont->click();
    // An invalid colour counts as cancelled: the min colour and its button style stay #010203.
    presenter.colour = QColor();
    ui->btnMinColor->click();
    QCOMPARE(word.Fonts()[0].pixelSize(), 9);
    QCOMPARE(word.Colors()[0], QColor(1, 2, 3));
    QCOMPARE(ui->btnMinColor->styleSheet(), QStringLiteral("background-color:#010203;"));
    form->Close();
}

void tst_GWordSelection::translate()
{
    PageFixture page(QSize(200, 200), {});
    // The options select a primary translator and mark German and French for translate-all; they
    // are removed at the end so later tests see no extra options.
    Settings::Instance()->SetTranslateOption("PrimaryTrans", "Google");
    Settings::Instance()->SetTranslateOption("German", "Y");
    Settings::Instance()->SetTranslateOption("French", "Y");
    FakeEngine engine(false);
    auto *held = new qGlyphWord(Lang("HieroGlyph"));
    // Added to the page, so the request carries the page's document.
    page.AddWord(held);
    qGlyphWord &word = *held;
    auto *form = new GWordSelection;
    QVERIFY(form->Open(QVariant::fromValue(&word)));
    form->Widgets()->txtTranslation->setPlainText(QStringLiteral("water"));
    form->Widgets()->btnTranslate->click();
    // The typed text went into the word before the request.
    QCOMPARE(MeaningText(&word, "English"), QStringLiteral("water"));
    // While a request runs, both translate buttons are disabled and the text is read-only, until
    // ActionTranslationDone is posted.
    QVERIFY(!form->Widgets()->btnTranslate->isEnabled());
    QVERIFY(!form->Widgets()->btnTranslateAll->isEnabled());
    QVERIFY(form->Widgets()->txtTranslation->isReadOnly());
    QTRY_COMPARE(engine.word, &word);
    QCOMPARE(engine.document, page.document.get());
    // A single translate targets only the current language, English here.
    QCOMPARE(engine.targets, (std::list<Norvane::Language *>{Lang("English")}));

    GEventManager::Instance()->Post(
        Action(ActionTranslationDone, static_cast<GObject *>(nullptr), QVariant(0u)));
    QTRY_VERIFY(form->Widgets()->btnTranslate->isEnabled());
    QVERIFY(form->Widgets()->btnTranslateAll->isEnabled());
    QVERIFY(!form->Widgets()->txtTranslation->isReadOnly());

    // Cleared so the next QTRY_COMPARE waits for the second request, not the first one.
    engine.word = nullptr;
    form->Widgets()->btnTranslateAll->click();
    QTRY_COMPARE(engine.word, &word);
    // The languages among the options' keys, in key order; "PrimaryTrans" is none.
    QCOMPARE(engine.targets, (std::list<Norvane::Language *>{Lang("French"), Lang("German")}));
    form->Close();
    Settings::Instance()->RemoveTranslateOption("PrimaryTrans");
    Settings::Instance()->RemoveTranslateOption("German");
    Settings::Instance()->RemoveTranslateOption("French");
}

void tst_GWordSelection::refreshKeepsTheEnginesMeaning()
{
    PageFixture page(QSize(200, 200), {});
    FakeEngine engine(false);
    auto *form = new GWordSelection;
    QVERIFY(form->Open(QVariant()));
    qGlyphWord *word = form->Word();
    Choose(form, QStringLiteral("French"));
    form->Widgets()->txtTranslation->setPlainText(QStringLiteral("eau"));
    form->on_btnTranslate_clicked();
    QTRY_COMPARE(engine.word, word); // the fake engine is done with the request
    QVERIFY(!engine.document);       // an unsaved word is the form's to keep, not the page's
    // The engine's answer lands in the model; the old box must not overwrite it.
    SetMeaning(word, "French", "de l'eau", 90);
    GEventManager::Instance()->Post(
        Action(ActionWordSaved, static_cast<GObject *>(nullptr), QVariant::fromValue(word)));
    QTRY_COMPARE(form->Widgets()->txtTranslation->toPlainText(), QStringLiteral("de l'eau"));
    QCOMPARE(form->Widgets()->sldConfidence->value(), 90);
    QVERIFY(form->IsNewWord());
    QCOMPARE(form->Word(), word);
    // Switching language must not write the stale "eau" back over the engine's meaning.
    Choose(form, QStringLiteral("German"));
    QCOMPARE(MeaningText(word, "French"), QStringLiteral("de l'eau"));
    GEventManager::Instance()->Post(
        Action(ActionTranslationDone, static_cast<GObject *>(nullptr), QVariant(0u)));
    QTRY_VERIFY(form->Widgets()->btnTranslate->isEnabled());
    RaisedRecorder raised;
    ConnectActions(form, &raised);
    form->Close();
    QCOMPARE(raised.kinds, (QList<int>{ActionAddWords, ActionFormClosed}));
    // AddWords handed the new word to the recorder, so the test frees it.
    delete raised.added;
}

void tst_GWordSelection::discardWhileTheEngineHoldsTheWord()
{
    PageFixture page(QSize(200, 200), {});
    FakeEngine engine(true);
    QPointer<GWordSelection> form = new GWordSelection;
    QVERIFY(form->Open(QVariant()));
    qGlyphWord *word = form->Word();
    form->Widgets()->txtTranslation->setPlainText(QStringLiteral("water"));
    form->on_btnTranslate_clicked();
    // Waits up to 5 s until the engine thread holds the request, so the discard below surely
    // happens mid-request.
    QVERIFY(engine.started.tryAcquire(1, 5000));
    QVERIFY(!form->Widgets()->btnDelete->isEnabled());
    // Discarded by the form while the engine still works on it.
    form->on_btnDelete_clicked();
    QTRY_VERIFY(!form);
    // The request still counts the word as pending after the form is gone, and stops once the
    // engine is released.
    QVERIFY(GTranslateRequest::Pending(word));
    engine.proceed.release();
    QTRY_VERIFY(!GTranslateRequest::Pending(word));
    {
        std::lock_guard<std::mutex> locker(engine.lock);
        // The engine could still read the typed meaning after the form was discarded.
        QCOMPARE(engine.read, QStringLiteral("water"));
    }
    // Gives the GUI thread time to free the word before the test returns.
    QTest::qWait(50); // the word goes on the GUI thread
}

QTEST_MAIN(tst_GWordSelection)
#include "tst_gwordselection.moc"
