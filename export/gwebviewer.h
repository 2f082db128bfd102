#pragma once

#include "gtab.h"

// Stand-in for the web page until the browser pages are built: a page of its tab kind that owns
// its document, as the tab view manager makes it.
class GWebViewer : public GTab
{
    Q_OBJECT

public:
    GWebViewer(QWidget *parent, Document *document);

    void HandleAction(const Action &action) override;
    void SetLayerVisible(int layer, bool visible) override;
    void SetLanguage(Norvane::Language *language) override;
    QString GetTitle() override;
    QColor GetTitleColor() override;
};
