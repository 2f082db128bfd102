#pragma once

#include "image.h"

// A picture the export has written (type "exported_image"), shown in its own tab and never
// part of a project.
class ExportedImage : public Image
{
public:
    static const char *const TypeName; // "exported_image"

    explicit ExportedImage(const char *path);
    Document *IsA(const char *type) override;
};
