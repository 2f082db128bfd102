/*
 * Keeps the label's hover and toggle state in two flags, mirrors them into string properties after
 * every change, and raises ActionButtonToggled with the new state on each press.
 */
#include "gpushlabel.h"

namespace {
QString Flag(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

GPushLabel::GPushLabel(QWidget *parent)
    : QLabel(parent)
{}

void GPushLabel::Restyle()
{
    setProperty("hovered", Flag(labelHovered));
    setProperty("clicked", Flag(labelClicked));
    // Re-applying the sheet makes Qt evaluate the property selectors again.
    setStyleSheet(styleSheet());
}

void GPushLabel::enterEvent(QEvent *event)
{
    labelHovered = true;
    Restyle();
    QLabel::enterEvent(event);
}

void GPushLabel::leaveEvent(QEvent *event)
{
    labelHovered = false;
    Restyle();
    QLabel::leaveEvent(event);
}

void GPushLabel::mousePressEvent(QMouseEvent *)
{
    // Any mouse button toggles, and the base press handler is not called.
    labelClicked = !labelClicked;
    Restyle();
    Action action;
    action.kind = ActionButtonToggled;
    action.sender = this;
    action.senderClass = SenderWidget;
    action.data = labelClicked;
    Q_EMIT RaiseAction(action);
}

void GPushLabel::HandleAction(const Action &action)
{
    if (action.kind != ActionButtonToggled)
        return;
    // This flips rather than sets, so the action's data is ignored.
    labelClicked = !labelClicked;
    Restyle();
}
