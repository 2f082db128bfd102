#pragma once

#include "norvane/language.h"
#include "property.h"

#include <QMetaType>
#include <QStringList>

#include <cstdint>

class qSymbol;

// The application's language: name, group, ISO 639 code, flags, categories, script fonts
// and the symbols, held in a bag keyed by the id's 64-bit value (so in id order).
class qLanguage : public Norvane::Language, public Property<std::uint64_t, Norvane::Symbol *>
{
public:
    explicit qLanguage(const char *name);
    ~qLanguage() override;

    const char *GetName() override;
    const char *GetGroup() override;
    LanguageCategory *FindCategory(const int *index) override;
    LanguageCategory *AddCategory(const char *name) override;
    int GetFlags() override;
    void SetFlags(int flags) override;
    Norvane::Symbol *GetSymbol(const Norvane::Symbol::SymbolId *id) override;
    Norvane::Symbol *FindSymbol(const Norvane::Symbol::SymbolId *id) override;
    Norvane::Glyph *CreateGlyph(const GlyphPoint *outline) override;
    Norvane::Symbol *FirstSymbol() override;
    Norvane::GlyphWord *CreateGlyphWord() override;
    int AddFont(const char *data, int size) override;
    const char *GetCode() override;
    void SetCode(const char *code) override;

    // 0x10000 for null; 0x20000 when a group was set before.
    virtual int SetGroup(const char *group);

    LanguageCategory *Categories() const { return m_categories; }
    // Families of the fonts registered for the language's script.
    const QStringList &Fonts() const { return m_fonts; }

private:
    char *m_name = nullptr;
    char *m_group = nullptr;
    char m_code[9] = {}; // eight bytes of code and a terminator that is never overwritten
    LanguageCategory *m_categories = nullptr;
    int m_flags = 3;
    QStringList m_fonts;
};

Q_DECLARE_METATYPE(Norvane::Language *)
