/*
 * Drives GTranslationSelection, the translation builder, through its combo boxes, buttons and
 * actions, using shared objects from translationfixture.h: a page, a presenter whose colour and
 * font fields the choosers hand back, and a word. Open takes a translation or an empty QVariant;
 * with none the form creates one, which each test then takes over. Results are read from what the
 * form raises through RaiseAction, from posted actions caught by ActionRecorder and from the
 * stored records. Several tests post ActionOpenTranslation or ActionTranslationDone through
 * GEventManager and wait with QTRY_ macros, because posted actions are handled only once the event
 * loop runs.
 */
#include "actionrecorder.h"
#include "geventmanager.h"
#include "glyphtranslate.h"
#include "gtranslationedit.h"
#include "image.h"
#include "gglyphimageviewer.h"
#include "gtranslationselection.h"
#include "translationfixture.h"
#include "webdocument.h"

#include <QSignalSpy>
#include <QtTest>
#include <QtWidgets>

namespace {

// What the form raised, in order, as (kind, translation).
struct Raised
{
    // Records every RaiseAction of the form as its kind and its data read as a translation
    // pointer; data of another type reads as null through qvariant_cast.
    explicit Raised(GTranslationSelection *form)
    {
        QObject::connect(form, &GWidget::RaiseAction, [this](const Action &action) {
            kinds << action.kind;
            data << qvariant_cast<qGlyphTranslation *>(action.data);
        });
    }
    QList<int> kinds;
    QList<qGlyphTranslation *> data;
};

// Selects the entry whose text is name; when it is missing the failure message is the name and the
// current index stays as it was.
void Choose(QComboBox *box, const char *name)
{
    const int index = box->findText(QString::fromUtf8(name));
    QVERIFY2(index >= 0, name);
    box->setCurrentIndex(index);
}

// Deletes the form on leaving the scope, unless it went already.
struct FormGuard
{
    // QPointer turns null once the form deletes itself, so the destructor then deletes nothing.
    QPointer<GTranslationSelection> form;
    ~FormGuard() { delete form.data(); }
};

// Joins language names with commas in list order, writing <null> for a null entry, to compare with
// a row's targets string.
QString Names(const std::list<Norvane::Language *> &languages)
{
    QStringList names;
    for (Norvane::Language *language : languages)
        names << QString::fromUtf8(language ? language->GetName() : "<null>");
    return names.join(QLatin1Char(','));
}

} // namespace

class tst_GTranslationSelection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void opening_data();
    void opening();
    void closing_data();
    void closing();
    void refreshKeepsLinks();
    void browsingWraps_data();
    void browsingWraps();
    void onlineTranslatorGetsCommittedText_data();
    void onlineTranslatorGetsCommittedText();
    void translateWaitsForTheEngine_data();
    void translateWaitsForTheEngine();
    void closingWhileTranslatingWaits_data();
    void closingWhileTranslatingWaits();
    void wordOnTheLinkTab_data();
    void wordOnTheLinkTab();
    void colourChooser();
    void fontFlagsTheBuilderDoesNotShow_data();
    void fontFlagsTheBuilderDoesNotShow();
    void documentGoesWithTheFormOpen_data();
    void documentGoesWithTheFormOpen();

private:
    QTemporaryDir settingsDir;
    std::unique_ptr<PageAccess> page;
    std::unique_ptr<ChoosingPresenter> presenter;
    std::unique_ptr<qGlyphWord> word;
};

void tst_GTranslationSelection::initTestCase()
{
    // Test mode redirects standard paths, and the settings file sits in a temporary directory
    // removed with the test object.
    QStandardPaths::setTestModeEnabled(true);
    Settings::SetFilePath(settingsDir.filePath(QStringLiteral("settings.xml")));
    // The languages are made before the shared word, which needs Lang for English.
    MakeLanguages();
    page = std::make_unique<PageAccess>(QSize(400, 300));
    presenter = std::make_unique<ChoosingPresenter>();
    word = std::make_unique<qGlyphWord>(Lang("English"));
}

void tst_GTranslationSelection::cleanupTestCase()
{
    // Released in reverse order of creation.
    word.reset();
    presenter.reset();
    page.reset();
}

void tst_GTranslationSelection::opening_data()
{
    QTest::addColumn<QStringList>("texts"); // language names; the first becomes current
    QTest::addColumn<QString>("language");
    QTest::addColumn<QByteArray>("shown");

    // An empty list means Open gets a null translation and has to create one.
    QTest::newRow("new translation") << QStringList() << "English" << QByteArray();
    QTest::newRow("given, current text French")
        << QStringList{"French", "English"} << "French" << QByteArray("French text");
    // The manager keeps its languages sorted by name.
    QTest::newRow("given without text: first language")
        << QStringList{QString()} << "Arabic" << QByteArray();
}

void tst_GTranslationSelection::opening()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, language);
    QFETCH(QByteArray, shown);

    std::unique_ptr<qGlyphTranslation> given;
    if (!texts.isEmpty()) {
        given = std::make_unique<qGlyphTranslation>();
        given->SetPosition(10, 20);
        for (const QString &name : texts) {
            // An empty name adds no text, so the last row yields a translation with no texts and
            // no current text.
            if (!name.isEmpty())
                SetText(*given, name.toUtf8().constData(), (name + " text").toUtf8());
        }
        if (!texts.first().isEmpty())
            given->SetCurrentText(Lang(texts.first().toUtf8().constData()));
    }
    auto *form = new GTranslationSelection;
    // Open accepts a null pointer as well as a given translation.
    QVERIFY(form->Open(QVariant::fromValue(given.get())));
    QCOMPARE(Child<QComboBox>(form, "cbLanguage")->currentText(), language);
    QCOMPARE(Child<GTranslationEdit>(form, "txtTranslation")->toPlainText().toUtf8(), shown);
    int position[2] = {0, 0};
    form->Translation()->GetPosition(position);
    if (given) {
        QCOMPARE(form->Translation(), given.get());
        QVERIFY(!form->IsNewTranslation());
        QCOMPARE(QPoint(position[0], position[1]), QPoint(10, 20));
    } else {
        // In the middle of the 400 x 300 page.
        QVERIFY(form->IsNewTranslation());
        QCOMPARE(QPoint(position[0], position[1]), QPoint(200, 150));
        // The created translation goes to given, which frees it when the test returns, after the
        // form is deleted.
        given.reset(form->Translation());
    }
    delete form;
}

void tst_GTranslationSelection::closing_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("typed"); // replaces the English text before closing
    QTest::addColumn<int>("kind");

    // A new translation closed without text is removed and one with text added; an existing one is
    // reopened whether or not its text changed, and removed only when its text is emptied.
    QTest::newRow("new, nothing typed") << false << QString() << int(ActionRemoveTranslation);
    QTest::newRow("new with text") << false << "hello" << int(ActionAddTranslation);
    QTest::newRow("existing with text") << true << "changed" << int(ActionOpenTranslation);
    QTest::newRow("existing, text as it was") << true << "old" << int(ActionOpenTranslation);
    QTest::newRow("existing, only text emptied")
        << true << QString() << int(ActionRemoveTranslation);
}

void tst_GTranslationSelection::closing()
{
    QFETCH(bool, existing);
    QFETCH(QString, typed);
    QFETCH(int, kind);

    std::unique_ptr<qGlyphTranslation> owned;
    if (existing) {
        owned = std::make_unique<qGlyphTranslation>();
        SetText(*owned, "English", "old");
        owned->SetCurrentText(Lang("English"));
    }
    QPointer<GTranslationSelection> form = new GTranslationSelection;
    Raised raised(form);
    form->Open(QVariant::fromValue(owned.get()));
    // For a new translation the test takes over what the form created.
    if (!existing)
        owned.reset(form->Translation());
    Child<GTranslationEdit>(form, "txtTranslation")->setPlainText(typed);
    form->Close();
    form->Close(); // only once

    // Exactly one decision action, then ActionFormClosed, both carrying the same translation.
    QCOMPARE(raised.kinds, (QList<int>{kind, ActionFormClosed}));
    QCOMPARE(raised.data, (QList<qGlyphTranslation *>{owned.get(), owned.get()}));
    if (!existing && kind == ActionRemoveTranslation) {
        // Never the page's, so the form dropped it.
        owned.release();
        QVERIFY(!form->Translation());
    } else {
        QCOMPARE(Stored(owned.get(), "English"),
                 typed.isEmpty() ? QByteArray("<none>") : typed.toUtf8());
    }
    // The form goes away after closing, not at once; QTRY_VERIFY waits for the QPointer to turn
    // null.
    QTRY_VERIFY(!form);
}

void tst_GTranslationSelection::refreshKeepsLinks()
{
    qGlyphTranslation translation;
    SetText(translation, "English", "the reed");
    // The link spans bytes 4 to 8, the second word; replacing reed with weed keeps the length, so
    // the span stays valid.
    TranslationLink link{word.get(), Lang("English"), 4, 8, nullptr};
    QCOMPARE(translation.AddLink(Lang("English"), &link), 0);
    translation.SetCurrentText(Lang("English"));
    auto *form = new GTranslationSelection;
    Raised raised(form);
    form->Open(QVariant::fromValue(&translation));

    // The engine replaced the text; its 52 shows it with its links, nothing typed is stored.
    SetText(translation, "English", "the weed");
    Child<GTranslationEdit>(form, "txtTranslation")->insertPlainText(QStringLiteral("typed "));
    // Posted rather than handled at once, so QTRY_COMPARE runs the event loop until the box shows
    // the record again and the typed words are gone.
    GEventManager::Instance()->Post(Action(ActionOpenTranslation, static_cast<GObject *>(nullptr),
                                           QVariant::fromValue(&translation)));
    QTRY_COMPARE(Child<GTranslationEdit>(form, "txtTranslation")->toPlainText(),
                 QStringLiteral("the weed"));

    // Another translation's 52 does not take the form over.
    qGlyphTranslation other;
    SetText(other, "English", "other");
    form->HandleAction(Action(ActionOpenTranslation, static_cast<GObject *>(nullptr),
                              QVariant::fromValue(&other)));
    QCOMPARE(form->Translation(), &translation);
    QCOMPARE(Child<GTranslationEdit>(form, "txtTranslation")->toPlainText(),
             QStringLiteral("the weed"));

    // Closing stores the reloaded box, so the record keeps the weed and its one link.
    form->Close();
    QCOMPARE(raised.kinds, (QList<int>{ActionOpenTranslation, ActionFormClosed}));
    QCOMPARE(Stored(&translation, "English"), QByteArray("the weed"));
    QCOMPARE(LinkCount(&translation, "English"), 1);
}

void tst_GTranslationSelection::browsingWraps_data()
{
    QTest::addColumn<QStringList>("texts"); // in the translation's list order
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QString>("to");

    // Texts are kept newest first: set in reverse order.
    const QStringList three{"English", "French", "Arabic"};
    // Next and previous follow the list order and wrap at both ends; with one text both buttons
    // land on it again.
    QTest::newRow("next in the middle") << three << "French" << true << "Arabic";
    QTest::newRow("next on the last wraps") << three << "Arabic" << true << "English";
    QTest::newRow("previous on the first wraps") << three << "English" << false << "Arabic";
    QTest::newRow("previous in the middle") << three << "French" << false << "English";
    QTest::newRow("one text, next") << QStringList{"French"} << "French" << true << "French";
    QTest::newRow("one text, previous") << QStringList{"French"} << "French" << false << "French";
}

void tst_GTranslationSelection::browsingWraps()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, from);
    QFETCH(bool, forward);
    QFETCH(QString, to);

    qGlyphTranslation translation;
    // Each SetText puts its text first, so adding from the back leaves the list in column order,
    // which the next check confirms.
    for (int i = texts.size() - 1; i >= 0; --i)
        SetText(translation, texts[i].toUtf8().constData(), texts[i].toUtf8());
    QCOMPARE(QString::fromUtf8(translation.Texts()->language->GetName()), texts.first());
    translation.SetCurrentText(Lang(from.toUtf8().constData()));
    auto *form = new GTranslationSelection;
    form->Open(QVariant::fromValue(&translation));
    QCOMPARE(Child<QComboBox>(form, "cbLanguage")->currentText(), from);

    // Each text holds its own language name, so after the click both the combo and the box must
    // read to.
    QTest::mouseClick(forward ? Child<QPushButton>(form, "btnNext")
                              : Child<QPushButton>(form, "btnPrev"),
                      Qt::LeftButton);
    QCOMPARE(Child<QComboBox>(form, "cbLanguage")->currentText(), to);
    QCOMPARE(Child<GTranslationEdit>(form, "txtTranslation")->toPlainText(), to);
    delete form;
}

void tst_GTranslationSelection::onlineTranslatorGetsCommittedText_data()
{
    QTest::addColumn<bool>("google");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("type"); // empty: nothing posted

    // The clicked engine decides the document type; empty text posts no document.
    QTest::newRow("google") << true << "bonjour"
                            << "google";
    QTest::newRow("bing") << false << "salut"
                          << "bing";
    QTest::newRow("no text") << true << QString() << QString();
}

void tst_GTranslationSelection::onlineTranslatorGetsCommittedText()
{
    QFETCH(bool, google);
    QFETCH(QString, typed);
    QFETCH(QString, type);

    // Catches ActionOpenWebDocument posted by the form.
    ActionRecorder recorder({ActionOpenWebDocument});
    auto *form = new GTranslationSelection;
    form->Open(QVariant());
    std::unique_ptr<qGlyphTranslation> owned(form->Translation());
    Choose(Child<QComboBox>(form, "cbLanguage"), "French");
    Child<GTranslationEdit>(form, "txtTranslation")->setPlainText(typed);
    QTest::mouseClick(google ? Child<QPushButton>(form, "btnTrGoogle")
                             : Child<QPushButton>(form, "btnTrBing"),
                      Qt::LeftButton);
    // Delivers the posted action to the recorder before counting.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    if (type.isEmpty()) {
        QCOMPARE(recorder.Count(), 0);
    } else {
        QCOMPARE(recorder.Count(), 1);
        // The test takes the Document from the action's data and frees it at the end of the block.
        std::unique_ptr<Document> document(qvariant_cast<Document *>(recorder.At(0).data));
        QVERIFY(document);
        QCOMPARE(QString::fromUtf8(document->GetType()), type);
        // The tr value of the document carries the text typed in the box.
        QCOMPARE(QString::fromUtf8(document->Value("tr")), typed);
        // Committed first: the text is in the translation.
        QCOMPARE(Stored(owned.get(), "French"), typed.toUtf8());
    }
    delete form;
}

void tst_GTranslationSelection::translateWaitsForTheEngine_data()
{
    QTest::addColumn<bool>("all");
    QTest::addColumn<QString>("targets");

    QTest::newRow("translate") << false << "French";
    // Option keys in key order; keys that name no language are left out.
    QTest::newRow("translate all") << true << "Arabic,French";
}

void tst_GTranslationSelection::translateWaitsForTheEngine()
{
    QFETCH(bool, all);
    QFETCH(QString, targets);

    Settings *settings = Settings::Instance();
    // UseGoogle is an option key that names no language, so it must not appear among the targets.
    settings->SetTranslateOption("French", "1");
    settings->SetTranslateOption("UseGoogle", "Yes");
    settings->SetTranslateOption("Arabic", "1");

    ActionRecorder recorder({ActionTranslate});
    // Turns each recorded GlyphTranslate into a map of its fields at recording time, with the
    // targets already joined by Names.
    recorder.SetCopier(ActionTranslate, [](const Action &action) {
        auto *request = qvariant_cast<GlyphTranslate *>(action.data);
        return QVariantMap{
            {"translation", QVariant::fromValue(request->translation)},
            {"word", QVariant::fromValue(request->word)},
            {"document", QVariant::fromValue(request->document)},
            {"targets", Names(request->targets)},
        };
    });
    auto *form = new GTranslationSelection;
    form->Open(QVariant());
    std::unique_ptr<qGlyphTranslation> owned(form->Translation());
    Choose(Child<QComboBox>(form, "cbLanguage"), "French");
    Child<GTranslationEdit>(form, "txtTranslation")->setPlainText(QStringLiteral("typed"));
    QTest::mouseClick(all ? Child<QPushButton>(form, "btnTranslateAll")
                          : Child<QPushButton>(form, "btnTranslate"),
                      Qt::LeftButton);

    QVERIFY(recorder.WaitFor(ActionTranslate));
    const QVariantMap fields = recorder.At(0).fields;
    QCOMPARE(qvariant_cast<qGlyphTranslation *>(fields["translation"]), owned.get());
    QCOMPARE(qvariant_cast<qGlyphWord *>(fields["word"]), static_cast<qGlyphWord *>(nullptr));
    // The request names the fixture page's document and no word.
    QCOMPARE(qvariant_cast<Document *>(fields["document"]),
             static_cast<Document *>(page->document.get()));
    QCOMPARE(fields["targets"].toString(), targets);
    // The box is committed before the request goes out.
    QCOMPARE(Stored(owned.get(), "French"), QByteArray("typed"));

    // Nothing to press and nothing to type until the engine answers.
    QVERIFY(!Child<QPushButton>(form, "btnTranslate")->isEnabled());
    QVERIFY(!Child<QPushButton>(form, "btnTranslateAll")->isEnabled());
    QVERIFY(Child<GTranslationEdit>(form, "txtTranslation")->isReadOnly());
    // Only after ActionTranslationDone is posted and delivered do the buttons enable and the box
    // become editable again.
    GEventManager::Instance()->Post(
        Action(ActionTranslationDone, static_cast<GObject *>(nullptr), QVariant(0u)));
    QTRY_VERIFY(Child<QPushButton>(form, "btnTranslate")->isEnabled());
    QVERIFY(Child<QPushButton>(form, "btnTranslateAll")->isEnabled());
    QVERIFY(!Child<GTranslationEdit>(form, "txtTranslation")->isReadOnly());
    delete form;
    // The options are removed so no later test sees them.
    for (const char *key : {"French", "UseGoogle", "Arabic"})
        settings->RemoveTranslateOption(key);
}

void tst_GTranslationSelection::closingWhileTranslatingWaits_data()
{
    QTest::addColumn<QByteArray>("engineText"); // what the engine adds in French, if anything
    QTest::addColumn<bool>("pageCloses");       // the page goes before the engine answers
    QTest::addColumn<int>("kind");              // 0: nothing raised

    QTest::newRow("engine adds a text")
        << QByteArray("bonjour") << false << int(ActionAddTranslation);
    // A failed engine still adds the translation, holding the text typed before the request.
    QTest::newRow("engine failed") << QByteArray() << false << int(ActionAddTranslation);
    // Closing the page before the answer ends with nothing raised.
    QTest::newRow("page closed meanwhile") << QByteArray() << true << 0;
}

void tst_GTranslationSelection::closingWhileTranslatingWaits()
{
    QFETCH(QByteArray, engineText);
    QFETCH(bool, pageCloses);
    QFETCH(int, kind);

    // This page exists so the last row can close it by resetting it while the engine still holds
    // the translation.
    auto ownPage = std::make_unique<PageAccess>(QSize(200, 100));
    ActionRecorder recorder({ActionTranslate});
    QPointer<GTranslationSelection> form = new GTranslationSelection;
    Raised raised(form);
    form->Open(QVariant());
    std::unique_ptr<qGlyphTranslation> owned(form->Translation());
    Choose(Child<QComboBox>(form, "cbLanguage"), "French");
    Child<GTranslationEdit>(form, "txtTranslation")->setPlainText(QStringLiteral("typed"));
    QTest::mouseClick(Child<QPushButton>(form, "btnTranslate"), Qt::LeftButton);
    QVERIFY(recorder.WaitFor(ActionTranslate));

    // The page closes the form while the engine still holds the translation.
    form->Close();
    // Close during a request raises nothing and keeps the form alive; the close completes once the
    // engine answers.
    QVERIFY(raised.kinds.isEmpty());
    QVERIFY(form);

    if (pageCloses)
        ownPage.reset();
    // An engine answer is modelled as the record changed plus ActionOpenTranslation posted for it,
    // as in refreshKeepsLinks.
    if (!engineText.isEmpty()) {
        SetText(*owned, "French", engineText);
        GEventManager::Instance()->Post(Action(ActionOpenTranslation,
                                               static_cast<GObject *>(nullptr),
                                               QVariant::fromValue(owned.get())));
    }
    // ActionTranslationDone ends the request and lets the held-back close run.
    GEventManager::Instance()->Post(
        Action(ActionTranslationDone, static_cast<GObject *>(nullptr), QVariant(0u)));
    QTRY_VERIFY(!form);
    if (kind) {
        QCOMPARE(raised.kinds, (QList<int>{kind, ActionFormClosed}));
        QCOMPARE(raised.data.first(), owned.get());
    } else {
        // The new translation was never the page's: the form dropped it.
        QVERIFY(raised.kinds.isEmpty());
        owned.release();
        return;
    }
    // The engine's text survives the closing commit; the old box is never stored over it.
    QCOMPARE(Stored(owned.get(), "French"),
             engineText.isEmpty() ? QByteArray("typed") : engineText);
}

void tst_GTranslationSelection::wordOnTheLinkTab_data()
{
    QTest::addColumn<QString>("meaningLanguage");
    QTest::addColumn<int>("confidence");
    QTest::addColumn<QString>("group"); // the group list follows the word's language

    // The slider shows the confidence unscaled, so 100 stays 100; the group combo follows the
    // meaning's language.
    QTest::newRow("full confidence stays full") << "English" << 100 << "European";
    QTest::newRow("partial confidence") << "English" << 37 << "European";
    QTest::newRow("language of another group") << "Arabic" << 60 << "Semitic";
}

void tst_GTranslationSelection::wordOnTheLinkTab()
{
    QFETCH(QString, meaningLanguage);
    QFETCH(int, confidence);
    QFETCH(QString, group);

    qGlyphWord shownWord(Lang("English"));
    const QByteArray text = "meaning in " + meaningLanguage.toUtf8();
    // A meaning in meaningLanguage with the row's confidence; AddMeaning has to return 0.
    WordMeaning meaning{};
    meaning.language = Lang(meaningLanguage.toUtf8().constData());
    meaning.text = const_cast<char *>(text.constData());
    meaning.length = int(text.size());
    meaning.confidence = confidence;
    QCOMPARE(shownWord.AddMeaning(&meaning), 0);

    auto *form = new GTranslationSelection;
    QSignalSpy raised(form, &GWidget::RaiseAction);
    form->Open(QVariant());
    std::unique_ptr<qGlyphTranslation> owned(form->Translation());
    Choose(Child<QComboBox>(form, "cbLanguage"), meaningLanguage.toUtf8().constData());
    Child<GTranslationEdit>(form, "txtTranslation")->setPlainText(QStringLiteral(" end"));
    // With no word, ShowWord returns false.
    QVERIFY(!form->ShowWord(QVariant()));
    // Selecting a word moves the form to tab 1 and fills the word frame: one meaning gives one
    // language entry, and the slider, text and group come from that meaning.
    form->HandleAction(Action(ActionWordSelected, static_cast<GObject *>(nullptr),
                              QVariant::fromValue(&shownWord)));
    QCOMPARE(form->Word(), &shownWord);
    QCOMPARE(Child<QTabWidget>(form, "tbTrSettings")->currentIndex(), 1);
    QVERIFY(Child<QFrame>(form, "frWord")->isEnabled());
    QCOMPARE(Child<QComboBox>(form, "cbWordLanguage")->count(), 1);
    QCOMPARE(Child<QSlider>(form, "sldWordConfidence")->value(), confidence);
    QCOMPARE(Child<QPlainTextEdit>(form, "txtWordTranslation")->toPlainText().toUtf8(), text);
    QCOMPARE(Child<QComboBox>(form, "cbLangType")->currentText(), group);
    QCOMPARE(Child<QComboBox>(form, "cbLanguage")->currentText(), meaningLanguage);

    // The box has no selection, so the link click adds no link and the single link counted below
    // comes from the paste.
    QTest::mouseClick(Child<QPushButton>(form, "btnLinkWord"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(form, "btnPasteWord"), Qt::LeftButton);
    QCOMPARE(raised.count(), 2);
    const Action link = raised.at(0).at(0).value<Action>();
    QCOMPARE(link.kind, int(ActionLinkWord));
    QCOMPARE(qvariant_cast<qGlyphWord *>(link.data), &shownWord);
    QCOMPARE(raised.at(1).at(0).value<Action>().kind, int(ActionPasteWord));
    // Pasting reached the box: the meaning is in the text, linked to the word.
    QCOMPARE(Stored(owned.get(), meaningLanguage.toUtf8().constData()), text + " end");
    QCOMPARE(LinkCount(owned.get(), meaningLanguage.toUtf8().constData()), 1);
    delete form;
}

void tst_GTranslationSelection::colourChooser()
{
    auto *form = new GTranslationSelection;
    form->Open(QVariant());
    std::unique_ptr<qGlyphTranslation> owned(form->Translation());
    Child<GTranslationEdit>(form, "txtTranslation")->setPlainText(QStringLiteral("red"));
    // The chooser returns the presenter's colour; 200, 10, 20 is c8, 0a, 14 in hex, as the
    // button's style sheet shows.
    presenter->colour = QColor(200, 10, 20);
    QTest::mouseClick(Child<QPushButton>(form, "btnColor"), Qt::LeftButton);
    QCOMPARE(Child<QPushButton>(form, "btnColor")->styleSheet(),
             QStringLiteral("background-color:#c80a14;"));
    QCOMPARE(TextColor(owned->GetText(Lang("English"))), QColor(200, 10, 20));

    // A cancelled chooser changes nothing.
    presenter->colour = QColor();
    // An invalid colour counts as cancelled, so the style sheet keeps the previous colour.
    QTest::mouseClick(Child<QPushButton>(form, "btnColor"), Qt::LeftButton);
    QCOMPARE(Child<QPushButton>(form, "btnColor")->styleSheet(),
             QStringLiteral("background-color:#c80a14;"));
    delete form;
}

// The OCR may mark a text monospace (8), serif (16) or small caps (32); the builder shows and
// sets only bold, italic and underline. Opened and closed, it leaves the text's look as it was;
// a look chosen in it changes its own flags only.
void tst_GTranslationSelection::fontFlagsTheBuilderDoesNotShow_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("chosen"); // a look chosen in the builder: b, i, u; none: empty
    QTest::addColumn<int>("expected");

    // Bold is 1, italic 2 and underline 4; monospace 8, serif 16 and small caps 32 come only from
    // the recognised text.
    QTest::newRow("monospace") << 8 << QString() << 8;
    QTest::newRow("serif") << 16 << QString() << 16;
    QTest::newRow("small caps") << 32 << QString() << 32;
    QTest::newRow("bold monospace serif small caps") << (1 | 8 | 16 | 32) << QString()
                                                    << (1 | 8 | 16 | 32);
    QTest::newRow("monospace, italic chosen") << 8 << "i" << (2 | 8);
    // Choosing only underline clears bold and sets 4 while 16 and 32 stay, so 1|16|32 becomes
    // 4|16|32.
    QTest::newRow("bold serif small caps, underline chosen")
        << (1 | 16 | 32) << "u" << (4 | 16 | 32);
}

void tst_GTranslationSelection::fontFlagsTheBuilderDoesNotShow()
{
    QFETCH(int, stored);
    QFETCH(QString, chosen);
    QFETCH(int, expected);

    // As a recognised text arrives: with a look of its own.
    qGlyphTranslation translation;
    const QByteArray words("recognised words");
    TranslationText record{};
    record.language = Lang("English");
    record.text = const_cast<char *>(words.constData());
    record.length = int(words.size());
    strcpy(record.family, "DejaVu Sans");
    record.pixelSize = 14;
    record.colour = 0x102030ff;
    record.fontFlags = stored;
    translation.SetText(&record);
    translation.SetCurrentText(Lang("English"));

    // The guard deletes the form at the end unless it has already deleted itself after Close.
    FormGuard guard{new GTranslationSelection};
    GTranslationSelection *form = guard.form;
    form->Open(QVariant::fromValue(&translation));
    // A chosen look starts from the edit's current font with bold, italic and underline set from
    // the row's letters; the presenter hands it back when btnFont is clicked.
    if (!chosen.isEmpty()) {
        QFont font = Child<GTranslationEdit>(form, "txtTranslation")->CurrentFont();
        font.setBold(chosen.contains(QLatin1Char('b')));
        font.setItalic(chosen.contains(QLatin1Char('i')));
        font.setUnderline(chosen.contains(QLatin1Char('u')));
        presenter->font = font;
        presenter->fontChosen = true;
    }
    // With no choice the presenter reports nothing chosen, so the click leaves the flags alone.
    QTest::mouseClick(Child<QPushButton>(form, "btnFont"), Qt::LeftButton);
    // Reset so later rows do not receive this font.
    presenter->fontChosen = false;
    form->Close();

    const TranslationText *text = translation.GetText(Lang("English"));
    QVERIFY(text);
    QCOMPARE(text->fontFlags, expected);
    QCOMPARE(Stored(&translation, "English"), words);
    // With nothing chosen, family, pixel size and colour also stay as recognised.
    if (chosen.isEmpty()) {
        QCOMPARE(QByteArray(text->family), QByteArray("DejaVu Sans"));
        QCOMPARE(text->pixelSize, 14);
        QCOMPARE(text->colour, 0x102030ffu);
    }
}

// The page's document goes while the builder is open on one of its translations, before the
// page or after it: the builder commits what was typed while the translation still exists,
// and never reaches it afterwards.
void tst_GTranslationSelection::documentGoesWithTheFormOpen_data()
{
    QTest::addColumn<bool>("documentFirst");
    QTest::newRow("document before the page") << true;
    QTest::newRow("page before the document") << false;
}

void tst_GTranslationSelection::documentGoesWithTheFormOpen()
{
    QFETCH(bool, documentFirst);
    GTranslationSelection::Register();
    // A white 300 by 200 PNG in the temporary directory gives the document's FILE_PATH an existing
    // picture.
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const QString path = settingsDir.filePath(QStringLiteral("going.png"));
    QVERIFY(picture.save(path));
    std::unique_ptr<Image> document(Image::Create(nullptr));
    document->Set("FILE_PATH", path.toUtf8().constData());
    auto viewer = std::make_unique<GGlyphImageViewer>(nullptr, document.get());
    // The test keeps the document, so it can drop it before or after the viewer.
    viewer->ownsDocument = false;
    viewer->SetActive(true);
    auto *translation = new qGlyphTranslation;
    SetText(*translation, "English", "old");
    translation->SetCurrentText(Lang("English"));
    // The translation is added to the document and shown as an item before the form opens on it.
    document->AddTranslation(translation);
    viewer->AddTranslationItem(translation);
    viewer->OpenTranslationForm(translation);
    QPointer<GForm> form = viewer->AttachedForm();
    QVERIFY(form);
    // What the translation held when the builder handed it back.
    QByteArrayList committed;
    // Records the English text each time the form raises ActionOpenTranslation, when it hands the
    // translation back.
    connect(form, &GWidget::RaiseAction, this, [&](const Action &action) {
        if (action.kind == ActionOpenTranslation)
            committed << Stored(qvariant_cast<qGlyphTranslation *>(action.data), "English");
    });
    Child<GTranslationEdit>(form, "txtTranslation")->setPlainText(QStringLiteral("typed"));

    // Either order must produce exactly one commit of typed; once the document goes, the viewer
    // has no form attached.
    if (documentFirst) {
        document.reset();
        QCOMPARE(committed, QByteArrayList{"typed"});
        QVERIFY(!viewer->AttachedForm());
        viewer.reset();
    } else {
        viewer.reset();
        QCOMPARE(committed, QByteArrayList{"typed"});
        document.reset();
    }
    // Waits for the form to go, then checks that no second commit came later.
    QTRY_VERIFY(!form);
    QCOMPARE(committed.size(), 1);
}

QTEST_MAIN(tst_GTranslationSelection)
#include "tst_gtranslationselection.moc"
