#pragma once

#include "action.h"

#include <QDialog>
#include <QPointer>

// Base of the program's dialogs: modal, with the action route of the other bases.
// Every way a dialog closes (close(), accept, reject, Escape, done) raises
// ActionFormClosed exactly once, before the dialog's own handling. A dialog opens as the
// active window with the keyboard focus in its first field (FirstField).
class GDialog : public QDialog
{
    Q_OBJECT

public:
    explicit GDialog(QWidget *parent = nullptr);

    // Runs on a pool thread before an asynchronous delivery; false drops the delivery.
    virtual bool HandleActionAsync(const Action &action);

public Q_SLOTS:
    // Does nothing unless a dialog overrides it.
    virtual void HandleAction(const Action &action);
    void done(int result) override;
    void setVisible(bool visible) override;

Q_SIGNALS:
    void RaiseAction(const Action &action);

protected:
    void customEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // The field (or the rows holding it) the focus starts in, where the first one the Tab key
    // reaches is not the one a person fills first.
    void SetFirstField(QWidget *field) { m_firstField = field; }

private:
    void RaiseClosed();

    bool m_closeRaised = false;
    QPointer<QWidget> m_firstField;
};
