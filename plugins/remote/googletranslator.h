#pragma once

#include "onlinetranslator.h"

#include <memory>

class RestService;

// Translates texts and meanings through Google's translate interface (version 2) with the
// user's API key, asking for plain text answers.
class GoogleTranslator : public OnlineTranslator
{
public:
    explicit GoogleTranslator(Norvane::GlyphManager *manager);
    ~GoogleTranslator() override;

    const char *GetName() override;

protected:
    int Prepare() override;
    int TranslateText(const Text &text, QByteArray *out, int *httpStatus) override;

private:
    std::unique_ptr<RestService> m_service;
    QByteArray m_key;
};
