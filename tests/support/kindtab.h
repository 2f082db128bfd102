#pragma once

// A tab of any kind, showing nothing.

#include "gtab.h"

class KindTab : public GTab
{
public:
    explicit KindTab(int kind)
        : GTab(kind, nullptr)
    {
    }
    void SetLayerVisible(int, bool) override {}
    void SetLanguage(Norvane::Language *) override {}
    QString GetTitle() override { return QString(); }
    QColor GetTitleColor() override { return QColor(); }
    void HandleAction(const Action &) override {}
};
