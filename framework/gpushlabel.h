#pragma once

#include "action.h"

#include <QLabel>

// A picture label used as a toggle button. It publishes its state as the dynamic
// properties "hovered" and "clicked" ("true"/"false") so style sheets can select on them.
class GPushLabel : public QLabel
{
    Q_OBJECT

public:
    explicit GPushLabel(QWidget *parent = nullptr);

    bool Hovered() const { return labelHovered; }
    bool Clicked() const { return labelClicked; }

Q_SIGNALS:
    void RaiseAction(const Action &action);

public Q_SLOTS:
    // ActionButtonToggled from outside flips the state without raising anything.
    virtual void HandleAction(const Action &action);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void Restyle();

    bool labelHovered = false;
    bool labelClicked = false;
};
