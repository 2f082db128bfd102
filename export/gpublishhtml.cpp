/*
 * Fills the web service's upload form with the exported picture, page and sprite sheet, then a
 * title and the keywords. Each finished load calls FillUploadForm, which acts once per document
 * and only on the document's https page.
 */
#include "gpublishhtml.h"

#include "gwebview.h"

#include <QUrl>

GPublishHTML::GPublishHTML(QWidget *parent, Document *document)
    : GExportedHTML(parent, document)
{
    kind = TabPublish;
}

void GPublishHTML::SetDocument(Document *newDocument)
{
    // Only a different document clears the flag, so the next load fills the form again.
    if (newDocument != document)
        filled = false;
    GExportedHTML::SetDocument(newDocument);
}

QString GPublishHTML::GetTitle()
{
    return QStringLiteral("    Publish Tarvello    ");
}

QColor GPublishHTML::GetTitleColor()
{
    return QColor(Qt::darkGreen);
}

void GPublishHTML::AfterLoad()
{
    FillUploadForm();
}

bool GPublishHTML::IsUploadPage() const
{
    // Query and fragment are not compared; a missing port counts as 443 on both sides.
    const QUrl page(DocumentText("url"), QUrl::TolerantMode);
    const QUrl shown = WebView()->CurrentUrl();
    const QString https = QStringLiteral("https");
    return page.isValid() && shown.isValid() && page.scheme() == https && shown.scheme() == https
           && page.host() == shown.host() && page.port(443) == shown.port(443)
           && page.path(QUrl::FullyEncoded) == shown.path(QUrl::FullyEncoded);
}

void GPublishHTML::FillUploadForm()
{
    if (filled || !document || !IsUploadPage())
        return;
    filled = true;
    GWebView *view = WebView();
    const QString image = ImagePath();
    const QString html = HtmlPath();
    const QString sprite = SpritePath();
    if (!image.isEmpty())
        view->UploadFile(QStringLiteral("uploadImg1"), image);
    if (!html.isEmpty())
        view->UploadFile(QStringLiteral("TranslationMap"), html);
    if (!sprite.isEmpty())
        view->UploadFile(QStringLiteral("SpriteUpload"), sprite);
    // The title is the picture's file name up to its first dot: "/out/map.v2.png" gives "map".
    QString title = image.mid(image.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = title.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        title.truncate(dot);
    view->SetInputValue(QStringLiteral("title"), title);
    view->SetInputValue(QStringLiteral("message"), Keywords());
}
