/*
 * Defines the web documents a tab shows. The base keeps its own copy of the type name and stores
 * string properties as UTF-8. Each subclass passes its type name, and the Google and Bing pages
 * take their "url" from OnlineTranslatorUrl.
 */
#include "webdocument.h"

#include "bingtranslatedoc.h"
#include "commonhelpers.h"
#include "exportedwebdoc.h"
#include "googletranslatedoc.h"
#include "publishwebdoc.h"

WebDocument::WebDocument(const char *type)
    : Document(type)
    , m_typeName(type ? type : "")
{
}

WebDocument::~WebDocument() = default;

Document *WebDocument::IsA(const char *type)
{
    return TypeMatches(type, m_typeName.c_str()) ? this : nullptr;
}

int WebDocument::SetProperty(const char *key, const QString &value)
{
    // A null key is refused with 0x10000, and nothing is stored.
    if (!key)
        return 0x10000;
    return Set(key, value.toUtf8().constData());
}

GoogleTranslateDoc::GoogleTranslateDoc()
    : WebDocument("google")
{
    Set("url", OnlineTranslatorUrl(0));
}

BingTranslateDoc::BingTranslateDoc()
    : WebDocument("bing")
{
    Set("url", OnlineTranslatorUrl(1));
}

ExportedWebDoc::ExportedWebDoc()
    : WebDocument("exported")
{
}

ExportedWebDoc::ExportedWebDoc(const char *type)
    : WebDocument(type)
{
}

PublishWebDoc::PublishWebDoc()
    : ExportedWebDoc("published")
{
}
