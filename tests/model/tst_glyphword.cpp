/*
 * Tests a glyph word, which holds glyph entries paired with symbol ids and one meaning per
 * language. The tests cover the result codes for adding and removing entries and how meanings are
 * copied and replaced. They check how the default meaning is chosen, and how CloneAt copies
 * meanings and turns symbol-only entries into new glyphs placed from the symbols' pictures. Font
 * handling, scaling and freeing a word array held in a QVariant are also covered. Each slot builds
 * its own language and word, so the slots share no state beyond the test mode set in initTestCase.
 */
#include "qglyph.h"
#include "qglyphword.h"
#include "qlanguage.h"
#include "qsymbol.h"

#include <QtTest>

#include <cstring>
#include <memory>

using SymbolId = Norvane::Symbol::SymbolId;

namespace {

// The length comes from strlen, so a meaning built here always has a positive length when the text
// is not empty. The last field is 7 so that the meanings() test can see a stored copy come back
// with 0 in it.
WordMeaning Meaning(Norvane::Language *language, const char *text, int confidence = 50)
{
    return WordMeaning{language, const_cast<char *>(text), int(strlen(text)), confidence, 7};
}

// Walks the glyph's linked point list and joins the points as "x,y" with spaces, for example
// "100,70 100,78 110,78 110,70". A glyph with no points gives an empty string.
QString Outline(Norvane::Glyph *glyph)
{
    QStringList points;
    for (const GlyphPoint *p = glyph->GetPoints(); p; p = p->next)
        points << QStringLiteral("%1,%2").arg(p->x).arg(p->y);
    return points.join(QLatin1Char(' '));
}

} // namespace

class tst_GlyphWord : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt's test mode points QStandardPaths at test locations, so the user's own standard
    // directories are left alone.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void glyphEntries();
    void meanings();
    void cloneAt_data();
    void cloneAt();
    void fontsAndScale();
    void wordArrayDeleter();
};

void tst_GlyphWord::glyphEntries()
{
    qLanguage language("HieroGlyph");
    qGlyphWord word(&language);
    qGlyph a, b;
    const SymbolId a1 = SymbolId::FromText("A1");
    QCOMPARE(word.AddGlyph(&a, &a1), 0);
    // Adding the same glyph a second time gives 0x20000 and no new entry: five adds leave a count
    // of 4.
    QCOMPARE(word.AddGlyph(&a, &a1), 0x20000);
    // Symbols without a glyph on the page are never refused.
    QCOMPARE(word.AddGlyph(nullptr, &a1), 0);
    // Each add of a null glyph makes a separate entry, even when it repeats the same symbol.
    QCOMPARE(word.AddGlyph(nullptr, &a1), 0);
    QCOMPARE(word.AddGlyph(&b, nullptr), 0);
    QCOMPARE(word.GlyphCount(), 4);
    QCOMPARE(word.Glyphs()[0].symbol, a1);
    QVERIFY(word.Glyphs()[3].symbol.IsNull());

    // Removing a null glyph gives 0x10000, and removing a glyph that is already gone gives
    // 0x30000. The one real removal drops the count from 4 to 3 and leaves b last, so the other
    // entries keep their order.
    QCOMPARE(word.RemoveGlyph(nullptr), 0x10000);
    QCOMPARE(word.RemoveGlyph(&a), 0);
    QCOMPARE(word.RemoveGlyph(&a), 0x30000);
    QCOMPARE(word.GlyphCount(), 3);
    QCOMPARE(word.Glyphs().back().glyph, &b);
}

void tst_GlyphWord::meanings()
{
    qLanguage hiero("HieroGlyph"), english("English"), french("French");
    qGlyphWord word(&hiero);
    // An empty word has no meaning to fall back on, and it refuses a null record.
    QVERIFY(!word.GetMeaning(nullptr));
    QCOMPARE(word.AddMeaning(nullptr), 0x10000);

    char text[] = "sun";
    WordMeaning sun = Meaning(&english, text, 80);
    QCOMPARE(word.AddMeaning(&sun), 0);
    // Overwriting the caller's buffer after the add must not change the stored text.
    text[0] = 'r'; // the word keeps its own copy
    WordMeaning *stored = word.GetMeaning(&english);
    QVERIFY(stored && stored != &sun);
    QCOMPARE(QByteArray(stored->text), QByteArray("sun"));
    QCOMPARE(stored->length, 3);
    // The stored copy is NUL-terminated at its length.
    QCOMPARE(stored->text[3], '\0');
    QCOMPARE(stored->confidence, 80);
    QCOMPARE(stored->reserved, 0);
    // Without a language: the default, else the first.
    QCOMPARE(word.GetMeaning(nullptr), stored);

    WordMeaning soleil = Meaning(&french, "soleil");
    QCOMPARE(word.AddMeaning(&soleil), 0);
    QVERIFY(word.SetDefaultMeaning(&french));
    // A default can be set only for a language that already has a meaning.
    QVERIFY(!word.SetDefaultMeaning(&hiero));
    QCOMPARE(QByteArray(word.GetMeaning(nullptr)->text), QByteArray("soleil"));

    // Replacing the default keeps the language's new meaning as default.
    WordMeaning astre = Meaning(&french, "astre");
    // A second meaning for French gives 0x20000 and replaces the first one, so there are still two
    // meanings.
    QCOMPARE(word.AddMeaning(&astre), 0x20000);
    QCOMPARE(QByteArray(word.GetMeaning(nullptr)->text), QByteArray("astre"));
    QCOMPARE(word.Meanings().size(), 2);

    // A stored record handed back is read before it is replaced.
    QCOMPARE(word.AddMeaning(word.GetMeaning(&french)), 0x20000);
    QCOMPARE(QByteArray(word.GetMeaning(&french)->text), QByteArray("astre"));

    // An empty text removes the old meaning and is refused; the default falls back.
    WordMeaning empty{&french, nullptr, 0, 0, 0};
    QCOMPARE(word.AddMeaning(&empty), 0x10000);
    QVERIFY(!word.GetMeaning(&french));
    QVERIFY(!word.DefaultMeaning());
    // With no default left, the null lookup falls back to the first remaining meaning, the English
    // one.
    QCOMPARE(word.GetMeaning(nullptr), word.GetMeaning(&english));
    // A negative length is refused in the same way as empty text and drops the English meaning,
    // which leaves the word with none.
    WordMeaning negative{&english, text, -4, 0, 0};
    QCOMPARE(word.AddMeaning(&negative), 0x10000);
    QVERIFY(!word.GetMeaning(nullptr));
}

void tst_GlyphWord::cloneAt_data()
{
    QTest::addColumn<QPoint>("source");
    QTest::addColumn<QStringList>("outlines");

    // Pictures A1 10x8 and B1 6x4 are placed left to right 5 pixels apart, 20 below.
    QTest::newRow("placed from the source position")
        << QPoint(100, 50)
        << QStringList{"100,70 100,78 110,78 110,70", "115,70 115,74 121,74 121,70"};
    // The corners are listed as top-left, bottom-left, bottom-right, top-right. The y values start
    // 20 below the source (-1+20=19, plus a height of 8 gives 27). B1 starts 5 past A1's right
    // edge (9+5=14, plus a width of 6 gives 20).
    QTest::newRow("a dictionary word without position")
        << QPoint(-1, -1) << QStringList{"0,19 0,27 9,27 9,19", "14,19 14,23 20,23 20,19"};
}

void tst_GlyphWord::cloneAt()
{
    QFETCH(QPoint, source);
    QFETCH(QStringList, outlines);

    qLanguage hiero("HieroGlyph"), english("English");
    const SymbolId a1 = SymbolId::FromText("A1"), b1 = SymbolId::FromText("B1"),
                   c1 = SymbolId::FromText("C1"), z9 = SymbolId::FromText("Z9");
    static_cast<qSymbol *>(hiero.GetSymbol(&a1))->AddPixmap(0, QPixmap(10, 8));
    static_cast<qSymbol *>(hiero.GetSymbol(&b1))->AddPixmap(0, QPixmap(6, 4));
    hiero.GetSymbol(&c1); // no picture

    qGlyph onPage;
    qGlyphWord word(&hiero);
    word.SetPosition(source.x(), source.y());
    WordMeaning own = Meaning(&hiero, "ra"), sun = Meaning(&english, "sun");
    word.AddMeaning(&sun);
    word.AddMeaning(&own);
    // Only the entry with a glyph on the page is kept as it is. C1 has no picture and Z9 was never
    // looked up in the language, so the clone must end up with three entries.
    word.AddGlyph(&onPage, &a1);
    word.AddGlyph(nullptr, &a1);
    word.AddGlyph(nullptr, &c1);
    word.AddGlyph(nullptr, &z9);
    word.AddGlyph(nullptr, &b1);

    // CloneAt returns a new word that the caller deletes, here through unique_ptr.
    std::unique_ptr<qGlyphWord> clone(word.CloneAt(7, 9));
    QVERIFY(clone);
    QCOMPARE(clone->X(), 7);
    QCOMPARE(clone->Y(), 9);
    QCOMPARE(clone->GetLanguage(), &hiero);
    QCOMPARE(clone->Meanings().size(), 2);
    QVERIFY(clone->GetMeaning(&english) != word.GetMeaning(&english));
    // Although "sun" was added first, the clone answers the null lookup with "ra", the meaning in
    // the word's own language.
    QCOMPARE(QByteArray(clone->GetMeaning(nullptr)->text), QByteArray("ra"));

    QCOMPARE(clone->GlyphCount(), 3);
    QCOMPARE(clone->Glyphs()[0].glyph, &onPage);
    QStringList made;
    for (int i = 1; i < 3; ++i) {
        // The test takes over the glyphs made for the symbol-only entries and deletes them at the
        // end of each pass.
        std::unique_ptr<qGlyph> glyph(static_cast<qGlyph *>(clone->Glyphs()[size_t(i)].glyph));
        made << Outline(glyph.get());
        // A made glyph's first candidate is the entry's own symbol with a score of 100.
        QCOMPARE(glyph->GetCandidates()->score, 100);
        QCOMPARE(*glyph->GetCandidates()->symbol->GetId(), clone->Glyphs()[size_t(i)].symbol);
        QVERIFY(glyph->DisplayBest());
        QCOMPARE(glyph->NormalOpacity(), 90);
        QCOMPARE(glyph->HoverOpacity(), 100);
        QCOMPARE(glyph->borderWidth, 0);
    }
    QCOMPARE(made, outlines);

    // A word without a language cannot clone and gives null.
    qGlyphWord nowhere(nullptr);
    QVERIFY(!nowhere.CloneAt(1, 1));
}

void tst_GlyphWord::fontsAndScale()
{
    qGlyphWord word(nullptr);
    QVERIFY(!word.HasFonts());
    QFont normal(QStringLiteral("DejaVu Sans"));
    normal.setPointSize(12);
    QFont hover(QStringLiteral("DejaVu Sans"));
    hover.setPixelSize(20);
    word.SetFonts(normal, hover);
    // The font given in points comes back with a pixel size, so SetFonts turns the point size into
    // pixels.
    QVERIFY(word.Fonts()[0].pixelSize() > 0);
    QCOMPARE(word.Fonts()[1].pixelSize(), 20);

    word.SetPosition(10, 21);
    // Scaling by 1.5 gives 15 from 10 and 31 from 21 (31.5 is not rounded up), and a 20-pixel font
    // becomes 30.
    word.Scale(1.5);
    int position[2];
    QCOMPARE(word.GetPosition(position), position);
    QCOMPARE(position[0], 15);
    QCOMPARE(position[1], 31);
    QCOMPARE(word.Fonts()[1].pixelSize(), 30);
}

void tst_GlyphWord::wordArrayDeleter()
{
    qGlyphWord word(nullptr);
    // A null-terminated array of word pointers, wrapped in a QVariant under the type name checked
    // below.
    auto **array = new qGlyphWord *[2] { &word, nullptr };
    QVariant data = QVariant::fromValue(array);
    QCOMPARE(QMetaType::typeName(data.userType()), "qGlyphWord**");
    DeleteGlyphWordArray(&data); // frees the array, the word stays (ASan would catch both)
    // A null variant pointer is accepted.
    DeleteGlyphWordArray(nullptr);
    QCOMPARE(word.GetLanguage(), nullptr);
}

QTEST_MAIN(tst_GlyphWord)
#include "tst_glyphword.moc"
