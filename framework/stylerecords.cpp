/*
 * Provides equality for the gradient record and registers every style record's metatype under its
 * item-scoped name.
 */
#include "stylerecords.h"

bool operator==(const GLiniarGradient &a, const GLiniarGradient &b)
{
    // Equality compares all six fields, so a field added to the struct must be added here too.
    return a.start == b.start && a.finalStop == b.finalStop && a.startColor == b.startColor
           && a.stopColor == b.stopColor && a.labelFont == b.labelFont
           && a.labelColor == b.labelColor;
}

void RegisterStyleRecordTypes()
{
    // Each call runs qt_metatype_id, which registers the type on first use and caches the id.
    qMetaTypeId<GLiniarGradient>();
    qMetaTypeId<GSelectAreaProp>();
    qMetaTypeId<GSelectPolyProp>();
    qMetaTypeId<GButtonItemProp>();
    qMetaTypeId<GDialogItemProp>();
    qMetaTypeId<GInfoItemProp>();
    qMetaTypeId<GImageItemProp>();
    qMetaTypeId<GAreaImageItemProp>();
    qMetaTypeId<GColorImageItemProp>();
    qMetaTypeId<GGlyphItemProp>();
    qMetaTypeId<GWordItemProp>();
    qMetaTypeId<GTranslationItemProp>();
}
