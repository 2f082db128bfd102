#pragma once

#include "action.h"

#include <QWidget>

namespace Ui {
class GHideButtonView;
}

// The thin bar that stands in for a hidden side panel; its button brings the panel back.
class GHideButtonView : public QWidget
{
    Q_OBJECT

public:
    GHideButtonView(QWidget *panel, QWidget *parent = nullptr);
    ~GHideButtonView() override;

    void ShowPanel(bool show);
    void FitWidth(int width);

public Q_SLOTS:
    virtual void HandleAction(const Action &action);

private:
    int MainWindowWidth() const;

    QWidget *panel;
    Ui::GHideButtonView *ui;
};
