#pragma once

// A tab of any kind, showing nothing; it may stand for a document's page without owning it.

#include "gtab.h"

class KindTab : public GTab
{
public:
    explicit KindTab(int kind, Document *document = nullptr)
        : GTab(kind, document)
    {
        ownsDocument = false;
    }
    void SetLayerVisible(int, bool) override {}
    void SetLanguage(Norvane::Language *) override {}
    QString GetTitle() override { return QString(); }
    QColor GetTitleColor() override { return QColor(); }
    void HandleAction(const Action &) override {}
};
