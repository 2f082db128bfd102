/*
 * Once its page has loaded, this Bing tab pastes the document text into the page's "InputText"
 * element and marks itself filled.
 */
#include "gbingtranslate.h"

#include "gwebview.h"

GBingTranslate::GBingTranslate(QWidget *parent, Document *document)
    : GOnlineTranslator(parent, document)
{
    kind = TabBingTranslate;
}

QString GBingTranslate::GetTitle()
{
    return QStringLiteral("    Bing Translator    ");
}

const QString &GBingTranslate::GetInputElementId()
{
    static const QString id = QStringLiteral("InputText");
    return id;
}

void GBingTranslate::AfterLoad()
{
    FillText();
}

void GBingTranslate::FillText()
{
    filled = true;
    WebView()->PasteText(GetInputElementId(), Text());
}
