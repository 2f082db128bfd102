/*
 * Exercises GTranslationEdit against qGlyphTranslation records: each test stores text and links
 * with SetText and Link, shows them with ShowText, changes the editor through a QTextCursor or an
 * Action, and reads the record back with Stored and Links. Link spans in the record are byte
 * offsets into UTF-8 text, while the editor's cursor works in characters, so several rows check
 * that positions convert both ways. Other tests cover clicks that raise ActionWordSelected,
 * linking and pasting words, commits triggered by switching translation or language, plain-text
 * paste, display-only mode and the box size and font written back to the record.
 */
#include "gtranslationedit.h"
#include "qglyphtranslation.h"
#include "qglyphword.h"
#include "qlanguage.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QTextBlock>
#include <QtTest>

#include <memory>

namespace {

// Makes the protected insertFromMimeData callable from pasteIsPlainText; nothing else differs from
// GTranslationEdit.
class Editor : public GTranslationEdit
{
public:
    using GTranslationEdit::insertFromMimeData;
};

// Fills a TranslationText on the stack with a language, a pointer into text's bytes and their
// count, and hands it to SetText; every other field stays zero from value initialisation.
void SetText(qGlyphTranslation &translation, Norvane::Language *language, const QByteArray &text)
{
    TranslationText record{};
    record.language = language;
    record.text = const_cast<char *>(text.constData());
    record.length = int(text.size());
    translation.SetText(&record);
}

// "start,end,word;..." with word an index into the test's words.
QString Links(qGlyphTranslation &translation, Norvane::Language *language, qGlyphWord *const *words,
              int count)
{
    QStringList parts;
    const TranslationText *text = translation.GetText(language);
    // Walks the record's singly linked list of links; a language with no text yields an empty
    // string, which is also what rows expecting no links compare against.
    for (const TranslationLink *link = text ? text->links : nullptr; link; link = link->next) {
        // A target that is none of the words stays -1; the three test words are distinct, so at
        // most one index matches.
        int word = -1;
        for (int i = 0; i < count; ++i)
            word = words[i] == link->target ? i : word;
        parts << QStringLiteral("%1,%2,%3").arg(link->start).arg(link->end).arg(word);
    }
    return parts.join(QLatin1Char(';'));
}

QByteArray Stored(qGlyphTranslation &translation, Norvane::Language *language)
{
    const TranslationText *text = translation.GetText(language);
    return text ? QByteArray(text->text, text->length) : QByteArray("<none>");
}

} // namespace

// Shares one English and one Arabic language and three words among all tests; pointers[i] mirrors
// words[i] so a link spec can name a word by index.
class tst_GTranslationEdit : public QObject
{
    Q_OBJECT

public:
    tst_GTranslationEdit()
        : english("English")
        , arabic("Arabic")
    {
        english.SetCode("en");
        arabic.SetCode("ar");
        // Each word is made for the English language; pointers keeps raw copies to compare with
        // link targets.
        for (auto &word : words)
            word = std::make_unique<qGlyphWord>(&english);
        for (int i = 0; i < 3; ++i)
            pointers[i] = words[i].get();
    }

private Q_SLOTS:
    void commitRoundTrips_data();
    void commitRoundTrips();
    void clicksReportTheirWord();
    void linkAndPasteWord();
    void changingTranslationOrLanguageCommits();
    void pasteIsPlainText();
    void displayOnlyNeverWrites();
    void showingRaisesTheBox();

private:
    void Link(qGlyphTranslation &translation, Norvane::Language *language, const QString &spec);

    qLanguage english;
    qLanguage arabic;
    std::unique_ptr<qGlyphWord> words[3];
    qGlyphWord *pointers[3];
};

void tst_GTranslationEdit::Link(qGlyphTranslation &translation, Norvane::Language *language,
                                const QString &spec)
{
    // Parses start,end,word parts separated by semicolons; an empty spec adds nothing because
    // empty parts are skipped.
    for (const QString &part : spec.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList n = part.split(QLatin1Char(','));
        // The link lives only for this iteration; AddLink has to return 0 for every part or the
        // test fails here.
        TranslationLink link{pointers[n[2].toInt()], language, n[0].toInt(), n[1].toInt(), nullptr};
        QVERIFY(translation.AddLink(language, &link) == 0);
    }
}

void tst_GTranslationEdit::commitRoundTrips_data()
{
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("links");
    QTest::addColumn<int>("editAt");     // character position, -1: no edit
    QTest::addColumn<int>("editRemove"); // characters removed there
    QTest::addColumn<QString>("editInsert");
    QTest::addColumn<QByteArray>("expectedText");
    QTest::addColumn<QString>("expectedLinks");

    QTest::newRow("ascii") << false << QByteArray("hello world") << "6,11,0" << -1 << 0 << ""
                           << QByteArray("hello world") << "6,11,0";
    // The character é takes two bytes in UTF-8, so typing it at character 0 moves the stored link
    // from bytes 3,5 to 5,7.
    QTest::newRow("\"é\" typed before a link")
        << false << QByteArray("ab cd") << "3,5,0" << 0 << 0 << "é"
        << QByteArray("\xc3\xa9"
                      "ab cd")
        << "5,7,0";
    // Bytes a, newline and b take 0 to 2, the no-break space takes 3 and 4, c is 5 and the space
    // 6, so word spans bytes 7 to 11 though it starts at character 6; both must survive unchanged.
    QTest::newRow("two lines and a no-break space before a link") << false
                                                                  << QByteArray("a\nb\xc2\xa0"
                                                                                "c word")
                                                                  << "7,11,1" << -1 << 0 << ""
                                                                  << QByteArray("a\nb\xc2\xa0"
                                                                                "c word")
                                                                  << "7,11,1";
    // Right-to-left text is stored under the Arabic language and its link must come back
    // unchanged.
    QTest::newRow("arabic, right to left")
        << true << QByteArray("\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 \xd8\xa8\xd8\xa7\xd9\x84")
        << "11,17,2" << -1 << 0 << ""
        << QByteArray("\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 \xd8\xa8\xd8\xa7\xd9\x84")
        << "11,17,2";
    QTest::newRow("last character linked")
        << false << QByteArray("abc") << "2,3,0" << -1 << 0 << "" << QByteArray("abc") << "2,3,0";
    // Removing three characters at 4 drops two and its link; the link on three shifts from 8,13 to
    // 5,10 and still names word 2.
    QTest::newRow("middle link deleted keeps the others' words")
        << false << QByteArray("one two three") << "0,3,0;4,7,1;8,13,2" << 4 << 3 << ""
        << QByteArray("one  three") << "0,3,0;5,10,2";
    QTest::newRow("touching links of two words")
        << false << QByteArray("abcd") << "0,2,0;2,4,1" << -1 << 0 << "" << QByteArray("abcd")
        << "0,2,0;2,4,1";
    // x is byte 0 and é bytes 1 and 2, so the span 2,3 starts inside é; after commit the expected
    // span is 1,3, covering the whole character.
    QTest::newRow("stored span cuts a character")
        << false << QByteArray("x\xc3\xa9y") << "2,3,0" << -1 << 0 << "" << QByteArray("x\xc3\xa9y")
        << "1,3,0";
    QTest::newRow("empty commit removes the text")
        << false << QByteArray("gone") << "0,4,0" << 0 << 4 << "" << QByteArray("<none>") << "";
}

void tst_GTranslationEdit::commitRoundTrips()
{
    QFETCH(bool, rightToLeft);
    QFETCH(QByteArray, text);
    QFETCH(QString, links);
    QFETCH(int, editAt);
    QFETCH(int, editRemove);
    QFETCH(QString, editInsert);
    QFETCH(QByteArray, expectedText);
    QFETCH(QString, expectedLinks);

    // Rows marked rightToLeft keep their text under Arabic, the others under English.
    qLanguage *language = rightToLeft ? &arabic : &english;
    qGlyphTranslation translation;
    SetText(translation, language, text);
    Link(translation, language, links);

    GTranslationEdit edit;
    edit.ShowText(&translation, language);
    // Replaces editRemove characters from editAt with editInsert, counted in characters, not
    // bytes.
    if (editAt >= 0) {
        QTextCursor cursor(edit.document());
        cursor.setPosition(editAt);
        cursor.setPosition(editAt + editRemove, QTextCursor::KeepAnchor);
        cursor.insertText(editInsert);
    }
    edit.CommitText();
    QCOMPARE(Stored(translation, language), expectedText);
    QCOMPARE(Links(translation, language, pointers, 3), expectedLinks);

    // Showing what was stored and committing again changes nothing.
    edit.ShowText(&translation, language);
    edit.CommitText();
    QCOMPARE(Stored(translation, language), expectedText);
    QCOMPARE(Links(translation, language, pointers, 3), expectedLinks);
}

void tst_GTranslationEdit::clicksReportTheirWord()
{
    qGlyphTranslation translation;
    SetText(translation, &english, "aa bb cc");
    Link(translation, &english, QStringLiteral("0,2,0;6,8,1"));
    GTranslationEdit edit;
    edit.resize(300, 80);
    edit.ShowText(&translation, &english);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QSignalSpy spy(&edit, &GTranslationEdit::RaiseAction);

    // Clicks one pixel right of the centre of the caret rectangle at position, so the point falls
    // inside the character that starts there.
    auto click = [&](int position) {
        QTextCursor cursor(edit.document());
        cursor.setPosition(position);
        const QRect r = edit.cursorRect(cursor);
        QTest::mouseClick(edit.viewport(), Qt::LeftButton, {},
                          QPoint(r.center().x() + 1, r.center().y()));
    };
    // A second click on the same linked word raises nothing more, so two clicks on aa count once.
    click(1); // inside aa
    click(1);
    QCOMPARE(spy.count(), 1);
    click(4); // inside bb: no link
    QCOMPARE(spy.count(), 1);
    // cc, linked 6,8 to word 1, raises, and going back to aa raises again because the word
    // changed, which makes 3.
    click(7); // cc
    click(1);
    QCOMPARE(spy.count(), 3);
    // The last signal carries an Action whose data is the clicked word, word 0 for aa.
    const Action last = spy.last().at(0).value<Action>();
    QCOMPARE(last.kind, int(ActionWordSelected));
    QCOMPARE(last.sender, &edit);
    QCOMPARE(last.data.value<qGlyphWord *>(), pointers[0]);
}

void tst_GTranslationEdit::linkAndPasteWord()
{
    // Word 2 gets an English meaning sun of length 3, which the later paste is expected to insert.
    WordMeaning meaning{&english, const_cast<char *>("sun"), 3, 100, 0};
    pointers[2]->AddMeaning(&meaning);
    qGlyphTranslation translation;
    SetText(translation, &english, "aa bb");
    GTranslationEdit edit;
    edit.ShowText(&translation, &english);

    QTextCursor cursor(edit.document());
    cursor.setPosition(3);
    edit.setTextCursor(cursor);
    // With a bare caret nothing is selected, so ActionLinkWord must add no link.
    edit.HandleAction(
        Action(ActionLinkWord, static_cast<GObject *>(nullptr), QVariant::fromValue(pointers[1])));
    QCOMPARE(Links(translation, &english, pointers, 3), QString()); // nothing selected

    // Selecting characters 3 to 5, bb, links those bytes to word 1 and leaves the selection in
    // place.
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);
    edit.HandleAction(
        Action(ActionLinkWord, static_cast<GObject *>(nullptr), QVariant::fromValue(pointers[1])));
    QCOMPARE(Links(translation, &english, pointers, 3), QStringLiteral("3,5,1"));
    QCOMPARE(edit.textCursor().selectedText(), QStringLiteral("bb"));

    cursor.setPosition(0);
    edit.setTextCursor(cursor);
    // Pasting at 0 inserts sun linked to word 2, and the earlier link moves three bytes from 3,5
    // to 6,8; the record changes without any CommitText call.
    edit.HandleAction(
        Action(ActionPasteWord, static_cast<GObject *>(nullptr), QVariant::fromValue(pointers[2])));
    QCOMPARE(Stored(translation, &english), QByteArray("sunaa bb"));
    QCOMPARE(Links(translation, &english, pointers, 3), QStringLiteral("0,3,2;6,8,1"));
    QCOMPARE(edit.toPlainText(), QStringLiteral("sunaa bb"));
}

void tst_GTranslationEdit::changingTranslationOrLanguageCommits()
{
    qGlyphTranslation first;
    qGlyphTranslation second;
    SetText(first, &english, "first");
    SetText(first, &arabic, "\xd8\xa8");
    SetText(second, &english, "second");
    GTranslationEdit edit;

    // Showing another translation commits the box into the one shown before, so first's English
    // text becomes edited.
    edit.ShowText(&first, &english);
    edit.setPlainText(QStringLiteral("edited"));
    edit.ShowText(&second, &english);
    QCOMPARE(Stored(first, &english), QByteArray("edited"));
    QCOMPARE(edit.toPlainText(), QStringLiteral("second"));

    edit.setPlainText(QStringLiteral("again"));
    edit.ShowText(&second, &arabic); // no Arabic text: an empty box
    // Switching only the language commits the previous text as well.
    QCOMPARE(Stored(second, &english), QByteArray("again"));
    QCOMPARE(edit.toPlainText(), QString());
    edit.setPlainText(QStringLiteral("new"));
    QCOMPARE(edit.CurrentTranslation(), &second);
    // No CommitText is called, yet the Arabic text just typed is expected in the record.
    QCOMPARE(Stored(second, &arabic), QByteArray("new"));

    // Showing the same text again (an engine answer, say) does not commit the box over it.
    edit.setPlainText(QStringLiteral("stale"));
    edit.ShowText(&second, &arabic);
    QCOMPARE(Stored(second, &arabic), QByteArray("new"));
}

void tst_GTranslationEdit::pasteIsPlainText()
{
    qGlyphTranslation translation;
    SetText(translation, &english, "ab");
    Editor edit;
    edit.ShowText(&translation, &english);
    QTextCursor cursor(edit.document());
    cursor.setPosition(1);
    edit.setTextCursor(cursor);

    // The mime data offers an underlined HTML link and plain X; only X may arrive, with no stored
    // link and no href in the document.
    QMimeData data;
    data.setHtml(QStringLiteral("<a href=\"x\" style=\"text-decoration: underline\">X</a>"));
    data.setText(QStringLiteral("X"));
    edit.insertFromMimeData(&data);
    edit.CommitText();
    QCOMPARE(Stored(translation, &english), QByteArray("aXb"));
    QCOMPARE(Links(translation, &english, pointers, 3), QString());
    QVERIFY(!edit.document()->toHtml().contains(QStringLiteral("href")));
}

void tst_GTranslationEdit::displayOnlyNeverWrites()
{
    qGlyphTranslation translation;
    SetText(translation, &english, "shown");
    GTranslationEdit edit;
    // In display-only mode, clearing the box, committing and applying a colour must all leave the
    // stored text as it was.
    edit.SetDisplayOnly(true);
    edit.ShowText(&translation, &english);
    edit.setPlainText(QString());
    edit.CommitText();
    edit.ApplyColor(Qt::red);
    QCOMPARE(Stored(translation, &english), QByteArray("shown"));
}

void tst_GTranslationEdit::showingRaisesTheBox()
{
    qGlyphTranslation translation;
    SetText(translation, &english, "a rather long line of text");
    // A preset width of 5000 must survive ShowText, while the height is taken from the edit's
    // TextSize.
    translation.GetText(&english)->boxWidth = 5000;
    GTranslationEdit edit;
    edit.ShowText(&translation, &english);
    const TranslationText *text = translation.GetText(&english);
    QCOMPARE(text->boxWidth, 5000u); // never lowered
    QVERIFY(text->boxHeight > 0);
    QCOMPARE(text->boxHeight, unsigned(edit.TextSize().height()));

    // ApplyFont writes the pixel size into the record, and the edit's current font reports the
    // same size.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(21);
    edit.ApplyFont(font);
    QCOMPARE(translation.GetText(&english)->pixelSize, 21);
    QCOMPARE(QFontInfo(edit.CurrentFont()).pixelSize(), 21);
}

QTEST_MAIN(tst_GTranslationEdit)
#include "tst_gtranslationedit.moc"
