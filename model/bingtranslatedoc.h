#pragma once

#include "webdocument.h"

// Bing Translator's page; "tr" is the text to enter.
class BingTranslateDoc : public WebDocument
{
public:
    BingTranslateDoc();
};
