/*
 * Holds a region outline as an owned linked list of points, parsed from text or copied from
 * another outline with an offset, together with its picture. Scale multiplies both the points and
 * the picture size by one factor.
 */
#include "qimagearea.h"

#include "modelutil_p.h"

qImageArea::qImageArea(const QString &pointText, const QPixmap &picture)
    : m_points(ModelUtil::ParsePoints(pointText))
    , m_picture(picture)
{
}

qImageArea::qImageArea(const GlyphPoint *outline, double dx, double dy, const QPixmap &picture)
    : m_picture(picture)
{
    GlyphPoint *tail = nullptr;
    for (const GlyphPoint *p = outline; p; p = p->next)
        ModelUtil::AppendPoint(m_points, tail, ModelUtil::ToUnsigned(p->x + dx),
                               ModelUtil::ToUnsigned(p->y + dy));
}

qImageArea::~qImageArea()
{
    ModelUtil::FreePoints(m_points);
}

void qImageArea::Scale(double factor)
{
    // Each coordinate is scaled and converted on its own, in place.
    for (GlyphPoint *p = m_points; p; p = p->next) {
        p->x = ModelUtil::ToUnsigned(p->x * factor);
        p->y = ModelUtil::ToUnsigned(p->y * factor);
    }
    // The aspect ratio is ignored and each side follows the factor on its own, just as the points
    // do. A null picture is left as it is.
    if (!m_picture.isNull())
        m_picture = m_picture.scaled(ModelUtil::ToInt(m_picture.width() * factor),
                                     ModelUtil::ToInt(m_picture.height() * factor),
                                     Qt::IgnoreAspectRatio, Qt::FastTransformation);
}
