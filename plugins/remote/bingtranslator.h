#pragma once

#include "onlinetranslator.h"

#include <functional>
#include <memory>

class RestService;

// Translates texts and meanings through Microsoft's translate interface (version 2) with an
// OAuth 2.0 client-credentials token, asked for with the user's client id and secret and
// kept until shortly before it expires or the credentials change.
class BingTranslator : public OnlineTranslator
{
public:
    // Seconds of a token's life that must remain for it to be used.
    static constexpr int TokenMarginSeconds = 60;

    explicit BingTranslator(Norvane::GlyphManager *manager);
    ~BingTranslator() override;

    const char *GetName() override;

    // Makes sure a usable token is held: 0, 0x5e000000 when the credentials are missing or
    // refused, 0xa000000 when the token service could not be reached or answered no token.
    int RefreshToken();
    // The clock the token's age is measured with, in milliseconds (tests replace it).
    void SetClock(const std::function<qint64()> &clock);
    // "Bearer <token>", empty while none is held.
    QByteArray Authorization() const { return m_authorization; }

protected:
    int Prepare() override;
    int TranslateText(const Text &text, QByteArray *out, int *httpStatus) override;

private:
    void DropToken();

    std::unique_ptr<RestService> m_translateService;
    std::unique_ptr<RestService> m_tokenService;
    QByteArray m_authorization;
    qint64 m_askedAt = 0;     // clock value when the token was asked for
    qint64 m_lifetime = -1;   // seconds; -1 while no token is held
    QByteArray m_tokenClient; // the id and secret the token was given for
    QByteArray m_tokenSecret;
    std::function<qint64()> m_clock;
};
