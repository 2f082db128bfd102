#pragma once

#include "redisstream.h"
#include "servicelocator.h"
#include "translation.h"
#include "translatorservice.h"

namespace Norvane {
class GlyphManager;
}

// Asks the translation server for its language pairs ("hgetall" "TRANSLATOR") and makes the
// service from them.
class TranslatorLocator : public ServiceLocator<Translation>
{
public:
    enum { MaxReceives = 5 };

    // Connects at once; a failure here is not an error, the stream reconnects when written.
    // A tripped `abort` (not owned; may be null) ends the discovery at once, wherever it is.
    TranslatorLocator(Norvane::GlyphManager *manager, const char *host, int port,
                      StreamAbort *abort = nullptr);

    // A new service, or null when the server cannot be asked or answers out of shape.
    TranslatorService *Locate(const Endpoint *endpoint) override;

private:
    Norvane::GlyphManager *m_manager;
    const char *m_command = "hgetall";
    const char *m_key = "TRANSLATOR";
    RedisStream m_stream;
};
