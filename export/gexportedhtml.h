#pragma once

#include "gtab.h"

// Stand-in for the exported HTML page until the browser pages are built: a page of its tab kind
// that owns its document, as the tab view manager makes it.
class GExportedHTML : public GTab
{
    Q_OBJECT

public:
    GExportedHTML(QWidget *parent, Document *document);

    void HandleAction(const Action &action) override;
    void SetLayerVisible(int layer, bool visible) override;
    void SetLanguage(Norvane::Language *language) override;
    QString GetTitle() override;
    QColor GetTitleColor() override;

    // The document's "htmlPath", "imgPath", "spritePath" and "keywords"; empty when absent.
    QString HtmlPath();
    QString ImagePath();
    QString SpritePath();
    QString Keywords();

private:
    QString DocumentValue(const char *key);
};
