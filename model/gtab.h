#pragma once

#include "gwidget.h"

#include <QColor>
#include <QMetaType>
#include <QRectF>
#include <QString>

#include <list>

class Document;
class GGraphicsItem;
namespace Norvane {
class Language;
}

// Kinds of tab pages; the main window and the side panels enable themselves by them.
enum TabKind {
    TabImageViewBase = 1,
    TabWelcome = 3,
    TabWebPage = 4,
    TabExportedImage = 5,
    TabExportedHtml = 6,
    TabPublish = 7,
    TabGoogleTranslate = 8,
    TabBingTranslate = 9,
    TabImageDocument = 10,
    TabPdfDocument = 12,
    TabExportedPdf = 13
};

// Base of every page of the tab bar. A page shows at most one document, which it owns, and
// builds its content lazily the first time it becomes the current page.
class GTab : public GWidget
{
    Q_OBJECT

public:
    GTab(int kind, Document *document);
    ~GTab() override;

    // Layers are numbered like the items that make them up: 1 glyphs, 2 words,
    // 3 translations, 6 image areas.
    virtual void SetLayerVisible(int layer, bool visible) = 0;
    virtual void SetLanguage(Norvane::Language *language) = 0;
    virtual Document *GetDocument();
    // Builds the content; subclasses build theirs and then call the base.
    virtual void Load();
    // Deletes the document it owns, takes the new one (null allowed) and counts as loaded.
    virtual void SetDocument(Document *document);
    virtual QString GetTitle() = 0;
    virtual QColor GetTitleColor() = 0;
    virtual void Deactivate();
    // The first activation loads the page.
    virtual void SetActive(bool active);
    // The scene items of a kind inside a page area. The one operation called from worker
    // threads; the base touches only the caller's list, which it empties.
    virtual void GetItemsInArea(const QRectF &area, int itemKind,
                                std::list<GGraphicsItem *> &items);
    virtual void Close();

    int kind;
    Document *document;
    bool ownsDocument = true;
    bool loaded = false;

private:
    void Release(Document *old);
};

Q_DECLARE_METATYPE(GTab *)
