/*
 * Discovers the server's language pairs over a Redis stream connected at construction, and builds
 * a TranslatorService for the given endpoint from them.
 */
#include "translatorlocator.h"
#include "rediscommand.h"
#include "redisreply.h"
#include "translatorservice.h"

TranslatorLocator::TranslatorLocator(Norvane::GlyphManager *manager, const char *host, int port,
                                     StreamAbort *abort)
    : m_manager(manager)
    , m_stream(host, port, abort)
{
}

TranslatorService *TranslatorLocator::Locate(const Endpoint *endpoint)
{
    if (!endpoint)
        return nullptr;
    RedisCommand command(m_command);
    command.AddArgument(m_key);
    if (m_stream.Send(&command) != 0)
        return nullptr;
    // Receive is retried while it returns 0x400000, at most MaxReceives times; any other nonzero
    // result, or five such results, gives null.
    int result = 0x400000;
    for (int i = 0; i < MaxReceives && result == 0x400000; ++i)
        result = m_stream.Receive(&command);
    if (result != 0)
        return nullptr;
    const RedisReply *reply = command.GetReply();
    // The hash arrives as a flat array alternating field and value, so an odd count is out of
    // shape.
    if (!reply || !reply->isArray() || reply->count % 2 != 0)
        return nullptr;

    std::vector<TranslatorService::LanguagePair> pairs;
    // Pairs whose field or value is not a bulk string are skipped rather than fatal: [en, fr, 7,
    // de] gives only (en, fr).
    for (int i = 0; i + 1 < reply->count; i += 2) {
        const RedisReply *source = reply->element(i);
        const RedisReply *target = reply->element(i + 1);
        if (source && target && source->isBulk() && target->isBulk())
            pairs.emplace_back(QByteArray(source->text, source->length),
                               QByteArray(target->text, target->length));
    }
    // The service uses the endpoint's host and port, not the locator's.
    return new TranslatorService(m_manager, endpoint->host, endpoint->port, "TRANSLATE",
                                 "LOOKUPWORD", std::move(pairs));
}
