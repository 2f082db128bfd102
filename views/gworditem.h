#pragma once

#include "ggraphicsitem.h"
#include "stylerecords.h"

#include <QFont>
#include <QList>
#include <QPointer>

class GGlyphItem;
class QPropertyAnimation;
class QStateMachine;

// A word on the page: the text of its meaning in the display language, coloured by the
// meaning's confidence. Hovering it highlights its glyphs; it can be dragged, and a click
// opens it for editing.
class GWordItem : public GTextItem
{
    Q_OBJECT
    Q_PROPERTY(QFont myfont READ MyFont WRITE SetMyFont)

public:
    using GWordItemProp = ::GWordItemProp;

    GWordItem(GGraphicsView *view, const QPointF &position);
    ~GWordItem() override;

    // 54: hover look on or off; 40: the glyph leaves the word.
    void HandleAction(const Action &action) override;
    bool ApplySettings(StyleBag *settings) override;
    bool SceneEvent(QEvent *event) override;

    qGlyphWord *Word() const { return word; }
    // The colour slot of a meaning's confidence among count colours: the one rule by which the
    // page, the exported web page and the exported PDF colour a word.
    static int ColorIndex(int confidence, int count);
    // The word's own colours and fonts, where it has them, in place of the style's: the page
    // and both exports draw a word with the result.
    static void TakeOwnLook(const qGlyphWord *word, GWordItemProp &style);
    QSizeF Size() const { return size; }
    QStateMachine *Machine() const { return machine; }
    // The glyph items this word's hover currently reaches.
    QList<GGlyphItem *> LinkedGlyphItems() const;
    QFont MyFont() const { return font(); }
    void SetMyFont(const QFont &f) { setFont(f); }

public Q_SLOTS:
    void MyItemHover(bool state);

private:
    void ShowMeaning(Norvane::Language *language);
    void Unlink();
    QPointF PlaceWithoutPosition(const QFont &font);

    qGlyphWord *word = nullptr;
    QPropertyAnimation *animation = nullptr;
    QStateMachine *machine = nullptr;
    QPointF pressPos;
    QPointF pressScenePos;
    QSizeF size;
    QList<QPointer<GGlyphItem>> linked;
};
