#include "pdf.h"

#include "commonhelpers.h"
#include "exportedpdf.h"
#include "gpdfium.h"
#include "project.h"

#include <algorithm>
#include <cmath>

const char *const Pdf::TypeName = "pdf";
const char *const ExportedPdf::TypeName = "exportedpdf";

namespace {

std::atomic<Pdf::VisibleAreaReader> s_visibleArea{nullptr};

// Where a page lies when the one before it ended at top: its rectangle, with top moved to
// where the next page begins.
QRectF NextPageRect(GPdfium *wrapper, int page, double *top)
{
    const QSizeF size = wrapper->PageSize(page);
    const QRectF rect(0, *top, int(size.width()), int(size.height()));
    *top += int(size.height()) + Pdf::PageGap;
    return rect;
}

} // namespace

Pdf::Pdf(const char *path, const char *type, Project *owner)
    : GlyphDocument(path, type, owner)
{
}

Pdf *Pdf::Create(Project *owner)
{
    return new Pdf(nullptr, TypeName, owner);
}

Pdf::~Pdf()
{
    delete m_wrapper.exchange(nullptr);
}

void Pdf::SetVisibleAreaReader(VisibleAreaReader reader)
{
    s_visibleArea = reader;
}

GPdfium *Pdf::Wrapper(bool create)
{
    if (GPdfium *wrapper = m_wrapper.load())
        return wrapper;
    if (!create)
        return nullptr;
    // Opening may ask for a password, which only the GUI thread may do; a paint that comes
    // while the prompt is open finds no wrapper yet and draws nothing.
    if (!OnGuiThread() || m_opening)
        return nullptr;
    m_opening = true;
    auto *wrapper = new GPdfium(this);
    m_opening = false;
    m_wrapper = wrapper;
    return wrapper;
}

int Pdf::Load()
{
    GPdfium *wrapper = Wrapper();
    return wrapper ? wrapper->PageCount() : 0;
}

int Pdf::PageCount()
{
    GPdfium *wrapper = m_wrapper.load();
    return wrapper ? wrapper->PageCount() : 1;
}

double Pdf::GetZoom()
{
    GPdfium *wrapper = m_wrapper.load();
    return wrapper ? wrapper->Zoom() : 1.0;
}

bool Pdf::IsSinglePage()
{
    return false;
}

Document *Pdf::IsA(const char *type)
{
    return TypeMatches(type, TypeName) ? this : nullptr;
}

QPixmap Pdf::RenderPage(int page, double zoomX, double zoomY)
{
    GPdfium *wrapper = Wrapper();
    return wrapper ? wrapper->RenderPage(page, zoomX, zoomY) : QPixmap();
}

QSize Pdf::GetSize(int page)
{
    GPdfium *wrapper = Wrapper();
    if (page >= 0) {
        if (!wrapper)
            return QSize(0, 0);
        const QSizeF size = wrapper->PageSize(page);
        return QSize(int(std::lround(size.width())), int(std::lround(size.height())));
    }
    const QSize stored = GlyphDocument::GetSize(-1);
    const int count = wrapper ? wrapper->PageCount() : 0;
    // The widest page at zoom 1: a stored width other than it is a zoom of the layout.
    int baseWidth = 0;
    for (int i = 0; i < count; ++i)
        baseWidth = std::max(baseWidth, wrapper->PagePixels(i, 1.0).width());
    if (baseWidth <= 0) // nothing loaded: keep what the project knows, change nothing
        return stored;
    if (stored.width() > 0)
        wrapper->SetZoom(double(stored.width()) / baseWidth);
    // The pages at that zoom with their gaps, as the view lays them out. The height is always
    // theirs, so the scene holds every page whole, also for a project that stored a shorter
    // one; a stored width stays as it is, since it stands for the zoom.
    int width = 0;
    int height = 0;
    for (int i = 0; i < count; ++i) {
        const QSizeF size = wrapper->PageSize(i);
        width = std::max(width, int(size.width()));
        height += int(size.height());
    }
    height += PageGap * (count - 1);
    const QSize size(stored.width() > 0 ? stored.width() : width, height);
    if (size != stored)
        Project::Refit(GetProject(), [&] { SetView(size.width(), size.height()); });
    return size;
}

void Pdf::SetScale(double factor)
{
    GlyphDocument::SetScale(factor);
    const QSize size = GetSize(-1);
    SetView(int(std::lround(size.width() * factor)), int(std::lround(size.height() * factor)));
    if (GPdfium *wrapper = m_wrapper.load()) {
        wrapper->SetZoom(wrapper->Zoom() * factor);
        // The pages change size but the gaps between them do not: the stored height becomes
        // that of the pages laid out at the new zoom.
        GetSize(-1);
    }
}

QRectF Pdf::PageRect(int page)
{
    GPdfium *wrapper = Wrapper();
    const int count = wrapper ? wrapper->PageCount() : 0;
    if (page < 0 || page >= count)
        return QRectF();
    double top = 0;
    for (int i = 0; i < page; ++i)
        NextPageRect(wrapper, i, &top);
    return NextPageRect(wrapper, page, &top);
}

QPixmap Pdf::GetPixmap(QRectF *area, int *page, float *scale)
{
    GTab *tab = GetTab();
    if (!area || !tab)
        return QPixmap();
    int index = page ? *page : -1;
    if (index < 0) {
        QRectF wanted = *area;
        if (wanted.isEmpty()) {
            const VisibleAreaReader reader = s_visibleArea.load();
            wanted = reader ? reader(tab) : QRectF();
        }
        // The pages lie where the view placed them: one below the other.
        int hits[2] = {-1, -1};
        QRectF hitRects[2];
        int found = 0;
        const int count = PageCount();
        if (count > 0 && !wanted.isEmpty()) {
            GPdfium *wrapper = Wrapper();
            const int pages = wrapper ? std::min(count, wrapper->PageCount()) : 0;
            double top = 0;
            for (int i = 0; i < pages && found < 2; ++i) {
                const QRectF rect = NextPageRect(wrapper, i, &top);
                if (rect.intersects(wanted)) {
                    hitRects[found] = rect;
                    hits[found++] = i;
                }
            }
        }
        if (found == 0)
            return QPixmap();
        index = hits[0];
        if (found == 2 && wanted.center().y() > hitRects[1].top())
            index = hits[1];
    }
    const QRectF rect = PageRect(index);
    if (rect.isEmpty())
        return QPixmap();
    if (page)
        *page = index;
    *area = rect;
    const double zoom = scale ? double(*scale) : 1.0;
    return RenderPage(index, zoom, zoom);
}

ExportedPdf::ExportedPdf(const char *path)
    : Pdf(path, TypeName, nullptr)
{
}

Document *ExportedPdf::IsA(const char *type)
{
    return TypeMatches(type, TypeName) ? this : nullptr;
}
