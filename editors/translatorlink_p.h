#pragma once

#include "bingtranslatedoc.h"
#include "googletranslatedoc.h"
#include "gwidget.h"
#include "qglyphtranslation.h"
#include "webpage.h"

#include <QString>

// Opens the text in an online translator's page (Google's or Bing's) in a web tab; an
// empty or missing text opens nothing.
inline void OpenOnlineTranslator(GWidget *sender, const TranslationText *text, bool google)
{
    if (!text || !text->text || text->length <= 0)
        return;
    WebDocument *page = google ? static_cast<WebDocument *>(new GoogleTranslateDoc)
                               : static_cast<WebDocument *>(new BingTranslateDoc);
    page->SetProperty("tr", QString::fromUtf8(text->text, text->length));
    PostWebDocument(sender, page);
}
