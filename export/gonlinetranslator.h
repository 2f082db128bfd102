#pragma once

#include "gwebviewer.h"

// A tab of an online translator's page: the page stays loaded, and each new document's text
// ("tr") goes into the page's input element.
class GOnlineTranslator : public GWebViewer
{
    Q_OBJECT

public:
    GOnlineTranslator(QWidget *parent, Document *document);

    // Keeps the page; the new text goes in at once when the page has been filled before,
    // else with the next finished load.
    void SetDocument(Document *document) override;
    virtual const QString &GetInputElementId() = 0;
    QString Text();

protected:
    bool filled = false;
};
