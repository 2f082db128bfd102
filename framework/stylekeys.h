#pragma once

// The static key strings of the style registry. The registry compares keys by address, so
// callers pass these very pointers; an equal text stored elsewhere finds nothing.
namespace StyleKey {

extern const char DefaultFont[];
extern const char DocViewPercentage[];
extern const char DocViewBackground[];
extern const char SelectDrawDone[];
extern const char SelectProcessing[];
extern const char Rectangle[];
extern const char RectangleDone[];
extern const char Polygon[];
extern const char PolygonDone[];
extern const char gButtonSettings[];
extern const char gInfoSettings[];
extern const char gDialogSettings[];
extern const char gAreaImageSettings[];
extern const char gImageSettings[];
extern const char gColorImageSettings[];
extern const char gGlyphSettings[];
extern const char gWordSettings[];
extern const char gTranslationSettings[];

constexpr int Count = 18;
// All keys in table order, DefaultFont first.
extern const char *const Table[Count];

} // namespace StyleKey
