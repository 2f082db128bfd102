/*
 * Base of translator tabs: SetDocument calls GTab's version directly and refills an already filled
 * page through AfterLoad.
 */
#include "gonlinetranslator.h"

GOnlineTranslator::GOnlineTranslator(QWidget *parent, Document *document)
    : GWebViewer(parent, document, true)
{
}

void GOnlineTranslator::SetDocument(Document *newDocument)
{
    GTab::SetDocument(newDocument);
    if (filled) {
        filled = false;
        AfterLoad();
    }
}

QString GOnlineTranslator::Text()
{
    return DocumentText("tr");
}
