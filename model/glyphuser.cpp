/*
 * Holds one account's login fields and picture behind two mutexes, so a pool thread can write
 * while the GUI thread reads copies. A picture from SetPendingPicture waits as a QImage until
 * Thumbnail, on the GUI thread, turns it into the kept 64 x 64 pixmap.
 */
#include "glyphuser.h"

#include "styleregistry.h"

GlyphUser::~GlyphUser()
{
    delete m_pending;
}

QString GlyphUser::User() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_user;
}

QString GlyphUser::Digest() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_digest;
}

int GlyphUser::Status() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_status;
}

void GlyphUser::SetLogin(const QString &user, const QString &digest)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_user = user;
    m_digest = digest;
}

void GlyphUser::SetStatus(int status)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_status = status;
}

QString GlyphUser::NoAnswer() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_noAnswer;
}

void GlyphUser::SetNoAnswer(const QString &reason)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_noAnswer = reason;
}

void GlyphUser::SetPendingPicture(QImage *picture)
{
    std::lock_guard<std::mutex> lock(m_pictureMutex);
    // A newer picture replaces one not yet shown, which is freed here.
    delete m_pending;
    m_pending = picture;
    m_dropPicture = true;
}

bool GlyphUser::HasPendingPicture() const
{
    std::lock_guard<std::mutex> lock(m_pictureMutex);
    return m_pending != nullptr;
}

QPixmap GlyphUser::Thumbnail()
{
    // Only pointers change hands under the lock; the conversion below runs outside it.
    QImage *pending = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_pictureMutex);
        if (m_dropPicture)
            m_picture = QPixmap();
        m_dropPicture = false;
        pending = m_pending;
        m_pending = nullptr;
    }
    if (pending) {
        m_picture = QPixmap::fromImage(*pending).scaled(
            ThumbnailSide, ThumbnailSide, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        delete pending;
        return m_picture;
    }
    // After a null pending picture the cleared pixmap has width 0 and falls through to the offline
    // picture.
    if (m_picture.width() >= ThumbnailSide)
        return m_picture;
    m_picture = QPixmap(StyleRegistry::ResourcePath(15));
    // A resource that fails to load stays null and is tried again on the next call.
    if (!m_picture.isNull())
        m_picture = m_picture.scaled(ThumbnailSide, ThumbnailSide, Qt::IgnoreAspectRatio,
                                     Qt::FastTransformation);
    return m_picture;
}
