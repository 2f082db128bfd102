/*
 * A translator tab: after each finished load the page's "source" input gets the document's "tr"
 * text, and filled is set so a later document change resends the text at once.
 */
#include "ggoogletranslate.h"

#include "gwebview.h"

GGoogleTranslate::GGoogleTranslate(QWidget *parent, Document *document)
    : GOnlineTranslator(parent, document)
{
    kind = TabGoogleTranslate;
}

QString GGoogleTranslate::GetTitle()
{
    return QStringLiteral("    Google Translator    ");
}

const QString &GGoogleTranslate::GetInputElementId()
{
    static const QString id = QStringLiteral("source");
    return id;
}

void GGoogleTranslate::AfterLoad()
{
    FillText();
}

void GGoogleTranslate::FillText()
{
    filled = true;
    WebView()->SetInputValue(GetInputElementId(), Text());
}
