#pragma once

#include "gexportedhtml.h"

// The upload page of the web service: once it has loaded, its form gets the exported picture,
// page and sprite sheet with the title and keywords.
class GPublishHTML : public GExportedHTML
{
    Q_OBJECT

public:
    GPublishHTML(QWidget *parent, Document *document);

    void SetDocument(Document *document) override;
    QString GetTitle() override;
    QColor GetTitleColor() override;
    void AfterLoad() override;

    // Fills the form once per document, and only while the page shown is the https page the
    // document names: the files never go to a site a redirect or a link led to.
    void FillUploadForm();
    bool IsUploadPage() const;

private:
    bool filled = false;
};
