#pragma once

#include <QByteArray>

// Where the translation server is: the maker's host on TCP port 11211 unless the environment
// says otherwise (QUILLORA_TRANSLATOR_HOST, QUILLORA_TRANSLATOR_PORT), so that tests and
// private servers can stand in for it.
struct TranslatorAddress
{
    QByteArray host;
    int port;
};

TranslatorAddress TranslatorServerAddress();

constexpr int TranslatorDefaultPort = 11211;

// Where the account server is: https://account.<maker's domain>/QX/norvane on port 443
// unless QUILLORA_ACCOUNT_URL gives the whole address (http or https, with its port).
struct AccountAddress
{
    QByteArray url;
    int port;
};

AccountAddress AccountServerAddress();

// Where the online translators send their requests: the public services unless the
// environment gives a whole address (http or https with its path): QUILLORA_GOOGLE_URL for
// Google's translate address, QUILLORA_BING_URL and QUILLORA_BING_TOKEN_URL for
// Microsoft's translate and token addresses.
QByteArray GoogleTranslateAddress();
QByteArray BingTranslateAddress();
QByteArray BingTokenAddress();
// The scope a Microsoft token is asked for: the translate service's base address.
QByteArray BingTokenScope();
