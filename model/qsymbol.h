#pragma once

#include "norvane/language.h"
#include "norvane/symbol.h"
#include "property.h"

#include <QByteArray>
#include <QMetaType>
#include <QPixmap>

#include <map>

// The application's symbol: a sign of a language with its pictures, keyed by a 16-bit key
// (key 0 is the symbol's own picture). Owned by its language.
class qSymbol : public Norvane::Symbol, public Property<unsigned short, QPixmap *>
{
public:
    qSymbol(Norvane::Language *owner, const SymbolId *id);
    // The placeholder: id zero, no language.
    qSymbol();
    ~qSymbol() override;

    const SymbolId *GetId() override;
    const int *GetCategory() override;
    Norvane::Language *GetLanguage() override;
    Norvane::Symbol *SetCategory(const int *index) override;
    int AddPixmapData(unsigned short key, const char *data, int size) override;
    int AddPixmapFile(unsigned short key, const char *path) override;
    Norvane::Symbol *Next() override;

    // Stores a copy: 0 new, 0x20000 replaced.
    virtual int AddPixmap(unsigned short key, const QPixmap &picture);
    // The stored picture, or null. GUI thread only: a picture shipped in the program's own
    // resources is decoded here, when first asked for, which changes the symbol. Called on
    // another thread it asserts in debug builds and answers null, touching nothing, otherwise.
    QPixmap *GetPixmap(unsigned short key) const;

    void SetNext(qSymbol *next) { m_next = next; }

private:
    SymbolId m_id{};
    int m_category = 0;
    Norvane::Language *m_language = nullptr;
    qSymbol *m_next = nullptr;
    // Pictures shipped in the program's own resources and not asked for yet, referring to the
    // bytes where they lie: most signs are never shown, and decoding them all would cost
    // start-up time and memory. Everything else is decoded whole when it is added.
    mutable std::map<unsigned short, QByteArray> m_encoded;
};

// Reserved ids: "0" (the glyph shows its own picture) and "-1" (no symbol).
const Norvane::Symbol::SymbolId &ImageSymbolId();
const Norvane::Symbol::SymbolId &NoSymbolId();
// The placeholder shown where a glyph has nothing to display; never null.
qSymbol *NoSymbol();
// Loads the placeholder's picture; the glyph manager's Finalize calls it once.
int InitPlaceholderSymbol();

Q_DECLARE_METATYPE(Norvane::Symbol::SymbolId)
