/*
 * A tab that loads its document's "url" property into a GWebView and hides the progress bar once
 * the page has loaded. GetUrl reads the property on every call, so Load, SetDocument, GetTitle and
 * GetTitleColor all follow the document current at that moment. SetDocument compares the url
 * before and after the switch and reloads only on a change. A successful finished load calls
 * AfterLoad, empty here and overridden by the tabs that fill a form.
 */
#include "gwebviewer.h"

#include "document.h"
#include "gwebview.h"
#include "ui_gwebviewer.h"

GWebViewer::GWebViewer(QWidget *, Document *document, bool border)
    : GTab(TabWebPage, document)
    , ui(new Ui::GWebViewer)
{
    // setupUi connects on_webView_loadFinished by name: the one connection, so a finished
    // load fills a page once.
    ui->setupUi(this);
    ui->prgLoad->show();
    connect(ui->webView, &GWebView::loadProgress, ui->prgLoad, &QProgressBar::setValue);
    ui->frWeb->setProperty("border", border ? "true" : "false");
    // Inside the constructor no subclass override could run, so the qualified call loads this
    // class's way at once.
    GWebViewer::Load();
}

GWebViewer::~GWebViewer()
{
    delete ui;
}

void GWebViewer::HandleAction(const Action &) {}

void GWebViewer::SetLayerVisible(int, bool) {}

void GWebViewer::SetLanguage(Norvane::Language *) {}

void GWebViewer::Load()
{
    GTab::Load();
    if (document)
        LoadUrl(GetUrl());
}

void GWebViewer::SetDocument(Document *newDocument)
{
    const QString before = GetUrl();
    GTab::SetDocument(newDocument);
    const QString after = GetUrl();
    if (after != before)
        LoadUrl(after);
}

QString GWebViewer::GetTitle()
{
    QString part = GetUrl();
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0)
        part = part.mid(slash);
    const int query = part.indexOf(QLatin1Char('?'));
    if (query >= 0)
        part.truncate(query);
    const QString title = QStringLiteral("...") + part;
    const QString pad(1 + title.size() / 4, QLatin1Char(' '));
    return pad + title + pad;
}

QColor GWebViewer::GetTitleColor()
{
    return GetUrl().startsWith(QLatin1String("https"), Qt::CaseInsensitive) ? QColor(Qt::darkGreen)
                                                                            : QColor(Qt::darkBlue);
}

void GWebViewer::Close()
{
    ui->webView->Close();
}

void GWebViewer::LoadUrl(const QString &url)
{
    ui->webView->Load(url);
}

QString GWebViewer::GetUrl()
{
    return DocumentText("url");
}

void GWebViewer::AfterLoad() {}

GWebView *GWebViewer::WebView() const
{
    return ui->webView;
}

void GWebViewer::on_webView_loadFinished(bool loaded)
{
    // The bar stays visible after a failed load, since only a load reported as loaded hides it.
    ui->prgLoad->setVisible(!loaded);
    if (loaded)
        AfterLoad();
}

QString GWebViewer::DocumentText(const char *key) const
{
    const char *value = document ? document->Value(key) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}
