/*
 * Test double for the glyph manager that keeps everything the packs register so tests can read it
 * back afterwards. Languages are created on first request and held by the manager in a map keyed
 * by exact name. Each language owns its categories, creates its symbols on first request keyed by
 * the id's value, and each symbol points back to its language. An OCR is only present once a test
 * stores one in ocr or a pack calls RegisterOcr. That OCR merely records the files handed to it
 * and answers with a result the test chooses.
 */
#pragma once

// A small glyph manager that records what the packs register: languages with their
// group, flags, code, fonts, categories and symbols; an optional OCR that records the
// data files added to it.

#include "norvane/norvane.h"
#include "norvanestubs.h"

#include <QByteArray>
#include <QMap>
#include <QVector>

#include <memory>

class FakeLanguage;

// Keeps the category index and the pictures added by key so tests can inspect them; pictures added
// by file are not stored and get 0x50000 back.
class FakeSymbol : public StubSymbol
{
public:
    FakeSymbol(FakeLanguage *language, const SymbolId &id)
        : language_(language)
        , id_(id)
    {
    }
    const SymbolId *GetId() override { return &id_; }
    const int *GetCategory() override { return &category; }
    Norvane::Language *GetLanguage() override;
    // A null index sets the category to 0, while a symbol never given one keeps the -1 from its
    // field.
    Norvane::Symbol *SetCategory(const int *index) override
    {
        category = index ? *index : 0;
        return this;
    }
    int AddPixmapData(unsigned short key, const char *data, int size) override
    {
        // A second picture under the same key replaces the first.
        pictures[key] = QByteArray(data, size);
        return 0;
    }
    int AddPixmapFile(unsigned short, const char *) override { return 0x50000; }

    int category = -1;
    QMap<unsigned short, QByteArray> pictures;

private:
    FakeLanguage *language_;
    SymbolId id_;
};

class FakeLanguage : public StubLanguage
{
public:
    FakeLanguage(const QByteArray &name, const QByteArray &group)
        : name(name)
        , group(group)
    {
    }
    // Categories are raw allocations made in AddCategory, their names through qstrdup, so both are
    // released here with the matching delete forms.
    ~FakeLanguage()
    {
        for (LanguageCategory *c : categories) {
            delete[] c->name;
            delete c;
        }
    }
    const char *GetName() override { return name.constData(); }
    // Languages made through GetLanguage carry a null group, which comes back as nullptr rather
    // than an empty string.
    const char *GetGroup() override { return group.isNull() ? nullptr : group.constData(); }
    LanguageCategory *FindCategory(const int *index) override
    {
        return index && *index >= 0 && *index < categories.size() ? categories[*index] : nullptr;
    }
    // The new category's index is its position in the vector, so the first gets 0, the second 1,
    // and FindCategory returns it again for that index.
    LanguageCategory *AddCategory(const char *text) override
    {
        auto *c = new LanguageCategory{int(categories.size()), qstrdup(text), nullptr};
        categories << c;
        return c;
    }
    int GetFlags() override { return flags; }
    void SetFlags(int value) override { flags = value; }
    // Repeated requests for the same id value return the same symbol; FindSymbol below only looks
    // up and never creates.
    Norvane::Symbol *GetSymbol(const Norvane::Symbol::SymbolId *id) override
    {
        auto &slot = symbols[id->Value()];
        if (!slot)
            slot = std::make_shared<FakeSymbol>(this, *id);
        return slot.get();
    }
    Norvane::Symbol *FindSymbol(const Norvane::Symbol::SymbolId *id) override
    {
        auto it = symbols.find(id->Value());
        return it == symbols.end() ? nullptr : it->get();
    }
    int AddFont(const char *data, int size) override
    {
        fonts << QByteArray(data, size);
        return 0;
    }
    const char *GetCode() override { return code.constData(); }
    void SetCode(const char *value) override { code = value; }

    QByteArray name, group, code;
    int flags = -1;
    QVector<QByteArray> fonts;
    QVector<LanguageCategory *> categories;
    QMap<quint64, std::shared_ptr<FakeSymbol>> symbols;
};

// Defined after FakeLanguage is complete so the pointer converts to its Norvane::Language base.
inline Norvane::Language *FakeSymbol::GetLanguage()
{
    return language_;
}

class FakeOcr : public StubOcr
{
public:
    struct File
    {
        QByteArray language, code, extension;
        Norvane::OcrFileOpen open;
        Norvane::OcrFileClose close;
        Norvane::OcrFileCheck check;
    };
    // FakeManager::FindOcr matches a requested name against this one as a case-insensitive prefix.
    const char *GetName() override { return "Tesseract-3.2"; }
    int AddLanguageFile(const char *language, const char *code, const char *extension,
                        Norvane::OcrFileOpen open, Norvane::OcrFileClose close,
                        Norvane::OcrFileCheck check) override
    {
        // Every call appends, so adding the same file twice records it twice; the return value is
        // whatever the test put in result.
        files << File{language, code, extension, open, close, check};
        return result;
    }

    // Returns the first recorded file whose language and extension match exactly, case included,
    // or nullptr.
    const File *find(const char *language, const char *extension) const
    {
        for (const File &f : files)
            if (f.language == language && f.extension == extension)
                return &f;
        return nullptr;
    }

    QVector<File> files;
    int result = 0;
};

class FakeManager : public StubGlyphManager
{
public:
    Norvane::Language *GetLanguage(const char *name) override
    {
        // Creates the language with a null group on first request under this exact name; later
        // calls under the same name return the same object.
        auto &slot = languages[QByteArray(name)];
        if (!slot)
            slot = std::make_shared<FakeLanguage>(name, QByteArray());
        return slot.get();
    }
    // A language keeps the group it was first made with; asking for it under another group yields
    // nullptr, which lets a test claim a name for a foreign group before a pack runs.
    Norvane::Language *GetLanguageInGroup(const char *name, const char *group) override
    {
        auto &slot = languages[QByteArray(name)];
        if (!slot)
            slot = std::make_shared<FakeLanguage>(name, group);
        return slot->group == group ? slot.get() : nullptr;
    }
    Norvane::GlyphOcr *FindOcr(const char *name, const char *) override
    {
        // The requested name must be a case-insensitive prefix of the OCR's own name: "tesseract"
        // matches "Tesseract-3.2", "Tesseract-4" does not. The second argument is ignored.
        return ocr && qstrnicmp(ocr->GetName(), name, qstrlen(name)) == 0 ? ocr : nullptr;
    }
    int RegisterOcr(Norvane::GlyphOcr *value) override
    {
        ocr = value;
        return 0;
    }
    int RegisterPluginInfo(const PluginInfo *info) override
    {
        // Only the pointer is kept, so the info must stay alive as long as tests read infos.
        infos << info;
        return 0;
    }

    // Looks up without creating, unlike GetLanguage, so a missing language stays missing; names
    // must match exactly, case included.
    FakeLanguage *language(const char *name) const
    {
        auto it = languages.find(QByteArray(name));
        return it == languages.end() ? nullptr : it->get();
    }

    QMap<QByteArray, std::shared_ptr<FakeLanguage>> languages;
    QVector<const PluginInfo *> infos;
    // Not owned; the test that stores an OCR here keeps it alive.
    Norvane::GlyphOcr *ocr = nullptr;
};
