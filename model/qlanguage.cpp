/*
 * Implements the language: symbols live in the inherited Property bag, keyed by the id's 64-bit
 * value and deleted through DeleteSymbol. GetSymbol also links each new symbol into a next chain
 * in id order. Categories are a singly linked list owned by the language, and their names are
 * freed in the destructor.
 */
#include "qlanguage.h"

#include "commonhelpers.h"
#include "qglyph.h"
#include "qglyphword.h"
#include "qsymbol.h"

#include <QFontDatabase>

#include <cstring>

namespace {

Norvane::Symbol *KeepSymbol(Norvane::Symbol *symbol)
{
    return symbol;
}

// The cast holds for every symbol that GetSymbol puts in the bag.
void DeleteSymbol(Norvane::Symbol *symbol)
{
    delete static_cast<qSymbol *>(symbol);
}

} // namespace

qLanguage::qLanguage(const char *name)
    : Property(KeepSymbol, DeleteSymbol)
    , m_name(NewText(name ? name : ""))
{
}

qLanguage::~qLanguage()
{
    delete[] m_name;
    delete[] m_group;
    while (m_categories) {
        LanguageCategory *next = m_categories->next;
        delete[] m_categories->name;
        delete m_categories;
        m_categories = next;
    }
    // The symbol bag deletes the symbols.
}

const char *qLanguage::GetName()
{
    return m_name;
}

const char *qLanguage::GetGroup()
{
    return m_group;
}

// Categories are matched by their stored index, not by list position.
LanguageCategory *qLanguage::FindCategory(const int *index)
{
    if (!index)
        return nullptr;
    for (LanguageCategory *c = m_categories; c; c = c->next) {
        if (c->index == *index)
            return c;
    }
    return nullptr;
}

// The first category gets index 0 and each later one the last index plus 1. Example: with indices
// 0, 1 and 2, the new category gets 3.
LanguageCategory *qLanguage::AddCategory(const char *name)
{
    auto *category = new LanguageCategory{0, NewText(name ? name : ""), nullptr};
    if (!m_categories) {
        m_categories = category;
        return category;
    }
    LanguageCategory *last = m_categories;
    while (last->next)
        last = last->next;
    category->index = last->index + 1;
    last->next = category;
    return category;
}

int qLanguage::GetFlags()
{
    return m_flags;
}

void qLanguage::SetFlags(int flags)
{
    m_flags = flags;
}

// Returns the stored symbol for a known id, so each id has one object. Example: with ids 5 and 9
// stored, adding 7 links 7 to 9 and 5 to 7. A new lowest id links only forward, and FirstSymbol
// still finds it through the bag's order.
Norvane::Symbol *qLanguage::GetSymbol(const Norvane::Symbol::SymbolId *id)
{
    if (!id)
        return nullptr;
    if (Norvane::Symbol *existing = FindSymbol(id))
        return existing;

    auto *symbol = new qSymbol(this, id);
    const std::uint64_t key = id->Value();
    // Link the symbol between its neighbours in id order.
    auto after = Entries().upper_bound(key);
    if (after != Entries().end())
        symbol->SetNext(static_cast<qSymbol *>(after->second));
    if (after != Entries().begin()) {
        auto before = std::prev(after);
        static_cast<qSymbol *>(before->second)->SetNext(symbol);
    }
    Set(key, symbol);
    return symbol;
}

Norvane::Symbol *qLanguage::FindSymbol(const Norvane::Symbol::SymbolId *id)
{
    if (!id)
        return nullptr;
    Norvane::Symbol *symbol = nullptr;
    Get(id->Value(), symbol);
    return symbol;
}

Norvane::Glyph *qLanguage::CreateGlyph(const GlyphPoint *outline)
{
    return new qGlyph(outline);
}

Norvane::Symbol *qLanguage::FirstSymbol()
{
    return IsEmpty() ? nullptr : begin()->second;
}

Norvane::GlyphWord *qLanguage::CreateGlyphWord()
{
    return new qGlyphWord(this);
}

// 0x400 for empty data or a font Qt rejects. Otherwise the new families are appended to m_fonts.
int qLanguage::AddFont(const char *data, int size)
{
    if (!data || size <= 0)
        return 0x400;
    const int id = QFontDatabase::addApplicationFontFromData(QByteArray(data, size));
    if (id < 0)
        return 0x400;
    m_fonts += QFontDatabase::applicationFontFamilies(id);
    return 0;
}

const char *qLanguage::GetCode()
{
    return m_code;
}

// At most eight bytes are copied and the rest stay zero, so "abcdefghij" is stored as "abcdefgh".
void qLanguage::SetCode(const char *code)
{
    memset(m_code, 0, sizeof m_code);
    if (code)
        memcpy(m_code, code, strnlen(code, sizeof m_code - 1));
}

int qLanguage::SetGroup(const char *group)
{
    if (!group)
        return 0x10000;
    // The result is worked out before the old group is freed.
    const int result = m_group ? 0x20000 : 0;
    delete[] m_group;
    m_group = NewText(group);
    return result;
}
