/*
 * Chooses the page class for a document. The first view row whose type the document answers to
 * builds a new page, and marks whether the page owns the document. The two single rows instead
 * reuse the tab bar's existing page of their kind by giving it the new document. A document that
 * no row matches gets null.
 */
#include "gtabviewmanager.h"

#include "document.h"
#include "gbingtranslate.h"
#include "gexportedhtml.h"
#include "gexportedimageviewer.h"
#include "gexportedpdfiumviewer.h"
#include "gglyphimageviewer.h"
#include "ggoogletranslate.h"
#include "gpdfiumviewer.h"
#include "gpublishhtml.h"
#include "gtabbar.h"
#include "gwebviewer.h"
#include "projectdocument.h"

namespace {

template<class Page> GTab *Make(Document *document)
{
    // Pages are built without a parent; adding them to tabMain gives them one.
    return new Page(nullptr, document);
}

struct ViewRow
{
    const char *type;
    GTab *(*make)(Document *);
};

// Tried in this order; the first type the document answers to wins.
const ViewRow viewRows[] = {
    {"image", Make<GGlyphImageViewer>},
    {"pdf", Make<GPdfiumViewer>},
    {"exported_image", Make<GExportedImageViewer>},
    {"exportedpdf", Make<GExportedPdfiumViewer>},
    {"webdoc", Make<GWebViewer>},
    {"exported", Make<GExportedHTML>},
    {"published", Make<GPublishHTML>},
};

struct SingleRow
{
    const char *type;
    int kind;
    GTab *(*make)(Document *);
};

const SingleRow singleRows[] = {
    {"google", TabGoogleTranslate, Make<GGoogleTranslate>},
    {"bing", TabBingTranslate, Make<GBingTranslate>},
};

} // namespace

GTabViewManager *GTabViewManager::Instance()
{
    // Built on the first call and shared by every caller after that.
    static GTabViewManager manager;
    return &manager;
}

GTab *GTabViewManager::CreateView(Document *document, GTabBar *tabBar)
{
    if (!document)
        return nullptr;
    for (const ViewRow &row : viewRows) {
        // A row matches only when IsA returns the same document pointer.
        if (document->IsA(row.type) == document) {
            GTab *page = row.make(document);
            // A project owns its documents; the view only shows one. Anything else (an
            // exported picture, a web page) is the page's own.
            auto *projectDocument = dynamic_cast<ProjectDocument *>(document);
            // DropPage reads this flag. For example, a ProjectDocument with a project gives false,
            // so its page detaches the document instead of keeping it.
            page->ownsDocument = !(projectDocument && projectDocument->GetProject());
            return page;
        }
    }
    for (const SingleRow &row : singleRows) {
        if (document->IsA(row.type) != document)
            continue;
        // Without a tab bar nothing is reused, so each call builds a new page.
        if (tabBar) {
            if (GTab *page = tabBar->FindTabByKind(row.kind, nullptr)) {
                // The reused page switches to the new document, and no second page of that kind is
                // made.
                page->SetDocument(document);
                return page;
            }
        }
        return row.make(document);
    }
    return nullptr;
}
