#pragma once

#include "gwebviewer.h"

class PublishWebDoc;

// The tab of a page just exported as HTML; the publish actions read the exported files from it.
class GExportedHTML : public GWebViewer
{
    Q_OBJECT

public:
    GExportedHTML(QWidget *parent, Document *document);

    // The document's "htmlPath", "imgPath", "spritePath" and "keywords"; empty when absent.
    QString HtmlPath();
    QString ImagePath();
    QString SpritePath();
    QString Keywords();

    // A new upload of this page's exported files to url, signed in with token; the caller
    // posts it and the receiver owns it.
    PublishWebDoc *NewPublishDocument(const QString &url, const QString &token);
};
