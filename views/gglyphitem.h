#pragma once

#include "ggraphicsitem.h"
#include "stylerecords.h"

#include <QBrush>

class QPropertyAnimation;
class QStateMachine;

// A recognized glyph on the page: its outline filled with the colour of its best
// candidate's confidence (or a picture), animated between a normal, hover and clicked
// look; it can be dragged on the page and a click opens it for editing.
class GGlyphItem : public GPolygonItem
{
    Q_OBJECT
    Q_PROPERTY(QBrush mybrush READ MyBrush WRITE SetMyBrush)

public:
    using GGlyphItemProp = ::GGlyphItemProp;

    GGlyphItem(GGraphicsView *view, const QPointF &position);
    ~GGlyphItem() override;

    // 21: the hover look on or off.
    void HandleAction(const Action &action) override;
    bool ApplySettings(StyleBag *settings) override;
    bool SceneEvent(QEvent *event) override;

    // The fill colour slot of a best score among count colours; no candidate is slot 0.
    static int ColorIndex(bool hasCandidate, int score, int count);
    // The glyph's own low, high and border colours, where it has them, in place of the
    // style's: the page and the exported web page draw a glyph with the result.
    static void TakeOwnLook(const qGlyph *glyph, GGlyphItemProp &style);

    qGlyph *Glyph() const { return glyph; }
    QSizeF Size() const { return size; }
    QStateMachine *Machine() const { return machine; }
    QBrush MyBrush() const { return brush(); }
    void SetMyBrush(const QBrush &b) { setBrush(b); }

private:
    qGlyph *glyph = nullptr;
    QPropertyAnimation *animation = nullptr;
    QStateMachine *machine = nullptr;
    QSizeF size;
    QPointF pressPos;
    QPointF pressScenePos;
};
