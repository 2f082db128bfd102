/*
 * Translates one text into one language through Google's translate interface with the user's API
 * key. The constructor registers the language table with OnlineTranslator and opens a RestService
 * on port 443. OnlineTranslator calls Prepare once per run, then TranslateText once per target, so
 * the key is read again for every run.
 */
#include "googletranslator.h"

#include "remoteendpoints.h"
#include "restcommand.h"
#include "restservice.h"

#include <cstring>

namespace {

// Each row gives the group a language is looked up in, the name the manager knows it by, and the
// code sent as source or target.
const OnlineTranslator::Row s_rows[] = {
    {"African Languages", "Afrikaans", "af"},
    {"African Languages", "Swahili", "sw"},
    {"African Languages", "Arabic", "ar"},
    {"African Languages", "Persian", "fa"},
    {"African Languages", "Hebrew", "iw"},
    {"African Languages", "Yiddish", "yi"},
    {"Asian Languages", "Azerbaijani", "az"},
    {"Asian Languages", "Chinese", "zh-CN"},
    {"Asian Languages", "Korean", "ko"},
    {"Asian Languages", "Kannada", "kn"},
    {"Asian Languages", "Tamil", "ta"},
    {"Asian Languages", "Telugu", "te"},
    {"Asian Languages", "Thai", "th"},
    {"Asian Languages", "Turkish", "tr"},
    {"Asian Languages", "Urdu", "ur"},
    {"Asian Languages", "Vietnamese", "vi"},
    {"Asian Languages", "Japanese", "ja"},
    {"Asian Languages", "Hindi", "hi"},
    {"Asian Languages", "Georgian", "ka"},
    {"Asian Languages", "Russian", "ru"},
    {"Asian Languages", "Gujarati", "gu"},
    {"European Languages", "Albanian", "sq"},
    {"European Languages", "Bulgarian", "bg"},
    {"European Languages", "Czech", "cs"},
    {"European Languages", "Bengali", "bn"},
    {"European Languages", "Dutch", "nl"},
    {"European Languages", "English", "en"},
    {"European Languages", "Estonian", "et"},
    {"European Languages", "Finnish", "fi"},
    {"European Languages", "French", "fr"},
    {"European Languages", "German", "de"},
    {"European Languages", "Greek", "el"},
    {"European Languages", "Hungarian", "hu"},
    {"European Languages", "Italian", "it"},
    {"European Languages", "Latvian", "lv"},
    {"European Languages", "Lithuanian", "lt"},
    {"European Languages", "Macedonian", "mk"},
    {"European Languages", "Norwegian", "no"},
    {"European Languages", "Polish", "pl"},
    {"European Languages", "Portuguese", "pt"},
    {"European Languages", "Romanian", "ro"},
    {"European Languages", "Serbian", "sr"},
    {"European Languages", "Slovakian", "sk"},
    {"European Languages", "Spanish", "es"},
    {"European Languages", "Swedish", "sv"},
    {"European Languages", "Basque", "eu"},
    {"European Languages", "Belarusian", "be"},
    {"European Languages", "Catalan", "ca"},
    {"European Languages", "Croatian", "hr"},
    {"European Languages", "Maltese", "mt"},
    {"European Languages", "Slovenian", "sl"},
    {"European Languages", "Ukrainian", "uk"},
    {"European Languages", "Welsh", "cy"},
    {"European Languages", "Irish", "ga"},
    {"European Languages", "Galician", "gl"},
    {"European Languages", "Icelandic", "is"},
    {"European Languages", "Danish", "da"},
    {"Pacific Languages", "Filipino", "tl"},
    {"Pacific Languages", "Haitian Creole", "ht"},
    {"Pacific Languages", "Indonesian", "id"},
    {"Pacific Languages", "Malay", "ms"},
    {"Ancient Languages", "Latin", "la"},
};

// Handed to Credential, which passes it to the account as a pseudo key rather than as text.
constexpr int GoogleKey = 0xFF01;

} // namespace

// The row count comes from the array's size, so adding a row needs no other change.
GoogleTranslator::GoogleTranslator(Norvane::GlyphManager *manager)
    : OnlineTranslator(manager, s_rows, int(sizeof s_rows / sizeof s_rows[0]))
    , m_service(new RestService(GoogleTranslateAddress(), 443))
{
}

GoogleTranslator::~GoogleTranslator() = default;

const char *GoogleTranslator::GetName()
{
    return "Google Translate";
}

int GoogleTranslator::Prepare()
{
    m_key = Credential(GoogleKey);
    // With no key stored, the run ends here with CredentialsRefused and no request is sent.
    return m_key.isEmpty() ? int(CredentialsRefused) : 0;
}

int GoogleTranslator::TranslateText(const Text &text, QByteArray *out, int *httpStatus)
{
    RestCommand command(RestCommand::Get, RestCommand::Json, 0);
    // Parameters go on the wire in the reverse order of addition: q, source, target, key,
    // then the plain-text format, so that markup-like text is not taken as HTML.
    command.AddParameter("format", "text");
    command.AddParameter("key", m_key.constData());
    command.AddParameter("target", text.target.constData());
    // Without a known source code the parameter is left out rather than sent empty.
    if (!text.source.isEmpty())
        command.AddParameter("source", text.source.constData());
    command.AddParameter("q", text.text.constData());
    const int result = m_service->Execute(&command);
    *httpStatus = command.HttpStatus();
    if (result)
        return result;
    bool found = false;
    // The answer list runs in reverse document order: its last entry is the first text.
    for (const RestCommand::Pair *p = command.Answers(); p; p = p->next) {
        // Each match overwrites out, so with two translatedText entries the first text of the
        // answer is the one kept.
        if (p->name && std::strcmp(p->name, "translatedText") == 0) {
            *out = QByteArray(p->value);
            found = true;
        }
    }
    // An answer without any translatedText field gives Failed and leaves out untouched.
    return found ? 0 : int(Failed);
}
