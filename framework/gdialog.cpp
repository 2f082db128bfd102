#include "gdialog.h"

#include "firstfield.h"
#include "gevent.h"

#include <QCloseEvent>

GDialog::GDialog(QWidget *parent)
    : QDialog(parent, Qt::WindowFlags())
{
    setModal(true);
}

bool GDialog::HandleActionAsync(const Action &)
{
    return true;
}

void GDialog::HandleAction(const Action &) {}

void GDialog::customEvent(QEvent *event)
{
    GEvent::Dispatch(event, [this](const Action &action) { HandleAction(action); });
}

void GDialog::RaiseClosed()
{
    // QDialog::closeEvent ends in done() for a visible dialog: the flag keeps that
    // road from raising a second time.
    if (m_closeRaised)
        return;
    m_closeRaised = true;
    Q_EMIT RaiseAction(Action(ActionFormClosed, this));
}

void GDialog::closeEvent(QCloseEvent *event)
{
    RaiseClosed();
    QDialog::closeEvent(event);
}

void GDialog::done(int result)
{
    RaiseClosed();
    QDialog::done(result);
}

void GDialog::showEvent(QShowEvent *event)
{
    m_closeRaised = false;
    QDialog::showEvent(event);
}

void GDialog::setVisible(bool visible)
{
    const bool showing = visible && !isVisible();
    // After QDialog's own step, which would hand a field it found the focus as if by Tab and
    // so select all its text: typing goes on after what the field holds.
    QDialog::setVisible(visible);
    if (showing && isVisible() && isWindow())
        FirstField::GiveWhenShown(this, m_firstField);
}
