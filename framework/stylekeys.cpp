/*
 * Defines each style key once as its own array, so each key has one fixed address for the registry
 * to compare. Table lists the same arrays in a fixed order for code that walks every key by index.
 */
#include "stylekeys.h"

namespace StyleKey {

const char DefaultFont[] = "DefaultFont";
const char DocViewPercentage[] = "DocViewPercentage";
const char DocViewBackground[] = "DocViewBackground";
const char SelectDrawDone[] = "SelectDrawDone";
const char SelectProcessing[] = "SelectProcessing";
const char Rectangle[] = "Rectangle";
const char RectangleDone[] = "RectangleDone";
const char Polygon[] = "Polygon";
const char PolygonDone[] = "PolygonDone";
const char gButtonSettings[] = "gButtonSettings";
const char gInfoSettings[] = "gInfoSettings";
const char gDialogSettings[] = "gDialogSettings";
const char gAreaImageSettings[] = "gAreaImageSettings";
const char gImageSettings[] = "gImageSettings";
const char gColorImageSettings[] = "gColorImageSettings";
const char gGlyphSettings[] = "gGlyphSettings";
const char gWordSettings[] = "gWordSettings";
const char gTranslationSettings[] = "gTranslationSettings";

// Must hold exactly Count (18) entries with DefaultFont first. An entry left out would be
// value-initialised to null in this Count-sized array.
const char *const Table[Count] = {
    DefaultFont,        DocViewPercentage, DocViewBackground,
    SelectDrawDone,     SelectProcessing,  Rectangle,
    RectangleDone,      Polygon,           PolygonDone,
    gButtonSettings,    gInfoSettings,     gDialogSettings,
    gAreaImageSettings, gImageSettings,    gColorImageSettings,
    gGlyphSettings,     gWordSettings,     gTranslationSettings,
};

} // namespace StyleKey
