/*
 * Tests qGlyphTranslation, which keeps one TranslationText record per language, each with its own
 * copy of the bytes and a chain of TranslationLink spans tying byte ranges to glyph words. Helpers
 * wrap a fixed 11-byte UTF-8 sample in a record and read back a record's spans and bytes. init
 * builds English and HieroGlyph languages and a HieroGlyph word whose English meaning is used when
 * a link asks for text to be inserted. The tests cover AddLink's overlap and insertion rules,
 * SetText replacement and removal, current-text choice, link removal, position and scaling,
 * marked-up output, and the colour and font helpers.
 */
#include "qglyph.h"
#include "qglyphtranslation.h"
#include "qglyphword.h"
#include "qlanguage.h"

#include <QtTest>

#include <cstring>
#include <memory>

using Spans = QVector<QPair<int, int>>;
// Declaring the metatype lets Spans be a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(Spans)

namespace {

// 11 bytes: a b, the three bytes of the euro sign at 2-4, c d, e acute at 7-8, f g.
const QByteArray Sample = QByteArray("ab\xe2\x82\xac"
                                     "cd\xc3\xa9"
                                     "fg");
// The three euro bytes, which are also the text of the word's English meaning set up in init.
const QByteArray Euro = QByteArray("\xe2\x82\xac");

// Builds a record that points at the caller's bytes, not a copy, so the bytes must outlive it.
// Value-initialising zeroes the family, size, colour and the other fields not set here.
TranslationText Text(Norvane::Language *language, const QByteArray &bytes,
                     TranslationLink *links = nullptr)
{
    TranslationText text{};
    text.language = language;
    text.text = const_cast<char *>(bytes.constData());
    text.length = bytes.size();
    text.links = links;
    return text;
}

// Walks the next pointers from the head, giving the spans in stored order.
Spans Read(const TranslationText *text)
{
    Spans spans;
    for (const TranslationLink *l = text->links; l; l = l->next)
        spans.append({l->start, l->end});
    return spans;
}

// Takes exactly length bytes, so the comparison does not depend on a terminator.
QByteArray Bytes(const TranslationText *text)
{
    return QByteArray(text->text, text->length);
}

} // namespace

class tst_GlyphTranslation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void cleanup();

    void addLink_data();
    void addLink();
    void insertLink_data();
    void insertLink();
    void linkErrors();
    void positionFromWord();
    void markedText_data();
    void markedText();
    void setText();
    void currentText();
    void removeLinks();
    void scale();
    void colourAndFont();

private:
    // Recreated by init for every test and data row; m_word is built on HieroGlyph.
    std::unique_ptr<qLanguage> m_english;
    std::unique_ptr<qLanguage> m_hiero;
    std::unique_ptr<qGlyphWord> m_word;
};

void tst_GlyphTranslation::init()
{
    m_english.reset(new qLanguage("English"));
    m_hiero.reset(new qLanguage("HieroGlyph"));
    m_word.reset(new qGlyphWord(m_hiero.get()));
    // Gives the word an English meaning whose text is the three euro bytes, which insertion links
    // put into English texts.
    WordMeaning euro{m_english.get(), const_cast<char *>(Euro.constData()), Euro.size(), 0, 0};
    m_word->AddMeaning(&euro);
}

void tst_GlyphTranslation::cleanup()
{
    // The word goes before the languages it was made with.
    m_word.reset();
    m_hiero.reset();
    m_english.reset();
}

void tst_GlyphTranslation::addLink_data()
{
    QTest::addColumn<Spans>("existing");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<bool>("target");
    QTest::addColumn<int>("result");
    QTest::addColumn<Spans>("after");

    // Spans are half-open: start inclusive, end exclusive. 3-7 overlaps both 0-4 and 6-9, so both
    // are dropped, the new span stays, and the call returns 0x20000 instead of 0.
    QTest::newRow("overlaps both neighbours")
        << Spans{{0, 4}, {6, 9}} << 3 << 7 << true << 0x20000 << Spans{{3, 7}};
    // Links stay sorted by start, so 5-6 lands between the others.
    QTest::newRow("fits between") << Spans{{0, 4}, {6, 9}} << 5 << 6 << true << 0
                                  << Spans{{0, 4}, {5, 6}, {6, 9}};
    // Only 4-5 overlaps 2-8; 9-11 is untouched.
    QTest::newRow("encloses an existing link")
        << Spans{{4, 5}, {9, 11}} << 2 << 8 << true << 0x20000 << Spans{{2, 8}, {9, 11}};
    QTest::newRow("inside an existing link")
        << Spans{{1, 9}} << 3 << 5 << true << 0x20000 << Spans{{3, 5}};
    // 0-2 and 2-5 share only the boundary 2, which is not an overlap.
    QTest::newRow("touching spans stay")
        << Spans{{0, 2}, {5, 7}} << 2 << 5 << true << 0 << Spans{{0, 2}, {2, 5}, {5, 7}};
    // The end may equal the text length, 11.
    QTest::newRow("up to the last byte") << Spans{} << 7 << 11 << true << 0 << Spans{{7, 11}};
    // A null target drops the overlapping links and adds none, still returning 0x20000.
    QTest::newRow("without target only removes")
        << Spans{{0, 4}, {6, 9}} << 3 << 7 << false << 0x20000 << Spans{};
    // 12 runs past the 11-byte text. A refused link leaves the list as it was.
    QTest::newRow("past the end refused")
        << Spans{{0, 2}} << 5 << 12 << true << 0x10000 << Spans{{0, 2}};
    QTest::newRow("reversed span refused")
        << Spans{{0, 2}} << 7 << 5 << true << 0x10000 << Spans{{0, 2}};
    QTest::newRow("empty span refused")
        << Spans{{0, 2}} << 5 << 5 << true << 0x10000 << Spans{{0, 2}};
}

void tst_GlyphTranslation::addLink()
{
    QFETCH(Spans, existing);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(bool, target);
    QFETCH(int, result);
    QFETCH(Spans, after);

    qGlyphTranslation translation;
    TranslationText text = Text(m_english.get(), Sample);
    QCOMPARE(translation.SetText(&text), 0);
    // The existing spans go in through AddLink too. 0-4 ends inside the euro sign yet is accepted,
    // so spans are not checked against character boundaries.
    for (const auto &span : existing) {
        const TranslationLink link{m_word.get(), m_english.get(), span.first, span.second, nullptr};
        QCOMPARE(translation.AddLink(m_english.get(), &link), 0);
    }
    const TranslationLink link{target ? m_word.get() : nullptr, m_english.get(), start, end,
                               nullptr};
    QCOMPARE(translation.AddLink(m_english.get(), &link), result);
    QCOMPARE(Read(translation.GetText(m_english.get())), after);
    // Whatever the outcome, a plain link never changes the text bytes.
    QCOMPARE(Bytes(translation.GetText(m_english.get())), Sample);
}

void tst_GlyphTranslation::insertLink_data()
{
    QTest::addColumn<Spans>("existing");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Spans>("after");

    // A start of -1 appends the meaning's text and links the new bytes: 11 plus 3 gives 11-14. The
    // end value is not used.
    QTest::newRow("start -1 appends")
        << Spans{{0, 2}} << -1 << 4 << QByteArray(Sample + Euro) << Spans{{0, 2}, {11, 14}};
    // An end of 0 inserts at start. The euro goes in at byte 5 as 5-8, and the later 5-7 moves by
    // its three bytes to 8-10.
    QTest::newRow("end 0 inserts and moves later links")
        << Spans{{0, 2}, {5, 7}} << 5 << 0 << QByteArray(Sample.left(5) + Euro + Sample.mid(5))
        << Spans{{0, 2}, {5, 8}, {8, 10}};
    // Inserting at 0 pushes 0-2 to 3-5.
    QTest::newRow("at the start") << Spans{{0, 2}} << 0 << 0 << QByteArray(Euro + Sample)
                                  << Spans{{0, 3}, {3, 5}};
    QTest::newRow("a position past the end is clamped")
        << Spans{} << 100 << 0 << QByteArray(Sample + Euro) << Spans{{11, 14}};
    // Byte 3 lies inside the linked 2-5, so the insertion moves to the span's end at 5.
    QTest::newRow("never inside a linked span")
        << Spans{{2, 5}} << 3 << 0 << QByteArray(Sample.left(5) + Euro + Sample.mid(5))
        << Spans{{2, 5}, {5, 8}};
}

void tst_GlyphTranslation::insertLink()
{
    QFETCH(Spans, existing);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QByteArray, text);
    QFETCH(Spans, after);

    qGlyphTranslation translation;
    TranslationText record = Text(m_english.get(), Sample);
    translation.SetText(&record);
    for (const auto &span : existing) {
        const TranslationLink link{m_word.get(), m_english.get(), span.first, span.second, nullptr};
        QCOMPARE(translation.AddLink(m_english.get(), &link), 0);
    }
    const TranslationLink link{m_word.get(), m_english.get(), start, end, nullptr};
    // Insertions return 0 even when later links move.
    QCOMPARE(translation.AddLink(m_english.get(), &link), 0);
    const TranslationText *stored = translation.GetText(m_english.get());
    QCOMPARE(Bytes(stored), text);
    QCOMPARE(Read(stored), after);
}

void tst_GlyphTranslation::linkErrors()
{
    qGlyphTranslation translation;
    const TranslationLink link{m_word.get(), m_english.get(), 0, 2, nullptr};
    // No English text has been set yet, so the call fails before any link check.
    QCOMPARE(translation.AddLink(m_english.get(), &link), 0x3000000);
    QCOMPARE(translation.AddLink(nullptr, &link), 0x10000);
    QCOMPARE(translation.AddLink(m_english.get(), nullptr), 0x10000);

    TranslationText text = Text(m_hiero.get(), Sample);
    translation.SetText(&text);
    // Insertion needs a target with a meaning in the text's language.
    const TranslationLink noMeaning{m_word.get(), m_hiero.get(), -1, 0, nullptr};
    QCOMPARE(translation.AddLink(m_hiero.get(), &noMeaning), 0x10000);
    const TranslationLink noTarget{nullptr, m_hiero.get(), -1, 0, nullptr};
    QCOMPARE(translation.AddLink(m_hiero.get(), &noTarget), 0x10000);
    // Refused insertions leave both the bytes and the empty link list as they were.
    QCOMPARE(Bytes(translation.GetText(m_hiero.get())), Sample);
    QVERIFY(!translation.GetText(m_hiero.get())->links);
}

void tst_GlyphTranslation::positionFromWord()
{
    qGlyph glyph(QStringLiteral("12 34 50 60"));
    // A null glyph goes in first; the position below still comes from the real glyph.
    m_word->AddGlyph(nullptr, nullptr);
    m_word->AddGlyph(&glyph, nullptr);
    qGlyphTranslation translation;
    TranslationText text = Text(m_english.get(), Sample);
    translation.SetText(&text);

    qGlyphWord bare(m_hiero.get());
    const TranslationLink toBare{&bare, m_english.get(), 0, 1, nullptr};
    // The bare word has no glyph, so linking it leaves the position at 0.
    translation.AddLink(m_english.get(), &toBare);
    int position[2];
    QCOMPARE(translation.GetPosition(position)[0], 0);

    const TranslationLink toWord{m_word.get(), m_english.get(), 2, 5, nullptr};
    translation.AddLink(m_english.get(), &toWord);
    // Linking the word that has a glyph takes the position from the glyph's first two values, 12
    // and 34.
    translation.GetPosition(position);
    QCOMPARE(QPoint(position[0], position[1]), QPoint(12, 34));

    // After SetPosition, linking the word again keeps 3 and 4.
    translation.SetPosition(3, 4);
    const TranslationLink again{m_word.get(), m_english.get(), 7, 9, nullptr};
    translation.AddLink(m_english.get(), &again);
    QCOMPARE(QPoint(translation.X(), translation.Y()), QPoint(3, 4));
}

void tst_GlyphTranslation::markedText_data()
{
    QTest::addColumn<Spans>("links");
    QTest::addColumn<QByteArray>("marked");

    // Each span is wrapped in these two tags; the bytes between and around the spans are copied
    // unchanged.
    const QByteArray open("<span text-weight:bold>"), close("</span>");
    QTest::newRow("no links") << Spans{} << Sample;
    // 5-9 covers "cd" and both bytes of the e acute.
    QTest::newRow("one span of multi-byte text")
        << Spans{{5, 9}}
        << QByteArray(Sample.left(5) + open + Sample.mid(5, 4) + close + Sample.mid(9));
    QTest::newRow("spans at both ends")
        << Spans{{0, 2}, {9, 11}}
        << QByteArray(open + "ab" + close + Sample.mid(2, 7) + open + "fg" + close);
    // A record changed by hand may hold spans past its text: they are cut at its end.
    QTest::newRow("span past the text")
        << Spans{{2, 5}, {9, 40}, {50, 60}}
        << QByteArray("ab" + open + Euro + close + Sample.mid(5, 4) + open + "fg" + close);
}

void tst_GlyphTranslation::markedText()
{
    QFETCH(Spans, links);
    QFETCH(QByteArray, marked);

    qGlyphTranslation translation;
    // Before any text exists, nothing is produced.
    QVERIFY(!translation.GetMarkedText(m_english.get()));
    TranslationText text = Text(m_english.get(), Sample);
    translation.SetText(&text);
    TranslationText *stored = translation.GetText(m_english.get());
    // Links are chained straight onto the stored record, bypassing AddLink, so spans past the text
    // can be set up. tail always points at the next pointer to fill.
    TranslationLink **tail = &stored->links;
    for (const auto &span : links) {
        *tail
            = new TranslationLink{m_word.get(), m_english.get(), span.first, span.second, nullptr};
        tail = &(*tail)->next;
    }
    // The result is an allocated NUL-terminated array, freed here with delete[].
    std::unique_ptr<char[]> result(translation.GetMarkedText(m_english.get()));
    QVERIFY(result);
    QCOMPARE(QByteArray(result.get()), marked);
    QVERIFY(!translation.GetMarkedText(nullptr));
}

void tst_GlyphTranslation::setText()
{
    qGlyphTranslation translation;
    QCOMPARE(translation.SetText(nullptr), 0x10000);
    const QByteArray hello("hello world");
    TranslationText text = Text(m_english.get(), hello);
    strcpy(text.family, "DejaVu Sans");
    text.pixelSize = 14;
    text.colour = 0x11223344;
    text.fontFlags = 5;
    text.boxWidth = 200;
    text.boxHeight = 30;
    text.reserved = 9;
    QCOMPARE(translation.SetText(&text), 0);
    TranslationText *stored = translation.GetText(m_english.get());
    // The translation keeps its own record and its own copy of the bytes, so the caller's record
    // may go away.
    QVERIFY(stored && stored != &text && stored->text != text.text);
    QCOMPARE(QByteArray(stored->family), QByteArray("DejaVu Sans"));
    QCOMPARE(stored->colour, 0x11223344u);
    QCOMPARE(stored->boxHeight, 30u);
    QCOMPARE(stored->reserved, 9);
    QCOMPARE(translation.GetTextCount(), 1);
    // SetText does not choose the current text.
    QVERIFY(!translation.GetText(nullptr));

    // Given links are added one by one, through the overlap rules.
    TranslationLink second{m_word.get(), m_english.get(), 6, 11, nullptr};
    TranslationLink first{m_word.get(), m_english.get(), 0, 5, &second};
    const QByteArray hi("hi there, world");
    TranslationText replaced = Text(m_english.get(), hi, &first);
    // Replacing the text for the same language reuses the record. Its formatting fields take the
    // new record's values, here the zero pixel size.
    QCOMPARE(translation.SetText(&replaced), 0);
    QCOMPARE(translation.GetText(m_english.get()), stored);
    QCOMPARE(Bytes(stored), hi);
    QCOMPARE(Read(stored), Spans({{0, 5}, {6, 11}}));
    QCOMPARE(stored->pixelSize, 0);

    // A shorter text keeps only the links that still fit; a null list keeps them.
    const QByteArray shorter("hi there");
    TranslationText shortText = Text(m_english.get(), shorter);
    // "hi there" is 8 bytes, so 0-5 still fits and 6-11, which ends past it, is dropped.
    translation.SetText(&shortText);
    QCOMPARE(Read(stored), Spans({{0, 5}}));
    // Our own record handed back changes nothing.
    QCOMPARE(translation.SetText(stored), 0);
    QCOMPARE(Bytes(translation.GetText(m_english.get())), shorter);
    QCOMPARE(Read(translation.GetText(m_english.get())), Spans({{0, 5}}));
    // A link list of -1 clears them.
    TranslationText cleared
        = Text(m_english.get(), shorter, reinterpret_cast<TranslationLink *>(-1));
    translation.SetText(&cleared);
    QCOMPARE(Read(translation.GetText(m_english.get())), Spans{});

    TranslationText noLanguage = Text(nullptr, hello);
    // A record without a language, or with a negative length, is refused and adds nothing, so one
    // text remains.
    QCOMPARE(translation.SetText(&noLanguage), 0x10000);
    TranslationText negative = Text(m_hiero.get(), hello);
    negative.length = -3;
    QCOMPARE(translation.SetText(&negative), 0x10000);
    QCOMPARE(translation.GetTextCount(), 1);
}

void tst_GlyphTranslation::currentText()
{
    qLanguage french("French");
    qGlyphTranslation translation;
    // With no texts, choosing a current one fails.
    QVERIFY(!translation.SetCurrentText(nullptr));
    const QByteArray sun("sun"), ra("ra"), sunFr("soleil");
    TranslationText english = Text(m_english.get(), sun);
    TranslationText hiero = Text(m_hiero.get(), ra);
    TranslationText soleil = Text(&french, sunFr);
    translation.SetText(&english);
    translation.SetText(&hiero);
    translation.SetText(&soleil);
    QCOMPARE(translation.GetTextCount(), 3);
    // Newest first.
    QCOMPARE(translation.Texts()->language, static_cast<Norvane::Language *>(&french));

    QVERIFY(translation.SetCurrentText(m_hiero.get()));
    // A pointer matching no stored text's language is refused, leaving HieroGlyph current.
    QVERIFY(!translation.SetCurrentText(reinterpret_cast<Norvane::Language *>(&translation)));
    // GetText with a null language returns the current text.
    QCOMPARE(translation.GetText(nullptr)->language, m_hiero.get());

    // Removing the current text makes the first remaining one current.
    const QByteArray nothing;
    TranslationText removeHiero = Text(m_hiero.get(), nothing);
    // An empty text removes the language's record and returns 0.
    QCOMPARE(translation.SetText(&removeHiero), 0);
    QCOMPARE(translation.GetTextCount(), 2);
    QVERIFY(!translation.GetText(m_hiero.get()));
    QCOMPARE(translation.GetText(nullptr)->language, static_cast<Norvane::Language *>(&french));
    // RemoveText follows the same rule: French was current, so English, the only text left, takes
    // over.
    translation.RemoveText(&french);
    QCOMPARE(translation.GetText(nullptr)->language, m_english.get());
    translation.RemoveText(m_english.get());
    QVERIFY(!translation.GetText(nullptr));
    QCOMPARE(translation.GetTextCount(), 0);
    QVERIFY(translation.SetCurrentText(nullptr) == false);
}

void tst_GlyphTranslation::removeLinks()
{
    qGlyphWord other(m_hiero.get());
    qGlyphTranslation translation;
    TranslationText english = Text(m_english.get(), Sample);
    TranslationText hiero = Text(m_hiero.get(), Sample);
    translation.SetText(&english);
    translation.SetText(&hiero);
    for (Norvane::Language *language : {static_cast<Norvane::Language *>(m_english.get()),
                                        static_cast<Norvane::Language *>(m_hiero.get())}) {
        const TranslationLink a{m_word.get(), language, 0, 2, nullptr};
        const TranslationLink b{&other, language, 2, 5, nullptr};
        const TranslationLink c{m_word.get(), language, 5, 7, nullptr};
        translation.AddLink(language, &a);
        translation.AddLink(language, &b);
        translation.AddLink(language, &c);
    }
    // At least one of language and word must be given.
    QCOMPARE(translation.RemoveLinks(nullptr, nullptr), 0x10000);
    // A language and a word together remove only that word's links in that language, leaving the
    // English ones.
    QCOMPARE(translation.RemoveLinks(m_hiero.get(), m_word.get()), 0);
    QCOMPARE(Read(translation.GetText(m_hiero.get())), Spans({{2, 5}}));
    QCOMPARE(Read(translation.GetText(m_english.get())), Spans({{0, 2}, {2, 5}, {5, 7}}));
    // A null language removes the word's links from every text; HieroGlyph had only b left.
    QCOMPARE(translation.RemoveLinks(nullptr, &other), 0);
    QCOMPARE(Read(translation.GetText(m_hiero.get())), Spans{});
    QCOMPARE(Read(translation.GetText(m_english.get())), Spans({{0, 2}, {5, 7}}));
}

void tst_GlyphTranslation::scale()
{
    qGlyphTranslation translation;
    TranslationText text = Text(m_english.get(), Sample);
    text.pixelSize = 15;
    text.boxWidth = 101;
    text.boxHeight = 33;
    translation.SetText(&text);
    translation.SetPosition(10, -7);
    // Scale multiplies the position, pixel size and box, then drops the fraction. -7 × 0.5 = -3.5
    // gives -3, 15 gives 7, 101 gives 50 and 33 gives 16.
    translation.Scale(0.5);
    QCOMPARE(QPoint(translation.X(), translation.Y()), QPoint(5, -3));
    const TranslationText *stored = translation.GetText(m_english.get());
    QCOMPARE(stored->pixelSize, 7);
    QCOMPARE(stored->boxWidth, 50u);
    QCOMPARE(stored->boxHeight, 16u);
}

void tst_GlyphTranslation::colourAndFont()
{
    TranslationText text{};
    // The colour packs red, green, blue and alpha into one word from the high byte down, so 0x12
    // comes first.
    SetTextColor(&text, QColor(0x12, 0x34, 0x56, 0x78));
    QCOMPARE(text.colour, 0x12345678u);
    QCOMPARE(TextColor(&text), QColor(0x12, 0x34, 0x56, 0x78));

    QFont font(QString(40, QLatin1Char('F')));
    font.setPixelSize(18);
    font.setBold(true);
    font.setUnderline(true);
    // A 40-character family is cut to 31 bytes, and bold and underline map to flags 1 and 4.
    SetTextFont(&text, font);
    QCOMPARE(QByteArray(text.family), QByteArray(31, 'F'));
    QCOMPARE(text.pixelSize, 18);
    QCOMPARE(text.fontFlags, 1 | 4);

    // A family is cut before a character, never inside one: 30 ASCII bytes, then two bytes.
    QFont greek(QString(30, QLatin1Char('G')) + QString::fromUtf8("\xce\xb1"));
    greek.setPointSize(12);
    greek.setItalic(true);
    // A point size is turned into a pixel size, and italic alone gives flag 2.
    SetTextFont(&text, greek);
    QCOMPARE(QByteArray(text.family), QByteArray(30, 'G'));
    QVERIFY(text.pixelSize > 0);
    QCOMPARE(text.fontFlags, 2);

    TranslationText block{};
    strcpy(block.family, "DejaVu Sans");
    block.pixelSize = 20;
    block.fontFlags = 1 | 2 | 4;
    // TextFont reverses the mapping. Flags 1, 2 and 4 give bold (weight 75 in this Qt), italic and
    // underline, and the stored pixel size comes back as a point size, so pointSizeF is positive.
    const QFont made = TextFont(&block);
    QCOMPARE(made.family(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(made.weight(), 75);
    QVERIFY(made.italic() && made.underline());
    QVERIFY(made.pointSizeF() > 0);
    block.fontFlags = 0;
    // Without the bold flag the weight is the normal 50.
    QCOMPARE(TextFont(&block).weight(), 50);
}

// QTEST_MAIN builds a main that runs each private slot. The moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(tst_GlyphTranslation)
#include "tst_glyphtranslation.moc"
