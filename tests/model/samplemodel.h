/*
 * SetUpSampleLanguages must run first. It creates four languages, gives the hieroglyph and Greek
 * ones fifty symbols each, and finalizes the manager. FillSampleDocument then only looks symbols
 * up by the same ids. Glyphs are chained with SetNext and handed to the document as one list from
 * the first glyph. Words go in one at a time as null-terminated arrays, and translations link
 * words made earlier in the same call. The remaining helpers fill the plain records the model's
 * setters take, pointing into strings the caller holds, and build and free linked outline points.
 */
#pragma once

// Builds the deterministic project contents the project-file tests and the benchmark use:
// glyphs with candidates in two languages, words (some entries without a glyph on the page),
// translations with word links, and erased image areas.

#include "glyphdocument.h"
#include "norvane/language.h"
#include "qglyph.h"
#include "qglyphmanager.h"
#include "qglyphtranslation.h"
#include "qglyphword.h"
#include "qimagearea.h"

#include <QPainter>
#include <string>

struct SampleLanguages
{
    Norvane::Language *hiero = nullptr;
    Norvane::Language *greek = nullptr; // a name with a blank
    Norvane::Language *english = nullptr;
    Norvane::Language *french = nullptr;
};

// The id text is the prefix followed by the number, so ("A", 7) gives "A7".
inline Norvane::Symbol::SymbolId SampleId(const char *prefix, int n)
{
    return Norvane::Symbol::SymbolId::FromText(std::string(prefix) + std::to_string(n));
}

// Creates the languages and their symbols, then locks the manager (no further languages).
inline SampleLanguages SetUpSampleLanguages()
{
    qGlyphManager *manager = qGlyphManager::Instance();
    SampleLanguages l;
    l.hiero = manager->GetLanguage("HieroGlyph");
    l.greek = manager->GetLanguage("Ancient Greek");
    l.english = manager->GetLanguage("English");
    l.french = manager->GetLanguage("French");
    // Ids A1..A50 and G1..G50. FillSampleDocument always indexes with 1 + n % 50, which stays in
    // this range.
    for (int i = 1; i <= 50; ++i) {
        const auto a = SampleId("A", i);
        const auto g = SampleId("G", i);
        l.hiero->GetSymbol(&a);
        l.greek->GetSymbol(&g);
    }
    qGlyphManager::Finalize();
    return l;
}

inline QPixmap SamplePicture(int w, int h, int seed)
{
    // Every colour comes from the position and the seed, so equal arguments give equal pictures.
    // The & 255 keeps each channel in range: x = 40 with seed 80 gives red (280 + 80) & 255 = 104.
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y,
                           qRgba((x * 7 + seed) & 255, (y * 5 + seed) & 255, seed & 255, 255));
    }
    return QPixmap::fromImage(image);
}

inline GlyphPoint *SampleOutline(unsigned x, unsigned y, unsigned w, unsigned h)
{
    // The points are built from last to first so that each new one can link to the one before. The
    // returned head runs (x,y), (x,y+h), (x+w,y+h), (x+w,y).
    auto *d = new GlyphPoint{x + w, y, nullptr};
    auto *c = new GlyphPoint{x + w, y + h, d};
    auto *b = new GlyphPoint{x, y + h, c};
    return new GlyphPoint{x, y, b};
}

inline void FreeOutline(GlyphPoint *p)
{
    while (p) {
        // next is read before the delete, because the point cannot be touched afterwards.
        GlyphPoint *next = p->next;
        delete p;
        p = next;
    }
}

inline void AddMeaning(qGlyphWord *word, Norvane::Language *language, const std::string &text,
                       int confidence)
{
    // The record points into text rather than holding a copy, so text must outlive the call. The
    // const_cast only fits the char* field.
    WordMeaning meaning{language, const_cast<char *>(text.c_str()), int(text.size()), confidence,
                        0};
    word->AddMeaning(&meaning);
}

inline void SetText(qGlyphTranslation *translation, Norvane::Language *language,
                    const std::string &text, unsigned colour)
{
    // Value-initialized, so every field not set below is zero. The family buffer must hold "Open
    // Sans" and its NUL.
    TranslationText record{};
    record.language = language;
    record.text = const_cast<char *>(text.c_str());
    record.length = int(text.size());
    std::strcpy(record.family, "Open Sans");
    record.pixelSize = 14;
    record.colour = colour;
    record.fontFlags = 1;
    record.boxWidth = 120;
    record.boxHeight = 40;
    translation->SetText(&record);
}

inline void LinkWord(qGlyphTranslation *translation, Norvane::Language *language, qGlyphWord *word,
                     int start, int end)
{
    TranslationLink link{word, language, start, end, nullptr};
    translation->AddLink(language, &link);
}

// glyphs: each with three candidates (every third one with a Greek candidate); words: two
// glyph entries each, every seventh with one more entry that has no glyph on the page;
// translations: an English text (and a French one for every other) linking two words.
inline void FillSampleDocument(GlyphDocument *document, const SampleLanguages &l, int glyphs,
                               int words, int translations, int areas)
{
    std::vector<qGlyph *> made;
    for (int i = 0; i < glyphs; ++i) {
        // 50 glyphs per row, 24 px apart, with rows 32 px apart. Glyph 57 sits at x = 7 × 24 =
        // 168, y = 32.
        GlyphPoint *outline = SampleOutline(unsigned(i % 50) * 24, unsigned(i / 50) * 32, 20, 28);
        auto *glyph = new qGlyph(outline);
        FreeOutline(outline);
        const auto a = SampleId("A", 1 + i % 50), b = SampleId("A", 1 + (i + 7) % 50);
        glyph->AddCandidate(l.hiero->FindSymbol(&a), 90);
        glyph->AddCandidate(l.hiero->FindSymbol(&b), 70);
        if (i % 3 == 0) {
            const auto g = SampleId("G", 1 + i % 50);
            glyph->AddCandidate(l.greek->FindSymbol(&g), 40);
        } else {
            const auto c = SampleId("A", 1 + (i + 13) % 50);
            glyph->AddCandidate(l.hiero->FindSymbol(&c), 30);
        }
        if (i % 5 == 0) {
            glyph->SetLink(QStringLiteral("https://example.org/sign?n=%1&x=\"<y>\"").arg(i));
            glyph->SetExternalLink(true);
        }
        if (i % 4 == 0) {
            glyph->SetColors(QColor(0, 0, 0, 255), QColor(255, 255, 255, 255), QColor(255, 0, 0));
            glyph->SetOpacity(80, 100);
        }
        if (i % 6 == 0)
            glyph->SetDisplayBest(true);
        if (i % 9 == 0)
            glyph->SetBorderWidth(2);
        if (!made.empty())
            made.back()->SetNext(glyph);
        made.push_back(glyph);
    }
    if (!made.empty())
        document->AddGlyphs(made.front());

    std::vector<qGlyphWord *> madeWords;
    for (int j = 0; j < words; ++j) {
        auto *word = new qGlyphWord(l.hiero);
        for (int k = 0; k < 2 && !made.empty(); ++k) {
            // Word j takes glyphs 2j and 2j+1, wrapped to the glyph count. With 10 glyphs, word 6
            // takes glyphs 2 and 3.
            qGlyph *glyph = made[size_t((j * 2 + k) % int(made.size()))];
            const auto id = SampleId("A", 1 + (j + k) % 50);
            word->AddGlyph(glyph, &id);
        }
        // With no glyphs, every word gets the glyph-less entry, so no word is left empty.
        if (j % 7 == 0 || made.empty()) {
            const auto id = SampleId("A", 1 + j % 50);
            word->AddGlyph(nullptr, &id);
        }
        AddMeaning(word, l.english, "word " + std::to_string(j), 200);
        if (j % 2 == 0)
            AddMeaning(word, l.french, "mot \xc3\xa9 " + std::to_string(j) + " ]]> & <", 150);
        word->SetPosition(j * 10, -5 + j);
        if (j % 3 == 0) {
            word->SetColors(QColor(10, 20, 30, 40), QColor(255, 255, 255, 255));
            word->SetOpacity(70, 90);
            QFont normal(QStringLiteral("Open Sans")), hover(QStringLiteral("Open Sans"));
            normal.setPixelSize(12);
            hover.setPixelSize(14);
            hover.setWeight(75);
            hover.setItalic(true);
            word->SetFonts(normal, hover);
        }
        madeWords.push_back(word);
        qGlyphWord *array[] = {word, nullptr};
        document->AddWords(array);
    }

    for (int t = 0; t < translations; ++t) {
        auto *translation = new qGlyphTranslation;
        const std::string text = "The text " + std::to_string(t) + " holds two words.";
        SetText(translation, l.english, text, 255u);
        if (t % 2 == 0)
            SetText(translation, l.french, "Le texte " + std::to_string(t), 4294967295u);
        translation->SetCurrentText(l.english);
        translation->SetPosition(t * 3, t * 4);
        // Translation t links words t and t+1, wrapped to the word count, over the spans 0–3 and
        // 4–8. Linking needs at least two words.
        if (madeWords.size() >= 2) {
            LinkWord(translation, l.english, madeWords[size_t(t % int(madeWords.size()))], 0, 3);
            LinkWord(translation, l.english, madeWords[size_t((t + 1) % int(madeWords.size()))], 4,
                     8);
        }
        document->AddTranslation(translation);
    }

    for (int a = 0; a < areas; ++a) {
        // The areas sit on the row y = 500, 40 px apart, and each one is 3 px wider than the one
        // before. The picture has the same size as the outline.
        GlyphPoint *outline = SampleOutline(unsigned(a) * 40, 500, 30 + unsigned(a) * 3, 20);
        document->AddImageArea(
            new qImageArea(outline, 0, 0, SamplePicture(30 + a * 3, 20, 40 * a)));
        FreeOutline(outline);
    }
}
