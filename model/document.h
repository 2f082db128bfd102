#pragma once

#include "stringproperty.h"

#include <QMetaType>
#include <QPixmap>
#include <QRectF>
#include <QSize>

#include <atomic>

class GTab;
class Project;

// Everything a tab can show: a page of a project or a web page. The bag's keys become the
// attributes of the document's element in the project file; "type" holds the type name.
class Document : public StringProperty
{
public:
    explicit Document(const char *type);
    ~Document() override;

    // The tab that shows the document, null until a tab takes it.
    virtual GTab *GetTab();
    // The page picture: area becomes the page's rectangle, page its index, scale the zoom.
    virtual QPixmap GetPixmap(QRectF *area = nullptr, int *page = nullptr, float *scale = nullptr);
    virtual QSize GetSize(int page);
    virtual bool IsSinglePage();
    // The value of "type", null when unset.
    virtual const char *GetType();
    // The document itself when type names its class (ASCII case ignored), else null. A class
    // does not answer for the names of its base classes.
    virtual Document *IsA(const char *type) = 0;
    virtual bool IsProjectDocument();
    virtual bool IsGlyphDocument();
    virtual int PageCount();
    virtual double GetZoom();

    // Called by the tab that shows the document.
    void SetTab(GTab *tab);

protected:
    // Compares type with a class's own type name, ignoring ASCII case.
    static bool TypeMatches(const char *type, const char *own);

private:
    // Set on the GUI thread, read by the engine's pool threads while they render.
    std::atomic<GTab *> m_tab{nullptr};
};

// Makes an empty document of one type for a project (which may be null).
using DocumentFactory = Document *(*)(Project *owner);

// The process-wide registry of document types (names compared byte by byte). 0 when the
// type was new, 0x20000 when its factory was replaced.
int RegisterDocumentType(const char *type, DocumentFactory factory);
// A new document of that type whose NAME and FILE_PATH come from path; null for an
// unknown type or when the factory makes nothing.
Document *CreateDocument(const char *path, const char *type, Project *owner);

Q_DECLARE_METATYPE(Document *)
