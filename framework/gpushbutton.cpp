/*
 * Swaps in the pointing-hand cursor on enter and restores whatever cursor the button had on leave.
 */
#include "gpushbutton.h"

GPushButton::GPushButton(QWidget *parent)
    : QPushButton(parent)
{}

void GPushButton::enterEvent(QEvent *event)
{
    savedCursor = cursor();
    setCursor(Qt::PointingHandCursor);
    QPushButton::enterEvent(event);
}

void GPushButton::leaveEvent(QEvent *event)
{
    setCursor(savedCursor);
    QPushButton::leaveEvent(event);
}
