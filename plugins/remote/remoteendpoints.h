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
