/*
 * Wraps one PDF file opened with Poppler. Open loads it, prompting for a password through the
 * presenter when it is locked, and sizes a per-page cache of measured sizes and rendered pictures.
 * RenderPage and PagePoints fill that cache under m_lock. RenderPage stamps each picture with a
 * clock value, so TrimCache can evict the least recently used once the total bytes pass the
 * budget. Pixel sizes come from points at the screen resolution, read once in the constructor, and
 * then the zoom.
 */
#include "gpdfium.h"

#include "gpresenter.h"
#include "messagetable.h"
#include "modelutil_p.h"
#include "pdf.h"
#include "results.h"
#include "styleregistry.h"

#include <poppler-qt5.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <cstring>

namespace {

// Loads tried before giving up: the first uses the empty password, so a locked file allows at most
// four prompts before the error box.
const int MaxAttempts = 5;

enum LoadError { NoError = 0, CannotOpen = 2, NotPdf = 3, PasswordNeeded = 4 };

const char *ErrorText(int code)
{
    switch (code) {
    case 2:
        return "File not found or could not be opened";
    case 3:
        return "File not in PDF format or corrupted";
    case 4:
        return "Password required or incorrect password";
    case 5:
        return "Unsupported security scheme.";
    case 6:
        return "Page not found or content error.";
    default:
        return "Unknown Error";
    }
}


// Overwrites the bytes before they are freed: the password must not linger in memory.
void Wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty() && !bytes.isDetached())
        bytes.detach();
    if (!bytes.isEmpty())
        std::memset(bytes.data(), 0, size_t(bytes.size()));
    bytes.clear();
}

void Wipe(QString &text)
{
    if (!text.isEmpty())
        text.fill(QChar(0));
    text.clear();
}

double ScreenDpi(bool horizontal)
{
    // Without a QGuiApplication no screen may be queried, so 96 is used.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return 96;
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 96;
    const double dpi = horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
    return dpi > 0 ? dpi : 96;
}

// Pixels of a page side: whole pixels at the screen's resolution, then the zoom.
int Pixels(double points, double dpi, double zoom)
{
    // A zoom of a / b times b must give a, not a - 1 by a rounding error.
    return int(double(int(points * dpi / 72.0 + 1e-9)) * zoom + 1e-9);
}

qint64 PictureBytes(const QPixmap &picture)
{
    // For example 1224 x 1584 at depth 32 gives 7,755,264 bytes, so the default budget holds about
    // 34 such pages.
    return qint64(picture.width()) * picture.height() * (picture.depth() / 8);
}

} // namespace

void GPdfium::ShowError(int code, const QString &path)
{
    if (code == NoError)
        return;
    // Names the file: the box may come while a project opens several.
    ShowWarning(StyleRegistry::Text(80),
                QDir::toNativeSeparators(path) + QLatin1Char('\n')
                    + QCoreApplication::translate(MessageContext, ErrorText(code)),
                GPresenter::MainWindow());
}

GPdfium::GPdfium(Pdf *document)
    : m_document(document)
{
    // The library's own complaints about a damaged file reach the user as one message.
    static const bool quiet = [] {
        // The static's initializer runs once per process and installs a handler that drops every
        // Poppler debug message.
        Poppler::setDebugErrorFunction([](const QString &, const QVariant &) {}, QVariant());
        return true;
    }();
    Q_UNUSED(quiet);
    // Read here on the GUI thread; renders from pool threads use only these copies.
    m_dpiX = DpiX();
    m_dpiY = DpiY();
    Open();
}

GPdfium::~GPdfium()
{
    std::lock_guard<std::mutex> locker(m_lock);
    m_handle.reset();
    ClearPassword();
    m_cache.clear();
}

double GPdfium::DpiX()
{
    return ScreenDpi(true);
}

double GPdfium::DpiY()
{
    return ScreenDpi(false);
}

void GPdfium::ClearPassword()
{
    Wipe(m_password);
}

void GPdfium::UserPassword(const QStringList &values)
{
    // Any earlier password is wiped first; a list of any other size leaves the password empty.
    ClearPassword();
    if (values.size() == 1)
        m_password = values.first().toUtf8();
}

void GPdfium::Open()
{
    const char *stored = m_document ? m_document->Value("FILE_PATH") : nullptr;
    // A missing or empty FILE_PATH, or a path that is not a regular file, reports the file missing
    // and leaves the wrapper unloaded, so PageCount stays 0.
    if (!stored || !*stored) {
        ShowResult(ResultFileMissing, GPresenter::MainWindow());
        return;
    }
    const QString path = ModelUtil::ResolveAppPath(QString::fromUtf8(stored));
    if (!QFileInfo(path).isFile()) {
        ShowResult(ResultFileMissing, GPresenter::MainWindow());
        return;
    }
    m_path = path;

    std::unique_ptr<Poppler::Document> opened;
    for (int attempt = 1; attempt <= MaxAttempts; ++attempt) {
        // The same bytes serve as owner and user password; on the first attempt they are still
        // empty.
        opened.reset(Poppler::Document::load(path, m_password, m_password));
        int error = NoError;
        if (!opened) {
            QFile probe(path);
            // A failed load is split by whether the file can be read at all: readable means not a
            // PDF (3), unreadable means it cannot be opened (2).
            error = probe.open(QIODevice::ReadOnly) ? NotPdf : CannotOpen;
        } else if (opened->isLocked()) {
            // A locked document must not be asked for its pages: load it again with a password.
            opened.reset();
            error = PasswordNeeded;
        }
        if (error == NoError)
            break;
        // Any error but a locked file ends the loop at once; a file still locked on the last
        // attempt shows the password error and counts as locked out.
        if (error != PasswordNeeded || attempt == MaxAttempts) {
            ShowError(error, path);
            m_lockedOut = error == PasswordNeeded;
            break;
        }
        QString answer;
        const bool given = GPresenter::Instance()->PdfPassword(GPresenter::MainWindow(), &answer);
        if (given)
            UserPassword(QStringList{answer});
        else
            ClearPassword();
        Wipe(answer);
        if (!given) {
            m_lockedOut = true;
            break;
        }
    }
    if (!opened) {
        ClearPassword();
        return;
    }
    opened->setPaperColor(Qt::white);
    opened->setRenderBackend(Poppler::Document::SplashBackend);
    opened->setRenderHint(Poppler::Document::Antialiasing, true);
    opened->setRenderHint(Poppler::Document::TextAntialiasing, true);
    const int count = opened->numPages();
    // Handle and both caches are published together; each page starts with no picture and no
    // measured size, and a negative page count becomes zero pages.
    std::lock_guard<std::mutex> locker(m_lock);
    m_handle = std::move(opened);
    m_cache.assign(size_t(count > 0 ? count : 0), CacheEntry());
    m_points.assign(m_cache.size(), QSizeF());
}

bool GPdfium::IsLoaded()
{
    std::lock_guard<std::mutex> locker(m_lock);
    return m_handle != nullptr;
}

QByteArray GPdfium::Password()
{
    std::lock_guard<std::mutex> locker(m_lock);
    return m_password;
}

int GPdfium::PageCount()
{
    std::lock_guard<std::mutex> locker(m_lock);
    return int(m_cache.size());
}

double GPdfium::Zoom()
{
    std::lock_guard<std::mutex> locker(m_lock);
    return m_zoom;
}

void GPdfium::SetZoom(double zoom)
{
    std::lock_guard<std::mutex> locker(m_lock);
    m_zoom = zoom;
}

int GPdfium::RenderCount()
{
    std::lock_guard<std::mutex> locker(m_lock);
    return m_renders;
}

void GPdfium::SetCacheBudget(qint64 bytes)
{
    std::lock_guard<std::mutex> locker(m_lock);
    m_budget = bytes;
    // A smaller budget takes effect at once; -1 spares no page.
    TrimCache(-1);
}

// Under the lock.
static QSizeF MeasurePage(Poppler::Document *handle, int page)
{
    std::unique_ptr<Poppler::Page> opened(handle->page(page));
    return opened ? opened->pageSizeF() : QSizeF();
}

QSizeF GPdfium::PagePoints(int page)
{
    std::lock_guard<std::mutex> locker(m_lock);
    if (!m_handle || page < 0 || page >= int(m_points.size()))
        return QSizeF();
    // An unmeasured page is measured on demand and kept; a page Poppler cannot open stays empty
    // and is measured again on the next call.
    if (m_points[size_t(page)].isEmpty())
        m_points[size_t(page)] = MeasurePage(m_handle.get(), page);
    return m_points[size_t(page)];
}

QSize GPdfium::PagePixels(int page, double zoom)
{
    const QSizeF points = PagePoints(page);
    if (points.isEmpty())
        return QSize(0, 0);
    // For example 612 x 792 points at 96 dpi are 816 x 1056 whole pixels, which zoom 1.5 turns
    // into 1224 x 1584.
    return QSize(Pixels(points.width(), m_dpiX, zoom), Pixels(points.height(), m_dpiY, zoom));
}

QSizeF GPdfium::PageSize(int page)
{
    return QSizeF(PagePixels(page, Zoom()));
}

qint64 GPdfium::CacheBytes() const
{
    qint64 bytes = 0;
    for (const CacheEntry &entry : m_cache)
        bytes += PictureBytes(entry.picture);
    return bytes;
}

// Under the lock: drops the least recently used pictures, never the one of page keep,
// until the cache fits its budget.
void GPdfium::TrimCache(int keep)
{
    qint64 bytes = CacheBytes();
    while (bytes > m_budget) {
        int oldest = -1;
        for (int i = 0; i < int(m_cache.size()); ++i) {
            const CacheEntry &entry = m_cache[size_t(i)];
            if (i == keep || entry.picture.isNull())
                continue;
            if (oldest < 0 || entry.used < m_cache[size_t(oldest)].used)
                oldest = i;
        }
        // When only the kept page remains above budget, no victim is found and the cache stays
        // over it.
        if (oldest < 0)
            return;
        CacheEntry &victim = m_cache[size_t(oldest)];
        bytes -= PictureBytes(victim.picture);
        victim = CacheEntry();
    }
}

QPixmap GPdfium::RenderPage(int page, double zoomX, double zoomY)
{
    std::lock_guard<std::mutex> locker(m_lock);
    // The wrapper's zoom multiplies the caller's, so the cache is keyed on the product.
    const double zx = m_zoom * zoomX;
    const double zy = m_zoom * zoomY;
    if (!m_handle || page < 0 || page >= int(m_cache.size()))
        return QPixmap();
    CacheEntry &entry = m_cache[size_t(page)];
    // A hit needs both zooms exactly equal and only refreshes the use stamp.
    if (!entry.picture.isNull() && entry.zoomX == zx && entry.zoomY == zy) {
        entry.used = ++m_clock;
        return entry.picture;
    }
    // The old picture is dropped before rendering, so a failed render leaves the page empty rather
    // than at its old zoom.
    entry = CacheEntry();
    std::unique_ptr<Poppler::Page> opened(m_handle->page(page));
    if (!opened)
        return QPixmap();
    const QSizeF points = opened->pageSizeF();
    m_points[size_t(page)] = points;
    const int width = Pixels(points.width(), m_dpiX, zx);
    const int height = Pixels(points.height(), m_dpiY, zy);
    // A non-positive size or a side above MaxRenderSide returns an empty picture without counting
    // as a render.
    if (width <= 0 || height <= 0 || width > MaxRenderSide || height > MaxRenderSide
        || points.width() <= 0 || points.height() <= 0)
        return QPixmap();
    ++m_renders;
    // The resolution makes the page fill exactly the computed pixels: 612 points at 1224 pixels
    // render at 144 dpi. The lock stays held, so renders run one at a time.
    const QImage image = opened->renderToImage(
        72.0 * width / points.width(), 72.0 * height / points.height(), 0, 0, width, height);
    if (image.isNull())
        return QPixmap();
    entry.picture = QPixmap::fromImage(image);
    entry.zoomX = zx;
    entry.zoomY = zy;
    entry.used = ++m_clock;
    // The page just rendered is spared, so the returned picture is still cached.
    TrimCache(page);
    return entry.picture;
}
