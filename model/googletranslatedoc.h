#pragma once

#include "webdocument.h"

// Google Translate's page; "tr" is the text to enter.
class GoogleTranslateDoc : public WebDocument
{
public:
    GoogleTranslateDoc();
};
