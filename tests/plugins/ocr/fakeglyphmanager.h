/*
 * Provides in-memory languages, symbols, glyphs and OCR registration for the OCR plug-in tests.
 * The manager owns its languages, keyed by lower-cased name and created on first request unless
 * `locked` is set. Each language owns its symbols, keyed by the id's packed value; GetSymbol
 * creates a missing symbol, while FindSymbol only looks. Public fields expose the glyph
 * candidates, registered OCRs and plug-in infos, so tests can inspect what the plug-in did.
 */
#pragma once

// A small stand-in for the application's glyph manager, languages, symbols and glyphs, so
// the OCR plug-in can be tested on its own.

#include "norvanestubs.h"

#include <QByteArray>

#include <map>
#include <memory>
#include <string>
#include <vector>

class FakeSymbol : public StubSymbol
{
public:
    FakeSymbol(Norvane::Language *language, const SymbolId &id)
        : m_language(language)
        , m_id(id)
    {
    }
    const SymbolId *GetId() override { return &m_id; }
    const int *GetCategory() override { return &m_category; }
    Norvane::Language *GetLanguage() override { return m_language; }
    Symbol *SetCategory(const int *index) override
    {
        // A null index resets the category to 0 instead of keeping the old one.
        m_category = index ? *index : 0;
        return this;
    }

private:
    Norvane::Language *m_language;
    SymbolId m_id;
    int m_category = 0;
};

class FakeGlyph : public StubGlyph
{
public:
    // Copies each node of the caller's linked outline, then re-links the copies through the
    // vector's own storage. Re-linking only after every push_back matters, because the vector can
    // move its elements while it grows.
    explicit FakeGlyph(const GlyphPoint *outline)
    {
        for (const GlyphPoint *p = outline; p; p = p->next)
            points.push_back(*p);
        for (std::size_t i = 0; i < points.size(); ++i)
            points[i].next = i + 1 < points.size() ? &points[i + 1] : nullptr;
    }
    // An empty outline reports null, not a pointer into an empty vector.
    GlyphPoint *GetPoints() override { return points.empty() ? nullptr : points.data(); }
    int AddCandidate(Norvane::Symbol *symbol, unsigned char score) override
    {
        // A null symbol or a zero score is refused with 0x10000 and nothing is recorded; otherwise
        // the pair is appended and 0 is returned.
        if (!symbol || !score)
            return 0x10000;
        candidates.push_back({symbol, score});
        return 0;
    }
    // Removal is never performed: every call returns 0x30000 and the candidate list stays as it
    // was.
    int RemoveCandidate(Norvane::Symbol *) override { return 0x30000; }
    Norvane::Glyph *GetNext() override { return m_next; }
    void SetNext(Norvane::Glyph *next) override { m_next = next; }

    std::vector<GlyphPoint> points;
    std::vector<std::pair<Norvane::Symbol *, int>> candidates;

private:
    Norvane::Glyph *m_next = nullptr;
};

class FakeLanguage : public StubLanguage
{
public:
    explicit FakeLanguage(const char *name)
        : m_name(name)
    {
    }
    ~FakeLanguage() = default;
    const char *GetName() override { return m_name.c_str(); }
    int GetFlags() override { return m_flags; }
    void SetFlags(int flags) override { m_flags = flags; }
    Norvane::Symbol *GetSymbol(const Norvane::Symbol::SymbolId *id) override
    {
        // operator[] inserts an empty slot for an unseen value, which is filled at once, so
        // repeated calls with the same id return the same symbol.
        auto &symbol = m_symbols[id->Value()];
        if (!symbol)
            symbol = std::make_unique<FakeSymbol>(this, *id);
        return symbol.get();
    }
    Norvane::Symbol *FindSymbol(const Norvane::Symbol::SymbolId *id) override
    {
        // Looks the symbol up without inserting anything, unlike GetSymbol.
        auto found = m_symbols.find(id->Value());
        return found == m_symbols.end() ? nullptr : found->second.get();
    }
    Norvane::Glyph *CreateGlyph(const GlyphPoint *outline) override
    {
        // The language keeps no pointer to the new glyph; the caller owns it.
        return new FakeGlyph(outline);
    }

private:
    std::string m_name;
    int m_flags = 3;
    std::map<quint64, std::unique_ptr<FakeSymbol>> m_symbols;
};

class FakeGlyphManager : public StubGlyphManager
{
public:
    Norvane::Language *GetLanguage(const char *name) override
    {
        if (!name)
            return nullptr;
        // Lower-casing the key makes "Latin" and "latin" one language, which keeps the spelling of
        // the first request.
        const QByteArray key = QByteArray(name).toLower();
        auto &language = m_languages[key.toStdString()];
        // When locked, an unknown name yields null. The empty slot remains, so a request after
        // unlocking still creates the language.
        if (!language && !locked)
            language = std::make_unique<FakeLanguage>(name);
        return language.get();
    }
    Norvane::Language *GetLanguageInGroup(const char *name, const char *) override
    {
        return GetLanguage(name);
    }
    Norvane::GlyphOcr *FindOcr(const char *name, const char *) override
    {
        if (!name)
            return nullptr;
        for (Norvane::GlyphOcr *ocr : ocrs) {
            // Matches when a registered name starts with `name`, ignoring case; the first OCR
            // registered wins.
            if (QByteArray(ocr->GetName()).toLower().startsWith(QByteArray(name).toLower()))
                return ocr;
        }
        return nullptr;
    }
    int RegisterOcr(Norvane::GlyphOcr *ocr) override
    {
        if (!ocr)
            return 0x10000;
        // Duplicates are found by prefix, so "Ab" is refused once "Abc" is registered, while "Abc"
        // is accepted after "Ab".
        if (FindOcr(ocr->GetName(), nullptr))
            return 0x20000;
        ocrs.push_back(ocr);
        return 0;
    }
    int RegisterPluginInfo(const PluginInfo *info) override
    {
        // Keeps the pointer as given; this call never fails.
        infos.push_back(info);
        return 0;
    }

    bool locked = false;
    std::vector<Norvane::GlyphOcr *> ocrs;
    std::vector<const PluginInfo *> infos;

private:
    std::map<std::string, std::unique_ptr<FakeLanguage>> m_languages;
};
