#pragma once

#include "gtab.h"

// Stand-in for the welcome page until it is built: the first page of the tab bar (kind 3,
// never closed) with the bus subscriptions the page has.
class GWelcome : public GTab
{
    Q_OBJECT

public:
    explicit GWelcome(QWidget *parent = nullptr);
    ~GWelcome() override;

    void HandleAction(const Action &action) override;
    void SetLayerVisible(int layer, bool visible) override;
    void SetLanguage(Norvane::Language *language) override;
    QString GetTitle() override;
    QColor GetTitleColor() override;
};
