#pragma once

#include "glyphdocument.h"

#include <QPixmap>

#include <mutex>

// A picture file of a project (type "image", element "GlyphImage"): its only page is the
// picture, loaded from FILE_PATH on first use and then kept.
class Image : public GlyphDocument
{
public:
    static const char *const TypeName; // "image"

    // The factory of the type "image": an empty document owned by the project.
    static Image *Create(Project *owner);
    ~Image() override;

    QPixmap GetPixmap(QRectF *area = nullptr, int *page = nullptr, float *scale = nullptr) override;
    QSize GetSize(int page) override;
    Document *IsA(const char *type) override;

protected:
    Image(const char *path, const char *type, Project *owner);

private:
    // Loads the picture once; a failed load is tried again on the next call. Views on the
    // GUI thread and the engine's workers both ask for it, hence the lock.
    QPixmap Picture();

    std::mutex m_lock;
    QPixmap m_picture;
};
