#pragma once

#include <QObject>
#include <QPixmap>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <vector>

class Pdf;
namespace Poppler {
class Document;
}

// One opened PDF file of a document: loads it (asking for a password when it is locked),
// counts and measures its pages and renders them, keeping one picture per page for the
// zoom it was last rendered at. Every use of the file and the cache is under one lock, so
// the views (GUI thread) and the engine (pool threads) may render at the same time.
class GPdfium : public QObject
{
    Q_OBJECT

public:
    // Pages larger than this on either side are not rendered.
    static constexpr int MaxRenderSide = 16384;
    // Rendered pages are dropped, least recently used first, above this many bytes.
    static constexpr qint64 DefaultCacheBudget = 256ll * 1024 * 1024;

    // Opens the document's file; on the GUI thread only, since it may ask for a password.
    explicit GPdfium(Pdf *document);
    ~GPdfium() override;

    // The page at the wrapper's zoom times zoomX and zoomY; an empty picture for a page
    // out of range, a page that cannot be rendered or a size beyond MaxRenderSide.
    virtual QPixmap RenderPage(int page, double zoomX, double zoomY);
    // The page's size in pixels at the screen's resolution and the wrapper's zoom.
    virtual QSizeF PageSize(int page);
    // The number of pages after a successful load, 0 otherwise.
    virtual int PageCount();

    double Zoom();
    void SetZoom(double zoom);
    // The page's size in pixels at the screen's resolution and the given zoom.
    QSize PagePixels(int page, double zoom);
    // The page's size in points, as shown (its rotation applied); empty when out of range.
    QSizeF PagePoints(int page);
    // The opened file's path and the password that opened it (empty when none was needed):
    // the writer imports pages with them.
    QString FilePath() const { return m_path; }
    QByteArray Password();
    bool IsLoaded();
    // Whether the file stayed closed only for want of its password (the prompt cancelled or
    // every attempt wrong), not because it cannot be read as a PDF.
    bool LockedOut() const { return m_lockedOut; }

    // How many pages were rendered since the wrapper was made (cache misses).
    int RenderCount();
    void SetCacheBudget(qint64 bytes);

    // The PDF error box for a load error code (2 cannot open, 3 not a PDF, 4 password,
    // 5 security scheme, 6 page or content error), naming the file; nothing for 0.
    static void ShowError(int code, const QString &path);

    // The screen's logical resolution, 96 without a screen.
    static double DpiX();
    static double DpiY();

public Q_SLOTS:
    // The values of the password dialog: a single value becomes the password.
    void UserPassword(const QStringList &values);

private:
    struct CacheEntry
    {
        QPixmap picture;
        double zoomX = 0;
        double zoomY = 0;
        quint64 used = 0;
    };

    void Open();
    void ClearPassword();
    qint64 CacheBytes() const;
    void TrimCache(int keep);

    Pdf *m_document;
    std::unique_ptr<Poppler::Document> m_handle;
    QByteArray m_password;
    QString m_path;
    std::vector<CacheEntry> m_cache;
    std::vector<QSizeF> m_points;
    std::mutex m_lock;
    double m_zoom = 1.0;
    // Read once on the GUI thread: pool threads never touch the screen.
    double m_dpiX = 96;
    double m_dpiY = 96;
    qint64 m_budget = DefaultCacheBudget;
    quint64 m_clock = 0;
    int m_renders = 0;
    bool m_lockedOut = false;
};
