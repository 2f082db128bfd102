#pragma once

#include "norvane/translator.h"

#include <QByteArray>

#include <map>
#include <vector>

namespace Norvane {
class GlyphManager;
}

// What the two web translators share: their language table, the choice of the source text,
// the per-target requests and how their outcomes combine. A subclass says how one text is
// translated into one language.
//
// Line breaks and every other character travel as they are (percent-encoded), so a text
// comes back with its lines and its "~" intact.
class OnlineTranslator : public Norvane::Translator
{
public:
    // One row of a language table.
    struct Row
    {
        const char *group;
        const char *name;
        const char *code;
    };

    enum : int {
        NoSourceText = 0x3000000,
        NoTargetCode = 0x9000000,
        Failed = 0xa000000,
        CredentialsRefused = 0x5e000000,
    };

    // Takes every row whose language the manager gives (created in the row's group when
    // new). A language that already has a code keeps it; one without takes the row's.
    OnlineTranslator(Norvane::GlyphManager *manager, const Row *rows, int count);
    ~OnlineTranslator() override;

    OnlineTranslator(const OnlineTranslator &) = delete;
    OnlineTranslator &operator=(const OnlineTranslator &) = delete;

    int TranslateGlyphs(Norvane::Glyph *, Norvane::Language *, Norvane::GlyphWord ***) override;
    // The names of exactly the rows taken at construction, in table order.
    const char **GetSourceLanguages(int *count) override;
    const char **GetTargetLanguages(int *count) override;
    int LookupWords(Norvane::Language *, const char *, Norvane::Language *,
                    Norvane::GlyphWord ***) override;
    int TranslateWord(Norvane::GlyphWord *word, Norvane::Language **targets, int count) override;
    int TranslateTranslation(Norvane::GlyphTranslation *translation, Norvane::Language **targets,
                             int count) override;

    // This service's code for a language name (ASCII case ignored); empty when it has none.
    QByteArray CodeOf(const char *name) const;

protected:
    struct Text
    {
        QByteArray text;   // UTF-8
        QByteArray source; // the source language's code, empty when unknown
        QByteArray target;
        bool word = false; // a word's meaning rather than a translation's text
    };

    // Before the first target: credentials and tokens. 0 or the call's result.
    virtual int Prepare() = 0;
    // One text into one language: 0 with the answer in out, else an error; httpStatus gets
    // the answer's HTTP status (0 when none came).
    virtual int TranslateText(const Text &text, QByteArray *out, int *httpStatus) = 0;

    // A credential the account answers for a pseudo key; null when it has none.
    QByteArray Credential(int key) const;

    Norvane::GlyphManager *m_manager;
    Norvane::Language *m_english;

private:
    // Runs every target through TranslateText and hands each answer to apply.
    template<class Apply>
    int Translate(Norvane::Language *sourceLanguage, const QByteArray &source,
                  Norvane::Language **targets, int count, bool word, Apply apply);

    std::vector<const char *> m_names;
    std::map<QByteArray, QByteArray> m_codes; // lower-case name -> code
};
