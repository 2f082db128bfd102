/*
 * Reads the exported page's file paths and keywords back from this tab's document. It copies them
 * onto a new publish record, together with the upload address and the token.
 */
#include "gexportedhtml.h"

#include "publishwebdoc.h"

GExportedHTML::GExportedHTML(QWidget *parent, Document *document)
    : GWebViewer(parent, document, true)
{
    kind = TabExportedHtml;
}

QString GExportedHTML::HtmlPath()
{
    return DocumentText("htmlPath");
}

QString GExportedHTML::ImagePath()
{
    return DocumentText("imgPath");
}

QString GExportedHTML::SpritePath()
{
    return DocumentText("spritePath");
}

QString GExportedHTML::Keywords()
{
    return DocumentText("keywords");
}

PublishWebDoc *GExportedHTML::NewPublishDocument(const QString &url, const QString &token)
{
    // Each value is read from this tab's document at call time, so the record carries whatever the
    // export last stored there.
    auto *document = new PublishWebDoc;
    document->SetProperty("url", url);
    document->SetProperty("htmlPath", HtmlPath());
    document->SetProperty("imgPath", ImagePath());
    document->SetProperty("spritePath", SpritePath());
    document->SetProperty("keywords", Keywords());
    document->SetProperty("token", token);
    return document;
}
