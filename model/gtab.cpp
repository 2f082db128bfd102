#include "gtab.h"

#include "document.h"

namespace {
const int tabMetaType = qRegisterMetaType<GTab *>("GTab*");
} // namespace

GTab::GTab(int kind, Document *document)
    : GWidget(nullptr)
    , kind(kind)
    , document(document)
{
    if (document)
        document->SetTab(this);
}

// A document that outlives its tab must not keep pointing at it.
void GTab::Release(Document *old)
{
    if (!old)
        return;
    if (ownsDocument)
        delete old;
    else if (old->GetTab() == this)
        old->SetTab(nullptr);
}

GTab::~GTab()
{
    Release(document);
    document = nullptr;
}

Document *GTab::GetDocument()
{
    return document;
}

void GTab::Load()
{
    loaded = true;
}

void GTab::SetDocument(Document *newDocument)
{
    if (document == newDocument) {
        // Taking the same document again must not delete it under the caller.
        loaded = true;
        return;
    }
    Release(document);
    loaded = true;
    document = newDocument;
    if (document)
        document->SetTab(this);
}

void GTab::Deactivate() {}

void GTab::SetActive(bool active)
{
    if (active && !loaded)
        Load();
}

void GTab::GetItemsInArea(const QRectF &, int, std::list<GGraphicsItem *> &items)
{
    items.clear();
}

void GTab::Close() {}
