/*
 * Turns glyph chains and texts into words by asking a remote server over a Redis-style stream.
 * Execute picks the path. Translation filters the glyphs into the source languages whose pair
 * targets the request's language, clusters each language's nodes, links neighbours and sends one
 * command per cluster; ReadTranslateReply appends each reply's words to the request's
 * null-terminated word array. Lookup splits the text into at most MaxLookupWords words and sends a
 * single command. Each reply element is checked against a fixed shape before a word is built from
 * it, and the stream is closed after each request and after any failed exchange.
 */
#include "translatorservice.h"
#include "glyphnode.h"
#include "rediscommand.h"
#include "redisreply.h"

#include "norvane/glyphmanager.h"
#include "norvane/glyphword.h"
#include "norvane/language.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <memory>

namespace {

// Reads the bulk's bytes up to its length; the callers check that the element is a bulk before
// this runs.
Norvane::Symbol::SymbolId codeOf(const RedisReply *bulk)
{
    return Norvane::Symbol::SymbolId::FromText(bulk->text, size_t(bulk->length));
}

// p pairs of (integer glyph index below the cluster's count, bulk code), then an integer
// confidence and a bulk meaning.
bool isTranslateWord(const RedisReply *e, size_t glyphCount)
{
    // The count must be even and at least 2 and must match the parsed elements, so no element()
    // call below goes out of range. For example, count 6 gives two pairs at 0-3, the confidence at
    // 4 and the meaning at 5.
    if (!e || !e->isArray() || e->count < 2 || e->count % 2 != 0
        || e->elements.size() != size_t(e->count))
        return false;
    const int pairs = (e->count - 2) / 2;
    for (int i = 0; i < pairs; ++i) {
        const RedisReply *index = e->element(2 * i);
        if (!index->isInteger() || !e->element(2 * i + 1)->isBulk())
            return false;
        // An index must fit in 32 bits and name an existing node, because the caller indexes
        // cluster->nodes with it unchecked. With 3 nodes, 0 to 2 pass and 3 fails.
        if (index->integer < 0 || index->integer >= 0x100000000LL
            || (unsigned long long)index->integer >= glyphCount)
            return false;
    }
    return e->element(e->count - 2)->isInteger() && e->element(e->count - 1)->isBulk();
}

// An integer confidence, a bulk meaning, then zero or more bulk codes.
bool isLookupWord(const RedisReply *e)
{
    // Count 2 is still a valid word: a confidence and a meaning with no codes.
    if (!e || !e->isArray() || e->count < 2 || e->elements.size() != size_t(e->count))
        return false;
    if (!e->element(0)->isInteger())
        return false;
    for (int i = 1; i < e->count; ++i) {
        if (!e->element(i)->isBulk())
            return false;
    }
    return true;
}

void addMeaning(Norvane::GlyphWord *word, Norvane::Language *language, const RedisReply *text,
                long long confidence)
{
    // Only the low 8 bits of the confidence are kept: 300 becomes 44, and -1 becomes 255.
    Norvane::WordMeaning meaning{language, text->text, text->length, int(confidence & 0xff), 0};
    word->AddMeaning(&meaning);
}

} // namespace

TranslatorService::TranslatorService(Norvane::GlyphManager *manager, const char *host, int port,
                                     const char *translateCommand, const char *lookupCommand,
                                     std::vector<LanguagePair> pairs)
    : m_manager(manager)
    , m_host(host ? host : "")
    , m_endpoint{nullptr, port}
    , m_translateCommand(translateCommand)
    , m_lookupCommand(lookupCommand)
    , m_pairs(std::move(pairs))
    , m_cluster(MaxPasses, Seed)
    , m_neighbour(LinkFlags, Window)
{
    // The host pointer points into m_host's buffer, so it can only be set after m_host is built,
    // and m_host must stay unchanged afterwards. A null host is stored as an empty string.
    m_endpoint.host = m_host.constData();
    // Not connected yet: the first write connects, so the endpoint is all the stream needs.
    m_stream.SetEndpoint(&m_endpoint);
}

TranslatorService::~TranslatorService() = default;

int TranslatorService::Execute(Translation *request, int mode)
{
    // A null request is refused with a nonzero code before any field is read.
    if (!request)
        return 0x10000;
    // Every mode other than 1 translates.
    return mode == 1 ? LookupWord(request) : TranslateGlyphs(request);
}

int TranslatorService::TranslateGlyphs(Translation *request)
{
    if (!request->commandLanguage)
        return 0x10000;
    const char *target = request->commandLanguage->GetName();
    m_filter.Clear();
    // Only pairs whose target matches the request's language name, ignoring case, add their
    // source. With pairs (Greek, English) and (Latin, english) and the target "English", both
    // Greek and Latin are kept.
    for (const LanguagePair &pair : m_pairs) {
        if (qstricmp(pair.second.constData(), target) == 0)
            m_filter.AddLanguage(pair.first.constData());
    }

    LangNode *languages = nullptr;
    int languageCount = 0;
    const int filtered = m_filter.Filter(request->glyphs, &languages, &languageCount);
    // A nonzero result from Filter is passed on unchanged, before the request's word list is
    // touched.
    if (filtered != 0)
        return filtered;
    // The filter's language array is released with delete[] on every return path from here on.
    std::unique_ptr<LangNode[]> ownedLanguages(languages);

    // Starts an empty list; each ReadTranslateReply call appends to the words that earlier
    // clusters added.
    request->words = nullptr;
    for (int l = 0; l < languageCount; ++l) {
        if (languages[l].nodes.empty())
            continue;
        LangNode *clusters = nullptr;
        int clusterCount = 0;
        // Only this language is skipped when its clustering fails.
        if (m_cluster.Cluster(&languages[l], &clusters, &clusterCount) != 0)
            continue;
        std::unique_ptr<LangNode[]> ownedClusters(clusters);
        for (int c = 0; c < clusterCount; ++c) {
            LangNode *cluster = &clusters[c];
            if (cluster->nodes.empty() || m_neighbour.Link(cluster) != 0)
                continue;
            RedisCommand command(m_translateCommand);
            // The command carries the request token first, then the cluster's serialized nodes.
            if (command.AddArgument(request->token) != 0 || cluster->Serialize(&command) != 0)
                continue;
            // Errors of one cluster are dropped: the next cluster is still worth asking.
            if (m_stream.Send(&command) != 0) {
                m_stream.Close(); // a half-sent request must not run into the next one
                continue;
            }
            // Its result is ignored, so a bad reply keeps the words gathered so far and the loop
            // moves on to the next cluster.
            ReadTranslateReply(request, &command, cluster);
        }
    }
    // Closing here makes each translation start on a new connection.
    m_stream.Close();
    return 0;
}

int TranslatorService::ReadTranslateReply(Translation *request, RedisCommand *command,
                                          LangNode *cluster)
{
    const int received = m_stream.Receive(command);
    if (received != 0 || !command->GetReply()) {
        // The reply may still be on its way, or its rest still in the socket: on this
        // connection it would be read as the answer to the next request.
        m_stream.Close();
        // A successful Receive that leaves no reply still gives a nonzero code.
        return received ? received : 0x300000;
    }
    Norvane::Language *wordLanguage
        = m_manager ? m_manager->GetLanguage(cluster->language) : nullptr;
    if (!wordLanguage)
        return 0x5000000;
    const RedisReply *reply = command->GetReply();
    if (!reply || !reply->isArray())
        return 0x300000;

    // Counts the existing words up to their null terminator; the count is zero when words is null.
    int old = 0;
    while (request->words && request->words[old])
        ++old;
    // Room for the old words, one word per element and a terminator; the () zeroes every slot, so
    // slots left by skipped words keep the list terminated. With 2 old words and 3 elements there
    // are 6 slots: old words at 0-1, new ones at 2-4, null at 5.
    auto **words = new Norvane::GlyphWord *[size_t(old) + reply->elements.size() + 1]();
    for (int i = 0; i < old; ++i)
        words[i] = request->words[i];
    delete[] request->words;
    request->words = words;

    int slot = old;
    for (const RedisReply *e : reply->elements) {
        // The whole element is checked before a word is made, so no half-built word is
        // handed out.
        if (!isTranslateWord(e, cluster->nodes.size()))
            return 0x300000;
        Norvane::GlyphWord *word = wordLanguage->CreateGlyphWord();
        // A word that cannot be created takes no slot.
        if (!word)
            continue;
        words[slot++] = word;
        const int pairs = (e->count - 2) / 2;
        for (int i = 0; i < pairs; ++i) {
            const GlyphNode *node = cluster->nodes[size_t(e->element(2 * i)->integer)];
            const Norvane::Symbol::SymbolId code = codeOf(e->element(2 * i + 1));
            word->AddGlyph(node->glyph, &code);
        }
        // The meaning is in the request's language, the one the translation is into.
        addMeaning(word, request->commandLanguage, e->element(e->count - 1),
                   e->element(e->count - 2)->integer);
    }
    return 0;
}

int TranslatorService::LookupWord(Translation *request)
{
    // Cleared first so every early return leaves the request with no word list.
    request->words = nullptr;
    if (!request->commandLanguage || !request->text)
        return 0x10000;

    static const QRegularExpression nonWord(QStringLiteral("\\W+"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    // Splits on runs of non-word characters, Unicode-aware, and drops empty parts: "hello, world!"
    // gives "hello" and "world".
    QStringList parts = QString::fromUtf8(request->text).split(nonWord, Qt::SkipEmptyParts);
    if (parts.size() > MaxLookupWords)
        parts = parts.mid(0, MaxLookupWords);

    RedisCommand command(m_lookupCommand);
    // A null token is refused before anything is sent.
    if (!request->token || command.AddArgument(request->token) != 0)
        return 0x10000;
    const QByteArray language
        = QString::fromUtf8(request->commandLanguage->GetName()).toLower().toUtf8();
    command.AddArgument(language.constData(), language.size());
    std::vector<QByteArray> texts;
    // texts keeps each word's UTF-8 buffer alive as long as the command. The reserve stops
    // push_back from reallocating after pointers into earlier entries have been passed on.
    texts.reserve(size_t(parts.size()));
    for (const QString &part : parts) {
        texts.push_back(part.toUtf8());
        command.AddArgument(texts.back().constData(), texts.back().size());
    }

    if (m_stream.Send(&command) != 0 || m_stream.Receive(&command) != 0) {
        m_stream.Close();
        // A failed exchange still returns 0, with no word list.
        return 0;
    }
    const RedisReply *reply = command.GetReply();
    if (!reply || !reply->isArray()) {
        m_stream.Close();
        return 0;
    }

    auto **words = new Norvane::GlyphWord *[reply->elements.size() + 1]();
    request->words = words;
    int slot = 0;
    for (const RedisReply *e : reply->elements) {
        // The first malformed element stops the read; words built before it are kept.
        if (!isLookupWord(e))
            break;
        Norvane::GlyphWord *word = request->commandLanguage->CreateGlyphWord();
        if (!word)
            continue;
        words[slot++] = word;
        // Codes start at index 2, after the confidence and the meaning, and carry no glyph.
        for (int i = 2; i < e->count; ++i) {
            const Norvane::Symbol::SymbolId code = codeOf(e->element(i));
            word->AddGlyph(nullptr, &code);
        }
        // The meaning is in meaningLanguage, while the word itself was created in commandLanguage.
        addMeaning(word, request->meaningLanguage, e->element(1), e->element(0)->integer);
    }
    m_stream.Close();
    return 0;
}
