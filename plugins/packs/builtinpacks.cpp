// The five language packs built into the executable and their entry points.

#include "builtinpacks.h"

#include "languagepack.h"

#include "norvane/pluginentry.h"

namespace {

// Each entry pairs a language name with its ISO 639 code; LanguagePack::Entry looks the name up in
// the glyph manager and sets the code, skipping names the manager does not know, so the spelling
// must match the manager's own, such as the "HieroGlyph" languagepack.cpp also uses.
const LanguageCodeEntry HieroglyphCodes[] = {{"Ancient Greek", "grc"}, {"HieroGlyph", "egy"}};

const LanguageCodeEntry AfricanCodes[]
    = {{"Afrikaans", "af"}, {"Arabic", "ar"}, {"Hebrew", "he"}, {"Swahili", "sw"}};

const LanguageCodeEntry PacificCodes[] = {{"Malay", "ms"}, {"Tagalog", "tl"}};

const LanguageCodeEntry AsianCodes[]
    = {{"Azerbaijani", "az"}, {"Belarusian", "be"}, {"Bengali", "bn"},   {"Chinese", "zh"},
       {"Hindi", "hi"},       {"Japanese", "ja"},   {"Kannada", "kn"},   {"Korean", "ko"},
       {"Russian", "ru"},     {"Tamil", "ta"},      {"Telugu", "te"},    {"Thai", "th"},
       {"Turkish", "tr"},     {"Ukrainian", "uk"},  {"Vietnamese", "vi"}};

const LanguageCodeEntry EuropeanCodes[]
    = {{"Albanian", "sq"},  {"Bulgarian", "bg"}, {"Czech", "cs"},      {"Danish", "da"},
       {"Dutch", "nl"},     {"English", "en"},   {"Estonian", "et"},   {"Finnish", "fi"},
       {"French", "fr"},    {"German", "de"},    {"Greek", "el"},      {"Hungarian", "hu"},
       {"Italian", "it"},   {"Latvian", "lv"},   {"Lithuanian", "lt"}, {"Macedonian", "mk"},
       {"Norwegian", "no"}, {"Polish", "pl"},    {"Portuguese", "pt"}, {"Romanian", "ro"},
       {"Serbian", "sr"},   {"Slovakian", "sk"}, {"Spanish", "es"},    {"Swedish", "sv"}};

// Yields an array's length at compile time so each table's codeCount follows its list:
// count(HieroglyphCodes) is 2, count(AsianCodes) 15, count(EuropeanCodes) 24.
template<int N> constexpr int count(const LanguageCodeEntry (&)[N])
{
    return N;
}

// Indexed by BuiltinPack value in BuiltinLanguagePack, so the rows must stay in the enum's order.
// Only the hieroglyph row sets gardinerSigns, which makes its Entry load the sign pictures too.
// Each pack keeps a reference to its row, which lives for the whole program.
const LanguagePackTable Tables[] = {
    {":/tessdata_ancient/ocr/", "Ancient Languages", "Hieroglyph Language",
     "Enables the user to recognize some symbols of Ancient Egyptian Hieroglyph, Ancient Greek.",
     HieroglyphCodes, count(HieroglyphCodes), true},
    {":/tessdata_africa/ocr/", "African Languages", "African Languages",
     "Enables the user to recognize some languages in African such as Arabian, Hebrew, Swahili "
     "and many more.",
     AfricanCodes, count(AfricanCodes), false},
    {":/tessdata_pacific/ocr/", "Pacific Languages", "Pacific Languages",
     "Enables the user to recognize some Austronesian languages such as Malay and Tagalog.",
     PacificCodes, count(PacificCodes), false},
    {":/tessdata_asia/ocr/", "Asian Languages", "Asian Languages",
     "Enables the user to recognize some languages in Asia such as Japonese, Chinese and many "
     "more.",
     AsianCodes, count(AsianCodes), false},
    {":/tessdata_eu/ocr/", "European Languages", "European Languages",
     "Enables the user to recognize some European languages as English, French, German and many "
     "more.",
     EuropeanCodes, count(EuropeanCodes), false},
};

// The OCR's callbacks are plain functions: one set per pack, each bound to its pack.
template<int Pack> struct Slot
{
    // Each Slot<Pack> instantiation has its own static functions, so bare function pointers reach
    // the right pack through the template argument alone.
    static void open(const char *language, const char *extension, const char **data, int *size)
    {
        BuiltinLanguagePack(BuiltinPack(Pack)).Open(language, extension, data, size);
    }
    static void close(const char *language, const char *extension)
    {
        BuiltinLanguagePack(BuiltinPack(Pack)).Close(language, extension);
    }
    static int check(const char *language)
    {
        return BuiltinLanguagePack(BuiltinPack(Pack)).Check(language);
    }
    // Each pack copies this set when built, and Init hands its three pointers to the OCR with each
    // data file.
    static constexpr LanguagePackCallbacks callbacks{&open, &close, &check};
};

} // namespace

LanguagePack &BuiltinLanguagePack(BuiltinPack pack)
{
    // Built on the first call and destroyed at program exit, when each destructor runs Destroy to
    // unmap any file still open.
    static LanguagePack packs[] = {
        {Tables[HieroglyphPack], Slot<HieroglyphPack>::callbacks},
        {Tables[AfricanPack], Slot<AfricanPack>::callbacks},
        {Tables[PacificPack], Slot<PacificPack>::callbacks},
        {Tables[AsianPack], Slot<AsianPack>::callbacks},
        {Tables[EuropeanPack], Slot<EuropeanPack>::callbacks},
    };
    // There is no range check: pack must be one of the five enumerators.
    return packs[pack];
}

QStringList BuiltinDiskFileNames(const QString &language)
{
    QStringList names;
    // Relies on the enumerators running contiguously from HieroglyphPack to EuropeanPack. A pack
    // with no folder for the language adds nothing, so the result gathers the names from whichever
    // pack holds it.
    for (int pack = HieroglyphPack; pack <= EuropeanPack; ++pack)
        names << BuiltinLanguagePack(BuiltinPack(pack)).DiskFileNames(language);
    return names;
}

// Defines the three exported entry points of one pack, named after prefix, each forwarding to that
// pack's instance; the destroy entry ignores its manager, as Destroy only drops the pack's own
// files.
#define QUILLORA_BUILTIN_PACK(prefix, pack)                                                        \
    int prefix##_GlyphPluginEntry(Norvane::GlyphManager *manager)                                  \
    {                                                                                              \
        return BuiltinLanguagePack(pack).Entry(manager);                                           \
    }                                                                                              \
    int prefix##_GlyphPluginInit(Norvane::GlyphManager *manager)                                   \
    {                                                                                              \
        return BuiltinLanguagePack(pack).Init(manager);                                            \
    }                                                                                              \
    int prefix##_GlyphPluginDestroy(Norvane::GlyphManager *)                                       \
    {                                                                                              \
        return BuiltinLanguagePack(pack).Destroy();                                                \
    }

// One expansion per pack gives Hieroglyph_GlyphPluginEntry and its siblings, the names declared in
// norvane/pluginentry.h.
QUILLORA_BUILTIN_PACK(Hieroglyph, HieroglyphPack)
QUILLORA_BUILTIN_PACK(African, AfricanPack)
QUILLORA_BUILTIN_PACK(Pacific, PacificPack)
QUILLORA_BUILTIN_PACK(Asian, AsianPack)
QUILLORA_BUILTIN_PACK(European, EuropeanPack)
