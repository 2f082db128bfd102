/*
 * Implements the side bar's export and publish panel. For its whole life it listens for tab
 * changes, which switch its controls on or off by tab kind, and for language choices, which it
 * mirrors in its own lists. The three export buttons share one helper that opens an export dialog
 * on the current page view and connects it to the main window and the tabs. Publishing asks the
 * exported page for a publish document built from the account token. Automatic translation sends
 * the selection, or the page, as one area request onto the event bus.
 */
#include "gglyphselectiondialog.h"
#include "ui_gglyphselectiondialog.h"

#include "document.h"
#include "geventmanager.h"
#include "gexportedhtml.h"
#include "gexportimage.h"
#include "gimageviewer.h"
#include "glanguagelists.h"
#include "glyphdocument.h"
#include "glyphtranslatearea.h"
#include "gmainwindowaccess.h"
#include "gselectitem.h"
#include "gtab.h"
#include "gtranslaterequest.h"
#include "publishwebdoc.h"
#include "qglyphmanager.h"
#include "qlanguage.h"
#include "qnorvaneaccount.h"
#include "resourcetable.h"
#include "results.h"
#include "webpage.h"

#include <QUrl>

namespace {

// The constructor and destructor both loop over this one list, so every subscription is matched by
// an unsubscription.
const int panelKinds[] = {ActionTabChanged, ActionLanguageChosen};

// Empty when the manager finds no account for a null key or the account found is not a Norvane
// one.
QString AccountToken()
{
    auto *account
        = dynamic_cast<qNorvaneAccount *>(qGlyphManager::Instance()->FindAccount(nullptr));
    return account ? account->GetToken() : QString();
}

} // namespace

GGlyphSelectionDialog::GGlyphSelectionDialog(QWidget *parent)
    : GWidget(parent)
    , form(new Ui::GGlyphSelectionDialog)
{
    form->setupUi(this);
    GLanguageLists::Fill(form->cbLangType, form->cbLanguage, nullptr);
    GLanguageLists::Align(form->cbLangType, form->cbLanguage, nullptr);
    // Kind 0 matches no tab kind, so every control starts disabled until a tab change arrives.
    EnableFor(0);
    for (int kind : panelKinds)
        GEventManager::Instance()->Subscribe(kind, this);
}

GGlyphSelectionDialog::~GGlyphSelectionDialog()
{
    for (int kind : panelKinds)
        GEventManager::Instance()->Unsubscribe(kind, this);
    delete form;
}

void GGlyphSelectionDialog::EnableFor(int tabKind)
{
    const bool page = tabKind == TabImageDocument || tabKind == TabPdfDocument;
    form->btnPublish->setEnabled(tabKind == TabExportedHtml);
    for (QWidget *widget :
         std::initializer_list<QWidget *>{form->cbLangType, form->cbLanguage, form->btnExpImage,
                                          form->btnExpPdf, form->btnExpWeb, form->btnAutoTranslate})
        widget->setEnabled(page);
}

void GGlyphSelectionDialog::HandleAction(const Action &action)
{
    switch (action.kind) {
    case ActionTabChanged: {
        GTab *tab = action.data.value<GTab *>();
        // With no tab, everything is disabled as for kind 0.
        EnableFor(tab ? tab->kind : 0);
        break;
    }
    case ActionLanguageChosen:
        // Only the choice is followed: the group never refills the source list here.
        GLanguageLists::Follow(form->cbLangType, form->cbLanguage,
                               action.data.value<Norvane::Language *>());
        break;
    default:
        break;
    }
}

void GGlyphSelectionDialog::OpenExport(int mode)
{
    GImageViewer *view = GMainWindowAccess::CurrentImageViewer();
    if (!view)
        return;
    // Each connection is made only when the main window or tab widget exists; without a current
    // page view no dialog opens at all.
    auto *dialog = new GExportImage(view, mode, GMainWindowAccess::Window());
    if (QWidget *window = GMainWindowAccess::Window())
        ConnectActions(dialog, window);
    if (GWidget *tabs = GMainWindowAccess::Tabs())
        ConnectActions(dialog, tabs);
    dialog->show();
}

void GGlyphSelectionDialog::on_btnExpImage_clicked()
{
    OpenExport(GExportImage::ModeImage);
}

void GGlyphSelectionDialog::on_btnExpPdf_clicked()
{
    OpenExport(GExportImage::ModePdf);
}

void GGlyphSelectionDialog::on_btnExpWeb_clicked()
{
    OpenExport(GExportImage::ModeHtml);
}

void GGlyphSelectionDialog::on_btnPublish_clicked()
{
    auto *page = qobject_cast<GExportedHTML *>(GMainWindowAccess::CurrentPage());
    if (!page)
        return;
    // An empty token still yields a URL and a publish document.
    const QString token = AccountToken();
    // The token is a query value: characters such as "&" or "#" must not end it.
    const QString url = QString::fromUtf8(ResourceTable[9])
                            .arg(QString::fromLatin1(QUrl::toPercentEncoding(token)));
    PublishWebDoc *document = page->NewPublishDocument(url, token);
    PostWebDocument(static_cast<GWidget *>(this), document);
}

void GGlyphSelectionDialog::on_btnAutoTranslate_clicked()
{
    QWidget *window = GMainWindowAccess::Window();
    qGlyphManager *manager = qGlyphManager::Instance();
    Norvane::Language *source = manager->GetLanguageByName(form->cbLanguage->currentText());
    if (!source) {
        ShowResult(ResultNoLanguage, window);
        return;
    }
    GImageViewer *view = GMainWindowAccess::CurrentImageViewer();
    if (!view) {
        ShowResult(ResultNoImage, window);
        return;
    }
    // A degenerate selection becomes a null rectangle before GetPixmap gets it by pointer; the
    // size is checked again after the call, so only a rectangle that still has area goes ahead.
    QRectF rect = view->GetSelectionRect(nullptr);
    if (rect.width() <= 0 || rect.height() <= 0)
        rect = QRectF();
    Document *document = view->GetDocument();
    const QPixmap picture = document ? document->GetPixmap(&rect, nullptr, nullptr) : QPixmap();
    if (!document || picture.isNull() || rect.width() <= 0 || rect.height() <= 0) {
        ShowResult(ResultNoImage, window);
        return;
    }
    // The area may be null; the request is still built and posted, only without a queued state.
    GSelectItem *area = view->AddSelectArea(rect.topLeft(), rect.size());
    auto *request = new GlyphTranslateArea(source, document, QPolygonF(rect), area);
    if (area)
        area->SetSelectionState(SelectionQueued);
    // Erasing follows the lowest bit of the source language's flags.
    request->eraseToo = (source->GetFlags() & 1) != 0;
    auto *glyphs = document->IsGlyphDocument() ? static_cast<GlyphDocument *>(document) : nullptr;
    // Recognition is skipped only for a glyph document that reports the source language inside the
    // rectangle; any other document recognizes first.
    request->recognizeFirst = !(glyphs && glyphs->HasLanguageInArea(rect, source));
    // Text is located exactly when it is recognized.
    request->locateFirst = request->recognizeFirst;
    // The targets come from the options, not from this panel's lists.
    request->targets = GTranslateRequest::OptionTargets();
    // The bus gets the request together with DeleteGlyphTranslateArea as its cleanup, so the panel
    // keeps no pointer to it.
    GEventManager::Instance()->Post(
        Action(ActionTranslateArea, static_cast<GWidget *>(this), QVariant::fromValue(request)),
        DeleteGlyphTranslateArea);
}
