/*
 * Each class answers its whole interface with constants. Pointers come back null, except
 * SetCategory, which returns the symbol itself, and the names, which are empty strings. Counts and
 * codes come back 0, setters keep nothing, and the translator reports 0x50000 from each
 * translation call along with empty language lists. No class holds state, so calls may come in any
 * order and repeat freely.
 */
#pragma once

// Do-nothing implementations of the plug-in interfaces. The fakes of the tests, benchmarks and
// fuzz targets derive from these and override only what they record or answer.

#include "norvane/glyph.h"
#include "norvane/glyphmanager.h"
#include "norvane/glyphocr.h"
#include "norvane/language.h"
#include "norvane/symbol.h"
#include "norvane/translator.h"

class StubSymbol : public Norvane::Symbol
{
public:
    const SymbolId *GetId() override { return nullptr; }
    const int *GetCategory() override { return nullptr; }
    Norvane::Language *GetLanguage() override { return nullptr; }
    // Returns the symbol itself, so a chained call continues on this object, while GetCategory
    // still answers null.
    Norvane::Symbol *SetCategory(const int *) override { return this; }
    int AddPixmapData(unsigned short, const char *, int) override { return 0; }
    int AddPixmapFile(unsigned short, const char *) override { return 0; }
    // A null next symbol ends any walk over a symbol list after this one.
    Norvane::Symbol *Next() override { return nullptr; }
};

class StubLanguage : public Norvane::Language
{
public:
    // The name and code come back as empty strings, not null; GetGroup, in contrast, returns null.
    const char *GetName() override { return ""; }
    const char *GetGroup() override { return nullptr; }
    LanguageCategory *FindCategory(const int *) override { return nullptr; }
    LanguageCategory *AddCategory(const char *) override { return nullptr; }
    int GetFlags() override { return 0; }
    // SetFlags keeps nothing, so GetFlags stays 0 after it.
    void SetFlags(int) override {}
    Norvane::Symbol *GetSymbol(const Norvane::Symbol::SymbolId *) override { return nullptr; }
    Norvane::Symbol *FindSymbol(const Norvane::Symbol::SymbolId *) override { return nullptr; }
    Norvane::Glyph *CreateGlyph(const GlyphPoint *) override { return nullptr; }
    Norvane::Symbol *FirstSymbol() override { return nullptr; }
    Norvane::GlyphWord *CreateGlyphWord() override { return nullptr; }
    int AddFont(const char *, int) override { return 0; }
    const char *GetCode() override { return ""; }
    void SetCode(const char *) override {}
};

class StubGlyph : public Norvane::Glyph
{
public:
    GlyphCandidate *GetCandidates() override { return nullptr; }
    GlyphPoint *GetPoints() override { return nullptr; }
    int AddCandidate(Norvane::Symbol *, unsigned char) override { return 0; }
    int RemoveCandidate(Norvane::Symbol *) override { return 0; }
    Norvane::Glyph *GetNext() override { return nullptr; }
    // SetNext discards its argument, so GetNext stays null and a chain built from stub glyphs
    // never grows past one element.
    void SetNext(Norvane::Glyph *) override {}
};

class StubOcr : public Norvane::GlyphOcr
{
public:
    const char *GetName() override { return ""; }
    const char **GetLanguages() override { return nullptr; }
    int SetLanguage(const char *, Norvane::Language *) override { return 0; }
    int AddLanguageData(const char *, const char *, const char *, const char *, int) override
    {
        return 0;
    }
    int AddLanguageFile(const char *, const char *, const char *, Norvane::OcrFileOpen,
                        Norvane::OcrFileClose, Norvane::OcrFileCheck) override
    {
        return 0;
    }
    // SetImage and every recognition and erase call return 0 without writing to their
    // out-parameters, which keep whatever the caller put in them.
    int SetImage(const unsigned char *, int, int, int) override { return 0; }
    int Recognize(const OcrRect *, Norvane::Glyph **, OcrTextBlock **, int) override { return 0; }
    int DetectText(int **, int *, int, int) override { return 0; }
    int EraseText(const OcrRect *, OcrImageTile *) override { return 0; }
    int RecognizeAndErase(const OcrRect *, Norvane::Glyph **, OcrTextBlock **, OcrImageTile **,
                          int) override
    {
        return 0;
    }
};

// Offers no translation and lists no languages.
class StubTranslator : public Norvane::Translator
{
public:
    const char *GetName() override { return ""; }
    // Each translation and lookup call returns 0x50000 and leaves its result pointer as the caller
    // passed it.
    int TranslateGlyphs(Norvane::Glyph *, Norvane::Language *, Norvane::GlyphWord ***) override
    {
        return 0x50000;
    }
    const char **GetSourceLanguages(int *count) override { return NoNames(count); }
    const char **GetTargetLanguages(int *count) override { return NoNames(count); }
    int LookupWords(Norvane::Language *, const char *, Norvane::Language *,
                    Norvane::GlyphWord ***) override
    {
        return 0x50000;
    }
    int TranslateWord(Norvane::GlyphWord *, Norvane::Language **, int) override { return 0x50000; }
    int TranslateTranslation(Norvane::GlyphTranslation *, Norvane::Language **, int) override
    {
        return 0x50000;
    }

private:
    static const char **NoNames(int *count)
    {
        *count = 0;
        // The count is set to zero, yet each call returns a new one-slot array, so the list
        // pointer itself is never null.
        return new const char *[1];
    }
};

class StubGlyphManager : public Norvane::GlyphManager
{
public:
    // Lookups find nothing, and registrations return 0 without storing the object, so a later Find
    // call still gives null.
    Norvane::Language *GetLanguage(const char *) override { return nullptr; }
    Norvane::Language *GetLanguageInGroup(const char *, const char *) override { return nullptr; }
    Norvane::GlyphOcr *FindOcr(const char *, const char *) override { return nullptr; }
    int RegisterOcr(Norvane::GlyphOcr *) override { return 0; }
    Norvane::Translator *FindTranslator(const char *, const char *) override { return nullptr; }
    Norvane::Translator *FindTranslatorByName(const char *) override { return nullptr; }
    int RegisterTranslator(Norvane::Translator *) override { return 0; }
    Norvane::NorvaneAccount *FindAccount(const char *) override { return nullptr; }
    int RegisterAccount(Norvane::NorvaneAccount *) override { return 0; }
    int RegisterPluginInfo(const PluginInfo *) override { return 0; }
};
