/*
 * Tests of the object lists of GlyphDocument through an Image: adding glyph chains, ownership and
 * deletion of glyphs, words, translations and image areas, index lookups, the VIEW size, scaling
 * and queries by area. The Glyph, Word, Translation and Area subclasses increment g_deleted in
 * their destructors, and init() zeroes it before each test, so the counts show exactly what the
 * document deleted. Area queries go through FakeView, a GTab that returns fixed FakeItem lists for
 * each item kind. readItem is installed once in initTestCase and turns each item back into its
 * object.
 */
#include "gtab.h"
#include "image.h"
#include "qglyph.h"
#include "qglyphtranslation.h"
#include "qglyphword.h"
#include "qimagearea.h"
#include "qlanguage.h"

#include <QtTest>

#include <memory>

namespace {

// Counts destructions of the test subclasses, and is zeroed before every test function.
int g_deleted = 0;

struct Glyph : qGlyph
{
    explicit Glyph(const char *points = " 10 10 20 10 20 20")
        : qGlyph(QString::fromLatin1(points))
    {
    }
    ~Glyph() override { ++g_deleted; }
};

struct Word : qGlyphWord
{
    explicit Word(Norvane::Language *language = nullptr)
        : qGlyphWord(language)
    {
    }
    ~Word() override { ++g_deleted; }
};

struct Translation : qGlyphTranslation
{
    ~Translation() override { ++g_deleted; }
};

struct Area : qImageArea
{
    Area()
        : qImageArea(QStringLiteral(" 4 4 8 8"), QPixmap())
    {
    }
    ~Area() override { ++g_deleted; }
};

// A scene item of the fake view: which model object it shows.
struct FakeItem
{
    // Pointers to FakeItem are passed around as GGraphicsItem pointers, and only readItem reads
    // them, by casting them back.
    void *object;
};

// Ignores its second argument. An item holding a null object gives back null, which the document
// must skip, as the null item in areaQueriesGoThroughTheTab shows.
void *readItem(GGraphicsItem *item, int)
{
    return reinterpret_cast<FakeItem *>(item)->object;
}

// A view that answers the area queries from a fixed list of items per kind, whatever the
// area, and records what it was asked.
class FakeView : public GTab
{
public:
    using GTab::GTab;
    void SetLayerVisible(int, bool) override {}
    void SetLanguage(Norvane::Language *) override {}
    QString GetTitle() override { return QString(); }
    QColor GetTitleColor() override { return QColor(); }
    void HandleAction(const Action &) override {}
    // Clears out, records the kind and area asked for, then returns every item of that kind
    // whatever the area.
    void GetItemsInArea(const QRectF &area, int itemKind, std::list<GGraphicsItem *> &out) override
    {
        out.clear();
        askedKinds << itemKind;
        askedArea = area;
        for (FakeItem &item : items[itemKind])
            out.push_back(reinterpret_cast<GGraphicsItem *>(&item));
    }
    QMap<int, QList<FakeItem>> items;
    QList<int> askedKinds;
    QRectF askedArea;
};

// Stops after 100 glyphs, so a chain whose links form a cycle cannot hang the test.
QList<qGlyph *> chainOf(qGlyph *first)
{
    QList<qGlyph *> chain;
    for (qGlyph *g = first; g && chain.size() < 100; g = static_cast<qGlyph *>(g->GetNext()))
        chain << g;
    return chain;
}

} // namespace

class tst_GlyphDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Installed once for the whole run, so every area query below turns FakeItems back into
    // objects through readItem.
    void initTestCase() { GlyphDocument::SetItemObjectReader(readItem); }
    void init() { g_deleted = 0; }

    void addGlyphsChains_data();
    void addGlyphsChains();
    void addGlyphsStopsAtCycles();
    void listsOwnTheirObjects();
    void removingAGlyphKeepsTheChainWhole();
    void removingAGlyphTakesItOutOfWords();
    void indexOfAbsent();
    void viewSize_data();
    void viewSize();
    void scale();
    void areaQueriesGoThroughTheTab();
    void hasLanguageInArea();
};

// The present glyphs are added one by one, then the chain of added glyphs goes in one AddGlyphs
// call. A chain of 0 passes null, which must leave the list unchanged.
void tst_GlyphDocument::addGlyphsChains_data()
{
    QTest::addColumn<int>("present"); // glyphs the document holds before
    QTest::addColumn<int>("added");   // length of the added chain
    QTest::newRow("empty document") << 0 << 3;
    QTest::newRow("after a last glyph") << 1 << 3;
    QTest::newRow("null chain") << 2 << 0;
}

void tst_GlyphDocument::addGlyphsChains()
{
    QFETCH(int, present);
    QFETCH(int, added);

    // stale is never added to the document. It is only the target of a link that AddGlyphs must
    // overwrite when it appends the new chain.
    Glyph stale;
    std::unique_ptr<Image> document(Image::Create(nullptr));
    QList<qGlyph *> expected;
    for (int i = 0; i < present; ++i) {
        auto *glyph = new Glyph;
        document->AddGlyphs(glyph);
        expected << glyph;
    }
    QList<qGlyph *> chain;
    for (int i = 0; i < added; ++i) {
        chain << new Glyph;
        if (i > 0)
            chain[i - 1]->SetNext(chain[i]);
    }
    if (present > 0 && added > 0)
        expected.last()->SetNext(&stale); // a stale link, replaced by the new chain
    // value(0, nullptr) gives the chain's head, or null when the chain is empty.
    document->AddGlyphs(chain.value(0, nullptr));
    expected << chain;

    QCOMPARE(document->Glyphs(), expected);
    QCOMPARE(chainOf(expected.first()), expected);
    // The last held glyph always ends with no next, including the null-chain row.
    QVERIFY(!expected.last()->GetNext());
}

// AddGlyphs follows the chain but stops at any glyph the document already holds, so g3's link back
// to g1 is cut, and g4's chain ends before g1.
void tst_GlyphDocument::addGlyphsStopsAtCycles()
{
    std::unique_ptr<Image> document(Image::Create(nullptr));
    auto *g0 = new Glyph;
    document->AddGlyphs(g0);
    auto *g1 = new Glyph;
    auto *g2 = new Glyph;
    auto *g3 = new Glyph;
    g1->SetNext(g2);
    g2->SetNext(g3);
    g3->SetNext(g1); // back to a glyph just appended
    document->AddGlyphs(g1);
    QCOMPARE(document->Glyphs(), (QList<qGlyph *>{g0, g1, g2, g3}));
    QVERIFY(!g3->GetNext());

    // A chain that leads into a glyph the document already owns stops before it.
    auto *g4 = new Glyph;
    g4->SetNext(g1);
    document->AddGlyphs(g4);
    QCOMPARE(document->Glyphs(), (QList<qGlyph *>{g0, g1, g2, g3, g4}));
    QCOMPARE(chainOf(g0), document->Glyphs());
    // Destroying the document deletes each of the five glyphs once, so an entry doubled through
    // the cycle would push the count past 5.
    document.reset();
    QCOMPARE(g_deleted, 5); // each exactly once
}

void tst_GlyphDocument::listsOwnTheirObjects()
{
    std::unique_ptr<Image> document(Image::Create(nullptr));
    auto *w1 = new Word;
    auto *w2 = new Word;
    // AddWords takes a null-terminated array, and a null array is accepted and adds nothing, as
    // are null translations and areas.
    qGlyphWord *words[] = {w1, w2, nullptr};
    document->AddWords(words);
    document->AddWords(nullptr);
    auto *t1 = new Translation;
    document->AddTranslation(t1);
    document->AddTranslation(nullptr);
    document->AddImageArea(new Area);
    document->AddImageArea(nullptr);
    auto *g1 = new Glyph;
    document->AddGlyphs(g1);
    QCOMPARE(document->Words(), (QList<qGlyphWord *>{w1, w2}));
    QCOMPARE(document->Translations().size(), 1);
    QCOMPARE(document->ImageAreas().size(), 1);

    // Adding what the document holds adds nothing.
    document->AddWords(words);
    document->AddTranslation(t1);
    QCOMPARE(document->Words(), (QList<qGlyphWord *>{w1, w2}));
    QCOMPARE(document->Translations().size(), 1);

    // Removing deletes what the document holds, and leaves anything else alone.
    document->RemoveWord(w1);
    QCOMPARE(g_deleted, 1);
    std::unique_ptr<Word> foreign(new Word);
    std::unique_ptr<Glyph> foreignGlyph(new Glyph);
    std::unique_ptr<Translation> foreignTranslation(new Translation);
    std::unique_ptr<Area> foreignArea(new Area);
    // Objects the document does not hold are not deleted and stay owned by their unique_ptrs.
    document->RemoveWord(foreign.get());
    document->RemoveGlyph(foreignGlyph.get());
    document->RemoveTranslation(foreignTranslation.get());
    document->RemoveImageArea(foreignArea.get());
    QCOMPARE(g_deleted, 1);
    QCOMPARE(document->Words(), QList<qGlyphWord *>{w2});
    // A null word is ignored, while removing g1 and t1 deletes them, which takes the count from 1
    // to 3.
    document->RemoveWord(nullptr);
    document->RemoveGlyph(g1);
    document->RemoveTranslation(t1);
    QCOMPARE(g_deleted, 3);

    document.reset();
    QCOMPARE(g_deleted, 5); // w2 and the area
}

// RemoveGlyph links the previous glyph to the removed one's next, and a later AddGlyphs appends
// after the new last glyph.
void tst_GlyphDocument::removingAGlyphKeepsTheChainWhole()
{
    std::unique_ptr<Image> document(Image::Create(nullptr));
    auto *a = new Glyph;
    auto *b = new Glyph;
    auto *c = new Glyph;
    for (qGlyph *g : {a, b, c})
        document->AddGlyphs(g);
    QCOMPARE(a->GetNext(), static_cast<Norvane::Glyph *>(b));
    document->RemoveGlyph(b);
    QCOMPARE(a->GetNext(), static_cast<Norvane::Glyph *>(c));
    document->RemoveGlyph(c);
    QVERIFY(!a->GetNext());
    auto *d = new Glyph;
    document->AddGlyphs(d);
    QCOMPARE(document->Glyphs(), (QList<qGlyph *>{a, d}));
    QCOMPARE(a->GetNext(), static_cast<Norvane::Glyph *>(d));
}

// RemoveGlyph also takes every occurrence of the glyph out of every word the document holds, so
// w1, which holds a twice, drops both.
void tst_GlyphDocument::removingAGlyphTakesItOutOfWords()
{
    std::unique_ptr<Image> document(Image::Create(nullptr));
    auto *a = new Glyph;
    auto *b = new Glyph;
    document->AddGlyphs(a);
    document->AddGlyphs(b);
    const auto id = Norvane::Symbol::SymbolId::FromText("A1");
    auto *w1 = new Word;
    w1->AddGlyph(a, &id);
    w1->AddGlyph(b, &id);
    w1->AddGlyph(a, &id);
    auto *w2 = new Word;
    w2->AddGlyph(b, &id);
    qGlyphWord *words[] = {w1, w2, nullptr};
    document->AddWords(words);

    document->RemoveGlyph(a);
    QCOMPARE(w1->GlyphCount(), 1);
    QCOMPARE(w1->Glyphs()[0].glyph, static_cast<Norvane::Glyph *>(b));
    QCOMPARE(w2->GlyphCount(), 1);
    document->RemoveGlyph(b);
    QCOMPARE(w1->GlyphCount(), 0);
    QCOMPARE(w2->GlyphCount(), 0);
}

// A lookup of an absent object answers the list's size: 2 for the stranger word, and 0 for a null
// glyph or an absent translation in empty lists.
void tst_GlyphDocument::indexOfAbsent()
{
    std::unique_ptr<Image> document(Image::Create(nullptr));
    auto *w1 = new Word;
    auto *w2 = new Word;
    qGlyphWord *words[] = {w1, w2, nullptr};
    document->AddWords(words);
    Word stranger;
    QCOMPARE(document->IndexOfWord(w2), 1);
    QCOMPARE(document->IndexOfWord(&stranger), 2);
    QCOMPARE(document->IndexOfGlyph(nullptr), 0);
    Translation notThere;
    QCOMPARE(document->IndexOfTranslation(&notThere), 0);
}

// VIEW holds "width height", and only the whole-document size, page -1, reads it. Text that does
// not give two numbers in range yields (0, 0).
void tst_GlyphDocument::viewSize_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<int>("page");
    QTest::addColumn<QSize>("size");
    QTest::newRow("whole document") << "800 1200" << -1 << QSize(800, 1200);
    QTest::newRow("a page") << "800 1200" << 0 << QSize(0, 0);
    QTest::newRow("absent") << QString() << -1 << QSize(0, 0);
    QTest::newRow("one number") << "800" << -1 << QSize(0, 0);
    QTest::newRow("not numbers") << "wide tall" << -1 << QSize(0, 0);
    QTest::newRow("absurd") << "99999999999999 5" << -1 << QSize(0, 0);
}

void tst_GlyphDocument::viewSize()
{
    QFETCH(QString, view);
    QFETCH(int, page);
    QFETCH(QSize, size);
    // The base answer: an exported PDF or an image override it, so ask the base directly.
    std::unique_ptr<Image> document(Image::Create(nullptr));
    if (!view.isNull())
        document->Set("VIEW", view.toUtf8().constData());
    QCOMPARE(document->GlyphDocument::GetSize(page), size);
}

void tst_GlyphDocument::scale()
{
    std::unique_ptr<Image> document(Image::Create(nullptr));
    QCOMPARE(document->GetScale(), 1.0);
    auto *glyph = new Glyph(" 10 20 30 40");
    document->AddGlyphs(glyph);
    auto *translation = new Translation;
    translation->SetPosition(5, 7);
    document->AddTranslation(translation);
    document->SetScale(2.0);
    document->SetScale(2.0);
    QCOMPARE(document->GetScale(), 2.0);
    QCOMPARE(glyph->GetPoints()->x, 40u);
    QCOMPARE(glyph->GetPoints()->y, 80u);
    int position[2];
    translation->GetPosition(position);
    QCOMPARE(position[0], 20);
    QCOMPARE(position[1], 28);

    // SetView stores the size as "width height" text under VIEW, the form that viewSize reads.
    document->SetView(800, 600);
    QCOMPARE(document->Value("VIEW"), "800 600");
}

void tst_GlyphDocument::areaQueriesGoThroughTheTab()
{
    auto *document = Image::Create(nullptr);
    // A pre-filled entry shows that the output list is emptied, not appended to.
    QList<qGlyph *> glyphs{reinterpret_cast<qGlyph *>(0x5)};
    document->GlyphsInArea(QRectF(0, 0, 10, 10), glyphs);
    QVERIFY(glyphs.isEmpty()); // no tab: nothing

    // Once this view exists for the document, its area queries are answered from view.items.
    FakeView view(TabImageDocument, document);
    Glyph g1;
    Glyph g2;
    Word w1;
    Translation t1;
    Area a1;
    // Kinds 1, 2, 3 and 6 are the ones the glyph, word, translation and area queries ask for, as
    // askedKinds confirms. The null item is left out of the result.
    view.items[1] = {{&g2}, {nullptr}, {&g1}};
    view.items[2] = {{&w1}};
    view.items[3] = {{&t1}};
    view.items[6] = {{&a1}};

    const QRectF area(1, 2, 30, 40);
    document->GlyphsInArea(area, glyphs);
    QCOMPARE(glyphs, (QList<qGlyph *>{&g2, &g1}));
    QCOMPARE(view.askedArea, area);
    QList<qGlyphWord *> words;
    document->WordsInArea(area, words);
    QCOMPARE(words, QList<qGlyphWord *>{&w1});
    QList<qGlyphTranslation *> translations;
    document->TranslationsInArea(area, translations);
    QCOMPARE(translations, QList<qGlyphTranslation *>{&t1});
    QList<qImageArea *> areas;
    document->ImageAreasInArea(area, areas);
    QCOMPARE(areas, QList<qImageArea *>{&a1});
    QCOMPARE(view.askedKinds, (QList<int>{1, 2, 3, 6}));
}

// A language counts as present in the area through the best candidate of a glyph, the meaning of a
// word or the text of a translation.
void tst_GlyphDocument::hasLanguageInArea()
{
    qLanguage english("English");
    qLanguage hiero("HieroGlyph");
    qLanguage greek("Ancient Greek");
    auto *document = Image::Create(nullptr);
    FakeView view(TabImageDocument, document);

    // No items of any kind are listed yet, so no language is found.
    QVERIFY(!document->HasLanguageInArea(QRectF(), &english));

    // A glyph whose best candidate is a hieroglyph; a weaker Greek candidate does not count.
    Glyph glyph;
    const auto a1 = Norvane::Symbol::SymbolId::FromText("A1");
    QCOMPARE(glyph.AddCandidate(hiero.GetSymbol(&a1), 200), 0);
    const auto alpha = Norvane::Symbol::SymbolId::FromText("\xCE\xB1");
    QCOMPARE(glyph.AddCandidate(greek.GetSymbol(&alpha), 100), 0);
    view.items[1] = {{&glyph}};
    QVERIFY(document->HasLanguageInArea(QRectF(), &hiero));
    QVERIFY(!document->HasLanguageInArea(QRectF(), &greek));

    // A word with an English meaning, a translation with a Greek text.
    Word word(&hiero);
    const QByteArray house("house");
    WordMeaning meaning{&english, const_cast<char *>(house.constData()), house.size(), 90, 0};
    QCOMPARE(word.AddMeaning(&meaning), 0);
    view.items[2] = {{&word}};
    Translation translation;
    const QByteArray oikos("οἶκος");
    TranslationText text{};
    text.language = &greek;
    text.text = const_cast<char *>(oikos.constData());
    text.length = oikos.size();
    QCOMPARE(translation.SetText(&text), 0);
    view.items[3] = {{&translation}};

    QVERIFY(document->HasLanguageInArea(QRectF(), &english));
    QVERIFY(document->HasLanguageInArea(QRectF(), &greek));
    qLanguage french("French");
    // French appears in none of the items, so the answer is false even with items of every kind
    // present.
    QVERIFY(!document->HasLanguageInArea(QRectF(), &french));
}

QTEST_MAIN(tst_GlyphDocument)
#include "tst_glyphdocument.moc"
