/*
 * Handles what the web translators share. The constructor turns the language rows into the names
 * offered and a name-to-code map. TranslateTranslation and TranslateWord pick an English source
 * text when one exists. Translate then asks Prepare once and the subclass's TranslateText once per
 * target, and each answer is written back through a callback.
 */
#include "onlinetranslator.h"

#include "norvane/glyphmanager.h"
#include "norvane/glyphtranslation.h"
#include "norvane/glyphword.h"
#include "norvane/language.h"
#include "norvane/norvaneaccount.h"

#include <cstdint>
#include <cstring>

OnlineTranslator::OnlineTranslator(Norvane::GlyphManager *manager, const Row *rows, int count)
    : m_manager(manager)
    , m_english(manager ? manager->GetLanguage("English") : nullptr)
{
    if (!manager)
        return;
    for (int i = 0; i < count; ++i) {
        // A row whose language the manager does not give is skipped, so it is neither listed nor
        // given a code.
        Norvane::Language *language = manager->GetLanguageInGroup(rows[i].name, rows[i].group);
        if (!language)
            continue;
        // The packs' codes name the OCR data and the exported pages' language: keep them.
        const char *code = language->GetCode();
        if (!code || !*code)
            language->SetCode(rows[i].code);
        m_names.push_back(rows[i].name);
        // Keyed by the lower-cased name, so CodeOf finds "english" and "English" alike.
        m_codes[QByteArray(rows[i].name).toLower()] = QByteArray(rows[i].code);
    }
}

OnlineTranslator::~OnlineTranslator() = default;

int OnlineTranslator::TranslateGlyphs(Norvane::Glyph *, Norvane::Language *, Norvane::GlyphWord ***)
{
    return 0x50000;
}

const char **OnlineTranslator::GetSourceLanguages(int *count)
{
    const int n = int(m_names.size());
    if (count)
        *count = n;
    // A null-terminated array allocated with new[], one slot larger than the count. Its names
    // point into the row table and are not copies.
    auto **names = new const char *[size_t(n) + 1];
    for (int i = 0; i < n; ++i)
        names[i] = m_names[size_t(i)];
    names[n] = nullptr;
    return names;
}

const char **OnlineTranslator::GetTargetLanguages(int *count)
{
    return GetSourceLanguages(count);
}

int OnlineTranslator::LookupWords(Norvane::Language *, const char *, Norvane::Language *,
                                  Norvane::GlyphWord ***)
{
    return 0x50000;
}

QByteArray OnlineTranslator::CodeOf(const char *name) const
{
    if (!name)
        return QByteArray();
    const auto it = m_codes.find(QByteArray(name).toLower());
    return it == m_codes.end() ? QByteArray() : it->second;
}

QByteArray OnlineTranslator::Credential(int key) const
{
    Norvane::NorvaneAccount *account = m_manager ? m_manager->FindAccount(nullptr) : nullptr;
    if (!account)
        return QByteArray();
    void *data = nullptr;
    int length = 0;
    // The account answers small key values from the settings; they are never read as text.
    const char *pseudo = reinterpret_cast<const char *>(static_cast<std::uintptr_t>(key));
    QByteArray value;
    if (account->GetData(pseudo, &data, &length) == 0 && data)
        value = QByteArray(static_cast<const char *>(data),
                           int(strnlen(static_cast<const char *>(data), size_t(length))));
    // Frees whatever GetData left in data, even when it reported failure.
    delete[] static_cast<char *>(data);
    return value;
}

template<class Apply>
int OnlineTranslator::Translate(Norvane::Language *sourceLanguage, const QByteArray &source,
                                Norvane::Language **targets, int count, bool word, Apply apply)
{
    // A failed Prepare ends the run before any target is tried.
    const int prepared = Prepare();
    if (prepared)
        return prepared;
    Text request;
    request.text = source;
    request.source = CodeOf(sourceLanguage ? sourceLanguage->GetName() : nullptr);
    request.word = word;
    int attempted = 0;
    int done = 0;
    bool refused = false;
    for (int i = 0; targets && i < count; ++i) {
        Norvane::Language *target = targets[i];
        if (!target)
            continue;
        // Null targets and targets without a code are skipped and not counted as attempted.
        request.target = CodeOf(target->GetName());
        if (request.target.isEmpty())
            continue;
        ++attempted;
        QByteArray answer;
        int httpStatus = 0;
        // An empty answer would remove the target's text: it counts as a failure.
        if (TranslateText(request, &answer, &httpStatus) == 0 && !answer.isEmpty()) {
            apply(target, answer);
            ++done;
        } else if (httpStatus == 401 || httpStatus == 403) {
            refused = true;
        }
    }
    // One success is enough for 0. For three targets where one has no code, one gets 403 and one
    // succeeds, attempted is 2 and done is 1, so the result is 0. If the last had failed with 500
    // instead, the result would be CredentialsRefused.
    if (attempted == 0)
        return NoTargetCode;
    if (done == 0)
        return refused ? CredentialsRefused : Failed;
    return 0;
}

int OnlineTranslator::TranslateTranslation(Norvane::GlyphTranslation *translation,
                                           Norvane::Language **targets, int count)
{
    if (!translation)
        return 0x10000;
    TranslationText *sourceText = m_english ? translation->GetText(m_english) : nullptr;
    // GetText can answer with a text of another language, so the language is checked before the
    // English text is trusted.
    if (!sourceText || sourceText->language != m_english)
        sourceText = translation->GetText(nullptr);
    if (!sourceText || !sourceText->text || sourceText->length <= 0)
        return NoSourceText;
    // The record may change under SetText: keep what the requests need.
    const TranslationText font = *sourceText;
    const QByteArray source(sourceText->text, sourceText->length);
    return Translate(font.language, source, targets, count, false,
                     [translation, &font](Norvane::Language *target, const QByteArray &answer) {
                         // Each target's text keeps the source's other fields. Its text points
                         // into answer, which lives only for this SetText call.
                         TranslationText text = font;
                         text.language = target;
                         text.text = const_cast<char *>(answer.constData());
                         text.length = answer.size();
                         text.links = reinterpret_cast<TranslationLink *>(std::intptr_t(-1));
                         text.next = nullptr;
                         translation->SetText(&text);
                     });
}

int OnlineTranslator::TranslateWord(Norvane::GlyphWord *word, Norvane::Language **targets,
                                    int count)
{
    if (!word)
        return 0x10000;
    WordMeaning *meaning = m_english ? word->GetMeaning(m_english) : nullptr;
    if (!meaning || meaning->language != m_english)
        meaning = word->GetMeaning(nullptr);
    if (!meaning || !meaning->text || meaning->length <= 0)
        return NoSourceText;
    const int confidence = meaning->confidence;
    Norvane::Language *language = meaning->language;
    const QByteArray source(meaning->text, meaning->length);
    return Translate(language, source, targets, count, true,
                     [word, confidence](Norvane::Language *target, const QByteArray &answer) {
                         // A non-const copy, since added.text needs a char pointer. The source
                         // meaning's confidence is carried over to every new meaning.
                         QByteArray text = answer;
                         WordMeaning added{};
                         added.language = target;
                         added.text = text.data();
                         added.length = text.size();
                         added.confidence = confidence;
                         word->AddMeaning(&added);
                     });
}
