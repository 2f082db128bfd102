/*
 * Works out the network addresses of the remote services, each from a built-in default that an
 * environment variable may override. The translation server's host and port are read separately.
 * The other services take one whole http or https address, which is used only when it parses
 * strictly and has a host; otherwise the default is kept.
 */
#include "remoteendpoints.h"

#include "maker.h"

#include <QUrl>

TranslatorAddress TranslatorServerAddress()
{
    TranslatorAddress address{QByteArray("translate." QUILLORA_MAKER_DOMAIN),
                              TranslatorDefaultPort};
    // A blank or whitespace-only value keeps the default host.
    const QByteArray host = qgetenv("QUILLORA_TRANSLATOR_HOST").trimmed();
    if (!host.isEmpty())
        address.host = host;
    bool ok = false;
    const int port = qEnvironmentVariableIntValue("QUILLORA_TRANSLATOR_PORT", &ok);
    // A port that is not a number or lies outside 1..65535, such as 0 or 70000, keeps the default.
    if (ok && port > 0 && port <= 65535)
        address.port = port;
    return address;
}

namespace {

// The whole http or https address the environment variable holds, else the fallback.
QByteArray AddressFromEnvironment(const char *name, const char *fallback)
{
    const QByteArray given = qgetenv(name).trimmed();
    const QUrl url = QUrl::fromEncoded(given, QUrl::StrictMode);
    // The trimmed value is returned as given, not re-encoded from the parsed URL.
    if (!given.isEmpty() && url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")))
        return given;
    return QByteArray(fallback);
}

} // namespace

AccountAddress AccountServerAddress()
{
    AccountAddress address;
    address.url = AddressFromEnvironment("QUILLORA_ACCOUNT_URL",
                                         "https://account." QUILLORA_MAKER_DOMAIN "/QX/norvane");
    const QUrl url = QUrl::fromEncoded(address.url, QUrl::StrictMode);
    // Uses the explicit port if the address has one, otherwise the scheme's: 80 for http and 443
    // for https.
    address.port = url.port(url.scheme() == QLatin1String("http") ? 80 : 443);
    return address;
}

QByteArray GoogleTranslateAddress()
{
    return AddressFromEnvironment("QUILLORA_GOOGLE_URL",
                                  "https://www.googleapis.com/language/translate/v2");
}

QByteArray BingTranslateAddress()
{
    // The bearer token travels with every request: never in clear.
    return AddressFromEnvironment("QUILLORA_BING_URL",
                                  "https://api.microsofttranslator.com/v2/Http.svc/Translate");
}

QByteArray BingTokenAddress()
{
    return AddressFromEnvironment("QUILLORA_BING_TOKEN_URL",
                                  "https://datamarket.accesscontrol.windows.net/v2/OAuth2-13");
}

QByteArray BingTokenScope()
{
    return QByteArrayLiteral("http://api.microsofttranslator.com");
}
