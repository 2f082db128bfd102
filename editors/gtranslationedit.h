#pragma once

#include "action.h"

#include <QTextCharFormat>
#include <QTextEdit>

#include <vector>

class qGlyphTranslation;
class qGlyphWord;
namespace Norvane {
class Language;
}

// The rich-text box that shows and edits one text of a translation. Spans linked to words
// are drawn with a blue dashed underline and carry their word with them, so editing around
// them keeps each link on its own text; clicking a span reports its word (23). The text,
// its font and colour and the linked spans are written back by CommitText. Positions in the
// model are byte offsets into the UTF-8 text: paragraph and line breaks count as "\n",
// no-break spaces stay what they are.
class GTranslationEdit : public QTextEdit
{
    Q_OBJECT

public:
    explicit GTranslationEdit(QWidget *parent = nullptr);

    // Shows the text of that language (null: the current text). Whatever was shown before
    // is committed first when the translation or the language changes.
    void ShowText(qGlyphTranslation *translation, Norvane::Language *language);
    void CommitText();
    qGlyphTranslation *CurrentTranslation();
    void SetTextFormat(const QFont &font, const QColor &colour);
    QFont CurrentFont() const;
    QColor CurrentColor() const;
    void ApplyFont(const QFont &font);
    void ApplyColor(const QColor &colour);
    void SetDisplayOnly(bool on) { displayOnly = on; }
    QSize TextSize();

    Norvane::Language *ShownLanguage() const { return language; }
    // The translation shown, without committing.
    qGlyphTranslation *ShownTranslation() const { return translation; }

public Q_SLOTS:
    // 27 pastes a word's meaning at the caret, 28 links the selection to a word.
    virtual void HandleAction(Action action);

Q_SIGNALS:
    void RaiseAction(Action action);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    struct Span
    {
        int start;
        int end;
        qGlyphWord *target;
    };

    // The widget's text as stored ("\n" for breaks) and its linked spans in byte offsets;
    // only words the stored text links count as targets.
    QString PlainText(std::vector<Span> *spans) const;
    int ByteOffset(int position) const;
    QTextCharFormat LinkFormat(qGlyphWord *target) const;

    qGlyphTranslation *translation = nullptr;
    Norvane::Language *language = nullptr;
    QTextCharFormat plainFormat;
    QTextCharFormat linkFormat;
    qGlyphWord *lastClicked = nullptr;
    bool displayOnly = false;
    // The person chose the font or colour of the text shown.
    bool lookChosen = false;
};
