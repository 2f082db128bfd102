#pragma once

#include "gtab.h"

// Stand-in for the Google translator page until the browser pages are built: a page of its tab kind
// that owns its document, as the tab view manager makes it.
class GGoogleTranslate : public GTab
{
    Q_OBJECT

public:
    GGoogleTranslate(QWidget *parent, Document *document);

    void HandleAction(const Action &action) override;
    void SetLayerVisible(int layer, bool visible) override;
    void SetLanguage(Norvane::Language *language) override;
    QString GetTitle() override;
    QColor GetTitleColor() override;
};
