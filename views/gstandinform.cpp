/*
 * Open keeps the object it is given, refusing a non-glyph when a glyph is needed, and counts
 * opens. Close acts only once, raising the committed action before ActionFormClosed.
 */
#include "gstandinform.h"

#include "qglyph.h"

GStandInForm::GStandInForm(int committedKind, bool needsObject, QWidget *parent)
    : GForm(parent)
    , committedKind(committedKind)
    , needsObject(needsObject)
{
}

bool GStandInForm::Open(const QVariant &data)
{
    // Only the glyph form needs its object: a glyph.
    if (needsObject && !qvariant_cast<qGlyph *>(data))
        return false;
    object = data;
    ++opened;
    return true;
}

void GStandInForm::Close()
{
    if (closed)
        return;
    closed = true;
    if (committedKind >= 0 && object.isValid())
        Q_EMIT RaiseAction(Action(committedKind, this, object));
    Q_EMIT RaiseAction(Action(ActionFormClosed, this));
    hide();
    deleteLater();
}
