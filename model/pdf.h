#pragma once

#include "glyphdocument.h"

#include <QPixmap>
#include <QRectF>

#include <atomic>

class GPdfium;
class GTab;

// A PDF file of a project (type "pdf", element "GlyphPdf"): a glyph document whose pages are
// rendered from the file. Its pages are laid out one below the other, 10 pixels apart, and
// that layout is the document's coordinate space.
class Pdf : public GlyphDocument
{
public:
    static const char *const TypeName; // "pdf"
    // Pixels between two pages of the layout.
    static constexpr int PageGap = 10;

    // The factory of the type "pdf": an empty document owned by the project.
    static Pdf *Create(Project *owner);
    // Deletes the wrapper before the glyph document goes.
    ~Pdf() override;

    // One page: the given page, or the page under area (an empty area stands for the part
    // of the document the tab shows). area becomes the page's rectangle in the layout, page
    // its index; the page is rendered at scale (1 when none). Empty without a tab.
    QPixmap GetPixmap(QRectF *area = nullptr, int *page = nullptr, float *scale = nullptr) override;
    // A page's size in pixels; for -1 the size of the whole layout (see the source).
    QSize GetSize(int page) override;
    bool IsSinglePage() override;
    Document *IsA(const char *type) override;
    int PageCount() override;
    double GetZoom() override;
    void SetScale(double factor) override;

    virtual QPixmap RenderPage(int page, double zoomX, double zoomY);
    // Opens the file when that was not done yet; returns the page count.
    virtual int Load();

    // The wrapper; made on first need, but only on the GUI thread (opening may ask for a
    // password). Null elsewhere while it does not exist yet, and always null with create false
    // before it exists.
    GPdfium *Wrapper(bool create = true);
    // A page's rectangle in the layout; empty when out of range.
    QRectF PageRect(int page);

    // How a tab tells which part of the layout it shows; the views install it.
    using VisibleAreaReader = QRectF (*)(GTab *tab);
    static void SetVisibleAreaReader(VisibleAreaReader reader);

protected:
    Pdf(const char *path, const char *type, Project *owner);

private:
    std::atomic<GPdfium *> m_wrapper{nullptr};
    // Set while the wrapper is being made: a paint during the password prompt must not
    // start a second one.
    bool m_opening = false;
};
