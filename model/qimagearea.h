#pragma once

#include "norvane/records.h"

#include <QMetaType>
#include <QPixmap>
#include <QString>

// A picture of a page region with its text erased, and the region's outline.
class qImageArea
{
public:
    qImageArea(const QString &pointText, const QPixmap &picture);
    // The outline shifted by (dx, dy); coordinates stop at 0.
    qImageArea(const GlyphPoint *outline, double dx, double dy, const QPixmap &picture);
    virtual ~qImageArea();

    qImageArea(const qImageArea &) = delete;
    qImageArea &operator=(const qImageArea &) = delete;

    void Scale(double factor);

    GlyphPoint *Points() const { return m_points; }
    const QPixmap &Picture() const { return m_picture; }

private:
    GlyphPoint *m_points = nullptr;
    QPixmap m_picture;
};

Q_DECLARE_METATYPE(qImageArea *)
