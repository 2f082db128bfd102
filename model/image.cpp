/*
 * Image documents keep their single page as one pixmap, loaded lazily from FILE_PATH under a mutex
 * and shared by GetPixmap and GetSize; ExportedImage reuses this with no owning project and its
 * own type name.
 */
#include "image.h"

#include "modelutil_p.h"

#include "exportedimage.h"

const char *const Image::TypeName = "image";
const char *const ExportedImage::TypeName = "exported_image";

Image::Image(const char *path, const char *type, Project *owner)
    : GlyphDocument(path, type, owner)
{
}

Image *Image::Create(Project *owner)
{
    return new Image(nullptr, TypeName, owner);
}

Image::~Image() = default;

QPixmap Image::Picture()
{
    std::lock_guard<std::mutex> locker(m_lock);
    if (!m_picture.isNull())
        return m_picture;
    const char *stored = Value("FILE_PATH");
    // Without FILE_PATH the null pixmap is returned and nothing is cached.
    if (!stored)
        return m_picture;
    const QString path = ModelUtil::ResolveAppPath(QString::fromUtf8(stored));
    // Resolved once and kept, so a project saved later holds the absolute path.
    if (path != QString::fromUtf8(stored))
        Set("FILE_PATH", path.toUtf8().constData());
    m_picture = QPixmap::fromImage(ModelUtil::ReadPicture(path));
    return m_picture;
}

QPixmap Image::GetPixmap(QRectF *area, int *page, float *scale)
{
    if (page)
        *page = 0;
    if (scale)
        *scale = 1.0f;
    const QPixmap picture = Picture();
    // The area is the whole picture at page 0 and scale 1; a null picture gives an empty
    // rectangle.
    if (area)
        *area = QRectF(0, 0, picture.width(), picture.height());
    return picture;
}

QSize Image::GetSize(int)
{
    const QPixmap picture = Picture();
    // The page argument is ignored: every page number gets the picture's size.
    return picture.isNull() ? QSize(0, 0) : picture.size();
}

Document *Image::IsA(const char *type)
{
    return TypeMatches(type, TypeName) ? this : nullptr;
}

ExportedImage::ExportedImage(const char *path)
    : Image(path, TypeName, nullptr)
{
}

Document *ExportedImage::IsA(const char *type)
{
    return TypeMatches(type, TypeName) ? this : nullptr;
}
