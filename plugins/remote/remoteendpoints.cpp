#include "remoteendpoints.h"

#include "maker.h"

TranslatorAddress TranslatorServerAddress()
{
    TranslatorAddress address{QByteArray("translate." QUILLORA_MAKER_DOMAIN),
                              TranslatorDefaultPort};
    const QByteArray host = qgetenv("QUILLORA_TRANSLATOR_HOST").trimmed();
    if (!host.isEmpty())
        address.host = host;
    bool ok = false;
    const int port = qEnvironmentVariableIntValue("QUILLORA_TRANSLATOR_PORT", &ok);
    if (ok && port > 0 && port <= 65535)
        address.port = port;
    return address;
}
