#pragma once

#include <QImage>
#include <QMetaType>
#include <QPixmap>
#include <QString>

#include <mutex>

// The account state handed to the views with actions 59 and 60: the user of the last login,
// its result (0 while logged in, 112 when logged out) and the user's picture. A pool thread
// writes it during a login while the GUI thread may read it, so every field is read as a
// copy under a lock; the picture is made into a QPixmap on the GUI thread only.
class GlyphUser
{
public:
    enum { LoggedOut = 112, ThumbnailSide = 64 };

    GlyphUser() = default;
    ~GlyphUser();
    GlyphUser(const GlyphUser &) = delete;
    GlyphUser &operator=(const GlyphUser &) = delete;

    QString User() const;
    QString Digest() const;
    int Status() const;
    void SetLogin(const QString &user, const QString &digest);
    void SetStatus(int status);
    // Why the last login got no answer from the account service, in the system's words;
    // empty when the service answered (a refusal among them) or the login succeeded.
    QString NoAnswer() const;
    void SetNoAnswer(const QString &reason);

    // Any thread: the picture of the next Thumbnail (taken over; null drops the picture).
    void SetPendingPicture(QImage *picture);
    bool HasPendingPicture() const;
    // GUI thread: the user's picture, or the offline picture, 64 x 64.
    QPixmap Thumbnail();

private:
    mutable std::mutex m_mutex;
    QString m_user;
    QString m_digest;
    int m_status = LoggedOut;
    QString m_noAnswer;

    mutable std::mutex m_pictureMutex;
    QImage *m_pending = nullptr;
    bool m_dropPicture = false;
    QPixmap m_picture; // GUI thread only
};

Q_DECLARE_METATYPE(GlyphUser *)
