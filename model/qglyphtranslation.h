#pragma once

#include "norvane/glyphtranslation.h"

#include <QColor>
#include <QFont>
#include <QMetaType>

// The application's translation: a text box with one text per language (newest first), a
// current text, and spans of the texts linked to words. Positions in a text are byte
// offsets into its UTF-8.
class qGlyphTranslation : public Norvane::GlyphTranslation
{
public:
    qGlyphTranslation();
    ~qGlyphTranslation() override;

    qGlyphTranslation(const qGlyphTranslation &) = delete;
    qGlyphTranslation &operator=(const qGlyphTranslation &) = delete;

    TranslationText *GetText(Norvane::Language *language) override;
    bool SetCurrentText(Norvane::Language *language) override;
    int SetText(const TranslationText *text) override;
    int AddLink(Norvane::Language *language, const TranslationLink *link) override;
    char *GetMarkedText(Norvane::Language *language) override;
    void SetPosition(int x, int y) override;
    int *GetPosition(int out[2]) override;
    int GetTextCount() override;

    void RemoveText(Norvane::Language *language);
    // Unlinks a word from one language's text, or from every text for a null language.
    int RemoveLinks(Norvane::Language *language, const void *target);
    void Scale(double factor);

    // The first text (the newest); walk on through next.
    TranslationText *Texts() const { return m_texts; }
    int X() const { return m_x; }
    int Y() const { return m_y; }

private:
    TranslationText *Find(Norvane::Language *language) const;

    TranslationText *m_texts = nullptr;
    TranslationText *m_current = nullptr;
    int m_x = 0;
    int m_y = 0;
    int m_count = 0;
};

// Font block of a TranslationText to and from Qt values. Callers clear the record's fields
// from family on before filling them, but for the font flags a QFont does not carry.
QColor TextColor(const TranslationText *text);
QFont TextFont(const TranslationText *text);
void SetTextColor(TranslationText *text, const QColor &colour);
// Sets only the flags a QFont carries (FontLookFlags): the OCR's others (monospace, serif,
// small caps) stay as the record has them.
void SetTextFont(TranslationText *text, const QFont &font);

// The font flags a QFont carries, which TextFont reads and SetTextFont writes.
constexpr int FontLookFlags
    = TranslationFontBold | TranslationFontItalic | TranslationFontUnderline;

Q_DECLARE_METATYPE(qGlyphTranslation *)
