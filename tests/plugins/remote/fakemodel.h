/*
 * Minimal implementations of the model interfaces for translator tests. The manager creates
 * languages by name on request, ignoring case, and asks each registered translator for its source
 * and target languages at once; its locked flag turns that creation off. Languages create symbols
 * on first request by id value and hand out new words unless refuseWords is set. Words record
 * glyphs and keep their own copies of meaning texts, and GlyphChain owns glyphs and links each to
 * the next as they are added.
 */
#pragma once

// Small stand-ins for the model objects a translator sees through the plug-in interfaces:
// languages with symbols, glyphs with outlines and candidates, words that record what they
// were given, and a manager that records registrations.

#include "norvane/glyph.h"
#include "norvane/glyphmanager.h"
#include "norvane/glyphword.h"
#include "norvane/language.h"
#include "norvane/symbol.h"
#include "norvane/translator.h"

#include <QByteArray>
#include <QList>

#include <map>
#include <memory>
#include <vector>

class FakeLanguage;

// Has no category, refuses pictures with 0x50000 and ends any symbol walk at once through Next
// returning nullptr.
class FakeSymbol : public Norvane::Symbol
{
public:
    FakeSymbol(FakeLanguage *language, const SymbolId &id)
        : m_language(language)
        , m_id(id)
    {
    }
    const SymbolId *GetId() override { return &m_id; }
    const int *GetCategory() override { return nullptr; }
    Norvane::Language *GetLanguage() override;
    Symbol *SetCategory(const int *) override { return this; }
    int AddPixmapData(unsigned short, const char *, int) override { return 0x50000; }
    int AddPixmapFile(unsigned short, const char *) override { return 0x50000; }
    Symbol *Next() override { return nullptr; }

private:
    FakeLanguage *m_language;
    SymbolId m_id;
};

// One AddGlyph call: the glyph and the first eight bytes of its symbol id, or an empty array when
// no id was given.
struct WordRecord
{
    Norvane::Glyph *glyph;
    QByteArray code;
};

class FakeWord : public Norvane::GlyphWord
{
public:
    explicit FakeWord(Norvane::Language *language)
        : m_language(language)
    {
    }
    // Ignores the language asked for and returns the first meaning added, or nullptr before any.
    Norvane::WordMeaning *GetMeaning(Norvane::Language *) override
    {
        return meanings.empty() ? nullptr : &meanings.front();
    }
    Norvane::Language *GetLanguage() override { return m_language; }
    int AddGlyph(Norvane::Glyph *glyph, const Norvane::Symbol::SymbolId *id) override
    {
        glyphs.push_back(
            {glyph, id ? QByteArray(reinterpret_cast<const char *>(id->bytes), 8) : QByteArray()});
        return 0;
    }
    // The text is copied into texts and the stored meaning points at that copy, so the caller's
    // buffer need not outlive the call.
    int AddMeaning(const Norvane::WordMeaning *meaning) override
    {
        texts.push_back(QByteArray(meaning->text, meaning->length));
        meanings.push_back(*meaning);
        meanings.back().text = texts.back().data();
        return 0;
    }
    bool SetDefaultMeaning(Norvane::Language *) override { return false; }
    void SetPosition(int, int) override {}
    // Always reports position (0, 0); SetPosition stores nothing.
    int *GetPosition(int out[2]) override
    {
        out[0] = out[1] = 0;
        return out;
    }

    std::vector<WordRecord> glyphs;
    std::vector<Norvane::WordMeaning> meanings;
    std::vector<QByteArray> texts;

private:
    Norvane::Language *m_language;
};

// Has no group, categories, flags or code; only symbols and words do anything.
class FakeLanguage : public Norvane::Language
{
public:
    explicit FakeLanguage(const QByteArray &name)
        : m_name(name)
    {
    }
    const char *GetName() override { return m_name.constData(); }
    const char *GetGroup() override { return nullptr; }
    LanguageCategory *FindCategory(const int *) override { return nullptr; }
    LanguageCategory *AddCategory(const char *) override { return nullptr; }
    int GetFlags() override { return 0; }
    void SetFlags(int) override {}
    // Created on first request and owned here; later requests for the same id value return the
    // same symbol.
    Norvane::Symbol *GetSymbol(const Norvane::Symbol::SymbolId *id) override
    {
        auto &slot = m_symbols[id->Value()];
        if (!slot)
            slot.reset(new FakeSymbol(this, *id));
        return slot.get();
    }
    Norvane::Symbol *FindSymbol(const Norvane::Symbol::SymbolId *id) override
    {
        auto it = m_symbols.find(id->Value());
        return it == m_symbols.end() ? nullptr : it->second.get();
    }
    Norvane::Glyph *CreateGlyph(const GlyphPoint *) override { return nullptr; }
    Norvane::Symbol *FirstSymbol() override { return nullptr; }
    // Each call allocates a new FakeWord and keeps no pointer to it; with refuseWords set it
    // returns nullptr instead.
    Norvane::GlyphWord *CreateGlyphWord() override
    {
        return refuseWords ? nullptr : new FakeWord(this);
    }
    int AddFont(const char *, int) override { return 0; }
    const char *GetCode() override { return ""; }
    void SetCode(const char *) override {}

    // Shortcut for tests: turns a text code into an id and gets or creates that symbol.
    Norvane::Symbol *symbol(const char *code)
    {
        const auto id = Norvane::Symbol::SymbolId::FromText(code);
        return GetSymbol(&id);
    }

    bool refuseWords = false;

private:
    QByteArray m_name;
    std::map<quint64, std::unique_ptr<FakeSymbol>> m_symbols;
};

// Defined here, once FakeLanguage is complete, so the pointer converts to its base.
inline Norvane::Language *FakeSymbol::GetLanguage()
{
    return m_language;
}

class FakeGlyph : public Norvane::Glyph
{
public:
    // An outline whose centre is (x, y): a diamond around it (a single point at the edge);
    // x = ~0u makes a glyph without outline.
    FakeGlyph(unsigned x, unsigned y)
    {
        if (x == ~0u)
            return;
        // With x or y at 0 the diamond's x - 1 or y - 1 would wrap around as unsigned, so such a
        // glyph gets only its centre point.
        if (x == 0 || y == 0) {
            m_points.push_back({x, y, nullptr});
            return;
        }
        // For (10, 20) the outline runs (9, 20), (10, 19), (11, 20), (10, 21), linked in that
        // order with the last next left null.
        const unsigned xs[4] = {x - 1, x, x + 1, x};
        const unsigned ys[4] = {y, y - 1, y, y + 1};
        for (int i = 0; i < 4; ++i)
            m_points.push_back({xs[i], ys[i], nullptr});
        // The links point into m_points, so no point may be appended after this.
        for (int i = 0; i < 3; ++i)
            m_points[size_t(i)].next = &m_points[size_t(i + 1)];
    }
    GlyphCandidate *GetCandidates() override
    {
        // AddCandidate may move the vector, so the next links are rebuilt on every call; the last
        // candidate's next stays nullptr as added.
        for (size_t i = 0; i + 1 < m_candidates.size(); ++i)
            m_candidates[i].next = &m_candidates[i + 1];
        return m_candidates.empty() ? nullptr : &m_candidates.front();
    }
    GlyphPoint *GetPoints() override { return m_points.empty() ? nullptr : &m_points.front(); }
    int AddCandidate(Norvane::Symbol *symbol, unsigned char score) override
    {
        m_candidates.push_back({symbol, score, nullptr});
        return 0;
    }
    // Removes nothing and answers 0x30000.
    int RemoveCandidate(Norvane::Symbol *) override { return 0x30000; }
    Norvane::Glyph *GetNext() override { return m_next; }
    void SetNext(Norvane::Glyph *next) override { m_next = next; }

private:
    std::vector<GlyphPoint> m_points;
    std::vector<GlyphCandidate> m_candidates;
    Norvane::Glyph *m_next = nullptr;
};

// Owns glyphs and chains them in the order made.
class GlyphChain
{
public:
    // Glyphs are linked in the order added: each new one becomes the previous one's next. score
    // goes in as unsigned char, so only 0 to 255 arrive unchanged.
    FakeGlyph *add(unsigned x, unsigned y, Norvane::Symbol *symbol = nullptr, int score = 100)
    {
        m_glyphs.emplace_back(new FakeGlyph(x, y));
        FakeGlyph *g = m_glyphs.back().get();
        if (symbol)
            g->AddCandidate(symbol, static_cast<unsigned char>(score));
        if (m_glyphs.size() > 1)
            m_glyphs[m_glyphs.size() - 2]->SetNext(g);
        return g;
    }
    Norvane::Glyph *first() const { return m_glyphs.empty() ? nullptr : m_glyphs.front().get(); }
    // No range check: i must be below the number of glyphs added.
    Norvane::Glyph *at(int i) const { return m_glyphs[size_t(i)].get(); }

private:
    std::vector<std::unique_ptr<FakeGlyph>> m_glyphs;
};

class FakeManager : public Norvane::GlyphManager
{
public:
    // Lookup ignores case; a null name or a locked manager only finds existing languages and never
    // creates one.
    Norvane::Language *GetLanguage(const char *name) override
    {
        if (!name || locked)
            return find(name);
        if (Norvane::Language *l = find(name))
            return l;
        languages.emplace_back(new FakeLanguage(name));
        return languages.back().get();
    }
    // Ignores the group and never creates.
    Norvane::Language *GetLanguageInGroup(const char *name, const char *) override
    {
        return find(name);
    }
    Norvane::GlyphOcr *FindOcr(const char *, const char *) override { return nullptr; }
    int RegisterOcr(Norvane::GlyphOcr *) override { return 0; }
    Norvane::Translator *FindTranslator(const char *, const char *) override { return nullptr; }
    // Matches the translator's name ignoring case; the first match wins.
    Norvane::Translator *FindTranslatorByName(const char *name) override
    {
        for (Norvane::Translator *t : translators) {
            if (qstricmp(t->GetName(), name) == 0)
                return t;
        }
        return nullptr;
    }
    int RegisterTranslator(Norvane::Translator *translator) override
    {
        // Like the application's manager: the languages are asked for at once.
        translators << translator;
        // Sources first, then targets. Each array is released with delete[], so translators must
        // allocate it with new[], while the names in it are left alone.
        for (bool targets : {false, true}) {
            int count = 0;
            const char **names = targets ? translator->GetTargetLanguages(&count)
                                         : translator->GetSourceLanguages(&count);
            for (int i = 0; i < count; ++i)
                GetLanguage(names[i]);
            delete[] names;
        }
        return 0;
    }
    Norvane::NorvaneAccount *FindAccount(const char *) override { return nullptr; }
    int RegisterAccount(Norvane::NorvaneAccount *) override { return 0; }
    // Keeps the pointer only.
    int RegisterPluginInfo(const PluginInfo *info) override
    {
        infos << info;
        return 0;
    }

    // Linear search by name ignoring case; a null name finds nothing.
    FakeLanguage *find(const char *name)
    {
        for (auto &l : languages) {
            if (name && qstricmp(l->GetName(), name) == 0)
                return l.get();
        }
        return nullptr;
    }

    // When true, GetLanguage and registration no longer add languages, so a test can present a
    // manager that lacks some of the languages a translator names.
    bool locked = false;
    std::vector<std::unique_ptr<FakeLanguage>> languages;
    QList<Norvane::Translator *> translators;
    QList<const PluginInfo *> infos;
};
