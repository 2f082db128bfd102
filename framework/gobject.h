#pragma once

#include "action.h"

#include <QObject>

// Base of every QObject that raises or handles actions: RaiseAction to the connected
// container, HandleAction on the owning thread, HandleActionAsync on a pool thread for
// asynchronous bus subscriptions.
class GObject : public QObject
{
    Q_OBJECT

public:
    explicit GObject(QObject *parent = nullptr);

    // Runs on a pool thread before an asynchronous delivery; false drops the delivery.
    virtual bool HandleActionAsync(const Action &action);

public Q_SLOTS:
    virtual void HandleAction(const Action &action) = 0;

Q_SIGNALS:
    void RaiseAction(const Action &action);

protected:
    void customEvent(QEvent *event) override;
};
