#pragma once

#include "ggraphicsitem.h"
#include "stylerecords.h"

#include <QList>
#include <QPoint>
#include <QPointer>

#include <optional>

class GTranslationViewBase;
class GWordItem;
class QPropertyAnimation;
class QStateMachine;

// A translation shown in place on the page: a compact translation viewer hosted in a proxy
// item. It follows the translation's position, links itself to the items of the words the
// text links (so hovering it highlights them) and passes on what its viewer reports.
// The viewer deletes these items itself: the scene does not own them.
// Only a drag moves a translation (and keeps it inside the page); a new size of its text,
// after an edit or in another language, leaves it where it is.
class GTranslationItem : public GWidgetItem
{
    Q_OBJECT

public:
    using GTranslationItemProp = ::GTranslationItemProp;

    GTranslationItem(GGraphicsView *view, const QPointF &position);
    ~GTranslationItem() override;

    void HandleAction(const Action &action) override;
    bool ApplySettings(StyleBag *settings) override;
    // Posts ActionRemoveTranslation with the translation.
    void Activate() override;
    // 0: the selection mark goes and ActionTranslationEdited is posted.
    void SetState(int state) override;

    GTranslationViewBase *View() const { return hosted; }
    qGlyphTranslation *Translation() const { return translation; }
    QStateMachine *Machine() const { return machine; }
    // The word items this item's hover currently reaches.
    QList<GWordItem *> LinkedWordItems() const;
    QList<qGlyphWord *> LinkedWords() const { return linkedWords; }

private:
    void Unlink();
    // The proxy stands so that the text area's top-left is at the stored position.
    void MoveTo(int x, int y);

    GTranslationViewBase *hosted = nullptr;
    qGlyphTranslation *translation = nullptr;
    QPropertyAnimation *animation = nullptr;
    QStateMachine *machine = nullptr;
    QList<qGlyphWord *> linkedWords;
    QList<QPointer<GWordItem>> linkedItems;
    // The stored position the proxy was last put at; the viewer's drag changes the stored one.
    std::optional<QPoint> placed;
};
