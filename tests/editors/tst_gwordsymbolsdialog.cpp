// The hieroglyph word search: what a search posts, how answers become cards, which answers
// are shown, and that a dragged card's word outlives an answer that comes during the drag.

#include "formfixture.h"
#include "gtextinput.h"
#include "gwordid.h"
#include "gwordlistmodel.h"
#include "gwordsymbols.h"
#include "gwordsymbolsdialog.h"
#include "qglyphword.h"
#include "ui_gwordsymbols.h"
#include "ui_gwordsymbolsdialog.h"
#include "wordlookup.h"
#include "wordlookupresult.h"

#include <QListWidget>
#include <QPointer>
#include <QStandardPaths>
#include <QTest>

#include <memory>
#include <vector>

namespace {

void Deliver()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents();
}

// A dictionary word with its meaning (none for an empty text) and symbols.
qGlyphWord *Word(const QByteArray &meaning, const QList<const char *> &codes)
{
    // Every word's symbols are in HieroGlyph and its meaning is in English, which are the two
    // languages searchPostsLookup expects a search to post.
    auto *word = new qGlyphWord(Lang("HieroGlyph"));
    // An empty meaning adds no meaning at all, so the card's translation is empty; answers_data
    // writes this case as "-" and expects a card text of "".
    if (!meaning.isEmpty()) {
        // The length is the byte count of the meaning, so "dragged" gives 7, which
        // answerDuringDragWaits reads back after a new answer has arrived.
        WordMeaning m{Lang("English"), const_cast<char *>(meaning.constData()), int(meaning.size()),
                      0, 0};
        word->AddMeaning(&m);
    }
    for (const char *code : codes) {
        // Each code text becomes a symbol id and gets a glyph of its own, so a word built from
        // {"A1", "A2", "B1"} has three symbols and its card shows three cells.
        const auto id = Norvane::Symbol::SymbolId::FromText(code);
        static std::vector<std::unique_ptr<qGlyph>> glyphs; // words never own their glyphs
        // The static vector keeps every glyph alive until the program exits, across all tests.
        glyphs.emplace_back(new qGlyph);
        word->AddGlyph(glyphs.back().get(), &id);
    }
    return word;
}

// Answers as the engine does: a new record and array, the record freed after delivery.
void Answer(unsigned serial, int code, const QList<qGlyphWord *> &words, bool array = true)
{
    auto *result = new WordLookupResult;
    result->result = code;
    result->serial = serial;
    // When array is false, no word array is built, which onlyNewestAnswerShown uses as its answer
    // with no word list.
    if (array) {
        // One more slot than there are words holds the null end marker: three words give four
        // slots, and the last one is nullptr.
        result->words = new qGlyphWord *[size_t(words.size()) + 1];
        for (int i = 0; i < words.size(); ++i)
            result->words[i] = words[i];
        result->words[words.size()] = nullptr;
    }
    GEventManager::Instance()->Post(Action(ActionWordLookupResult, static_cast<GObject *>(nullptr),
                                           QVariant::fromValue(result)),
                                    &DeleteWordLookupResult);
    // Delivering at once means the panel has handled each answer by the time Answer returns, so
    // callers can check the widgets straight away.
    Deliver();
}

QStringList CardTexts(QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) {
        auto *card = qobject_cast<GWordSymbols *>(list->itemWidget(list->item(i)));
        // A row whose widget is not a GWordSymbols card shows as "?", so a missing card fails the
        // comparison instead of crashing.
        texts << (card ? card->Widgets()->txtWordTranslation->toPlainText() : QStringLiteral("?"));
    }
    return texts;
}

} // namespace

class tst_GWordSymbolsDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Test mode makes QStandardPaths use separate test locations, so the user's real settings
        // are never touched.
        QStandardPaths::setTestModeEnabled(true);
        SetUpLanguages();
    }

    void searchPostsLookup();
    void answers_data();
    void answers();
    void onlyNewestAnswerShown();
    void answerDuringDragWaits();
    void dragCarriesId();
};

void tst_GWordSymbolsDialog::searchPostsLookup()
{
    GWordSymbolsDialog panel;
    auto *ui = panel.Widgets();
    // The info label is hidden until a search starts.
    QVERIFY(ui->lbInfo->isHidden());
    QList<QVariantList> sent;
    ActionRecorder bus({ActionWordLookup});
    // The forward records each posted lookup's meaning language, word language, text and serial,
    // in that order.
    bus.SetForward([&sent](const Action &a) {
        auto *r = qvariant_cast<WordLookup *>(a.data);
        sent << QVariantList{QVariant::fromValue(r->meaningLanguage),
                             QVariant::fromValue(r->wordLanguage), r->text, r->serial};
    });
    // Serial 0 matches no search, so this answer must not produce a card.
    Answer(0, 0, {Word("old", {"A1"})}); // no search yet: not ours
    QCOMPARE(ui->lstWords->count(), 0);
    ui->inputSearch->setText(QStringLiteral("sun god"));
    panel.WordSearch(ui->inputSearch, QStringLiteral("sun god"));
    // text() returns a QString that the caller deletes; the search box has been cleared by this
    // point.
    QString *left = ui->inputSearch->text();
    QVERIFY(left->isEmpty());
    delete left;
    QVERIFY(!ui->lbInfo->isHidden());
    QCOMPARE(ui->lbInfo->text(), QStringLiteral("Searching dictionary..."));
    // The lookup is posted, not sent directly, so it reaches the recorder only after the posted
    // events are delivered.
    Deliver();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(qvariant_cast<Norvane::Language *>(sent[0][0]), Lang("English"));
    QCOMPARE(qvariant_cast<Norvane::Language *>(sent[0][1]), Lang("HieroGlyph"));
    QCOMPARE(sent[0][2].toString(), QStringLiteral("sun god"));
}

void tst_GWordSymbolsDialog::answers_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("meanings"); // "-" for a word without meaning
    QTest::addColumn<QStringList>("cards");
    QTest::addColumn<QString>("info"); // empty: hidden
    QTest::addColumn<int>("messages");

    QTest::newRow("three words in order") << 0 << QStringList{"sun", "moon", "star"}
                                          << QStringList{"sun", "moon", "star"} << QString() << 0;
    QTest::newRow("word without meaning")
        << 0 << QStringList{"-"} << QStringList{""} << QString() << 0;
    QTest::newRow("no word") << 0 << QStringList{} << QStringList{} << "Sorry, no result!" << 0;
    // The nonzero result code has to discard both words, produce no card and no info text, and
    // show exactly one message through the presenter.
    QTest::newRow("error frees the words")
        << 0x9000000 << QStringList{"sun", "moon"} << QStringList{} << QString() << 1;
}

void tst_GWordSymbolsDialog::answers()
{
    QFETCH(int, code);
    QFETCH(QStringList, meanings);
    QFETCH(QStringList, cards);
    QFETCH(QString, info);
    QFETCH(int, messages);

    // The presenter collects the messages the panel shows in its shown list; the last check counts
    // them.
    AnsweringPresenter presenter;
    GWordSymbolsDialog panel;
    auto *ui = panel.Widgets();
    panel.WordSearch(ui->inputSearch, QStringLiteral("first"));
    // A fresh panel's first search is answered by serial 1 and its second by serial 2.
    Answer(1, 0, {Word("before", {"A1"})});
    QCOMPARE(ui->lstWords->count(), 1);
    // The old cards stay while the next search runs.
    panel.WordSearch(ui->inputSearch, QStringLiteral("x"));
    QCOMPARE(ui->lstWords->count(), 1);
    QList<qGlyphWord *> words;
    for (const QString &m : meanings)
        words << Word(m == QLatin1String("-") ? QByteArray() : m.toUtf8(), {"A1", "A2", "B1"});
    Answer(2, code, words);

    QCOMPARE(CardTexts(ui->lstWords), cards);
    for (int i = 0; i < ui->lstWords->count(); ++i) {
        QListWidgetItem *row = ui->lstWords->item(i);
        QCOMPARE(row->sizeHint(), QSize(185, 78));
        auto *card = qobject_cast<GWordSymbols *>(ui->lstWords->itemWidget(row));
        // Each card holds the exact word pointer from the answer, in answer order.
        QCOMPARE(card->Word(), words[i]);
        QAbstractItemModel *model = card->Widgets()->lstWordSymbols->model();
        QCOMPARE(model->rowCount() * model->columnCount(), 3);
        QCOMPARE(card->Widgets()->lstWordSymbols->flow(), QListView::LeftToRight);
    }
    QCOMPARE(ui->lbInfo->isHidden(), info.isEmpty());
    if (!info.isEmpty())
        QCOMPARE(ui->lbInfo->text(), info);
    QCOMPARE(presenter.shown.size(), messages);
}

void tst_GWordSymbolsDialog::onlyNewestAnswerShown()
{
    GWordSymbolsDialog panel;
    auto *ui = panel.Widgets();
    // The two searches are serials 1 and 2, and only serial 2 is current.
    panel.WordSearch(ui->inputSearch, QStringLiteral("one"));
    panel.WordSearch(ui->inputSearch, QStringLiteral("two"));
    Answer(2, 0, {Word("second", {"A1"})});
    Answer(1, 0, {Word("first", {"A1"}), Word("late", {"A2"})}); // slower, older: dropped
    QCOMPARE(CardTexts(ui->lstWords), QStringList{"second"});
    // A second answer with the current serial still replaces the cards.
    Answer(2, 0, {}, false); // a null array counts as no word
    QCOMPARE(ui->lstWords->count(), 0);
}

void tst_GWordSymbolsDialog::answerDuringDragWaits()
{
    GWordSymbolsDialog panel;
    auto *ui = panel.Widgets();
    panel.WordSearch(ui->inputSearch, QStringLiteral("one"));
    qGlyphWord *dragged = Word("dragged", {"A1"});
    Answer(1, 0, {dragged});
    QPointer<GWordSymbols> card
        = qobject_cast<GWordSymbols *>(ui->lstWords->itemWidget(ui->lstWords->item(0)));
    // The id is registered before the drag, so its lifetime can be checked once the word has been
    // replaced.
    const QByteArray id = GWordId::Register(dragged);
    card->BeginDrag();
    panel.WordSearch(ui->inputSearch, QStringLiteral("two"));
    Answer(2, 0, {Word("new", {"A2"})});
    // Still there, word and all, while the drag runs.
    QVERIFY(card);
    QCOMPARE(CardTexts(ui->lstWords), QStringList{"dragged"});
    QCOMPARE(GWordId::Resolve(id), dragged);
    QCOMPARE(dragged->GetMeaning(nullptr)->length, 7);
    // The answer held back during the drag is applied only after the drag ends and posted events
    // are delivered.
    card->EndDrag();
    Deliver();
    QCOMPARE(CardTexts(ui->lstWords), QStringList{"new"});
    // The card may be destroyed only after further event processing, so this check retries instead
    // of checking once.
    QTRY_VERIFY(!card);
    // The replaced word's id leads nowhere any more.
    QVERIFY(GWordId::Resolve(id) == nullptr);
}

void tst_GWordSymbolsDialog::dragCarriesId()
{
    GWordSymbols card;
    const char *mime = nullptr;
    QByteArray data;
    // A null word is refused with a nonzero code, while a real word gives 0.
    QCOMPARE(card.SetWord(nullptr, true), 0x10000);
    qGlyphWord *word = Word("water", {"N35"});
    QCOMPARE(card.SetWord(word, true), 0);
    // The drag data is an id from the GWordId registry under its own MIME type, and it resolves
    // back to the same word.
    QCOMPARE(card.GetDragData(&mime, &data), 0);
    QCOMPARE(QByteArray(mime), QByteArray("application/glyph-word"));
    QCOMPARE(GWordId::Resolve(data), word);
    // What travels is no pointer: the word's address resolves to nothing.
    const QByteArray address(reinterpret_cast<const char *>(&word), sizeof(word));
    QVERIFY(GWordId::Resolve(address) == nullptr);
    QVERIFY(GWordId::Resolve(QByteArray("forged")) == nullptr);
}

QTEST_MAIN(tst_GWordSymbolsDialog)
#include "tst_gwordsymbolsdialog.moc"
