#pragma once

#include "pdf.h"

// A PDF the export has written (type "exportedpdf"), shown in its own tab and never part of
// a project.
class ExportedPdf : public Pdf
{
public:
    static const char *const TypeName; // "exportedpdf"

    explicit ExportedPdf(const char *path);
    Document *IsA(const char *type) override;
};
