/*
 * Forwards the view's calls to its browser back-end, which the view creates in its constructor and
 * deletes in its destructor; Load alone decides whether to forward, skipping a text equal to the
 * last one the back-end accepted.
 */
#include "gwebview.h"

#include "gwebviewprivate.h"

#include <QResizeEvent>

GWebView::GWebView(QWidget *parent)
    : QWidget(parent)
    , backend(CreateBrowserBackend(this))
{
}

GWebView::~GWebView()
{
    delete backend;
    backend = nullptr;
}

void GWebView::Load(const QString &url)
{
    // A null and an empty text count as equal.
    if (url.isEmpty() ? rememberedUrl.isEmpty() : url == rememberedUrl)
        return;
    // The url is remembered only when the back-end accepts it, so a back-end that answers false
    // (the inert one) is asked again on every Load of the same text.
    if (backend->Navigate(QUrl(url, QUrl::TolerantMode)))
        rememberedUrl = url;
}

void GWebView::SetInputValue(const QString &elementId, const QString &text)
{
    backend->SetInputValue(elementId, text);
}

void GWebView::UploadFile(const QString &elementId, const QString &filePath)
{
    backend->UploadFile(elementId, filePath);
}

void GWebView::PasteText(const QString &elementId, const QString &text)
{
    backend->PasteText(elementId, text);
}

bool GWebView::ClickElement(const QString &elementId)
{
    return backend->ClickElement(elementId);
}

void GWebView::Close()
{
    backend->Close();
}

QUrl GWebView::CurrentUrl() const
{
    return backend->CurrentUrl();
}

void GWebView::keyPressEvent(QKeyEvent *event)
{
    QWidget::keyPressEvent(event);
}

void GWebView::resizeEvent(QResizeEvent *event)
{
    // Passes each new widget size on, so the back-end's browser keeps filling the widget.
    backend->Resize(event->size().width(), event->size().height());
}
