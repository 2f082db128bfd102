#pragma once

#include "action.h"

#include <QWidget>

// Base of every QWidget that raises or handles actions: RaiseAction to the connected
// container, HandleAction on the owning thread, HandleActionAsync on a pool thread for
// asynchronous bus subscriptions.
class GWidget : public QWidget
{
    Q_OBJECT

public:
    explicit GWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // Runs on a pool thread before an asynchronous delivery; false drops the delivery.
    virtual bool HandleActionAsync(const Action &action);

public Q_SLOTS:
    virtual void HandleAction(const Action &action) = 0;

Q_SIGNALS:
    void RaiseAction(const Action &action);

protected:
    void customEvent(QEvent *event) override;
};
