/*
 * Handles each press as usual, then ignores it so the parent receives it.
 */
#include "gplaintextedit.h"

#include <QMouseEvent>

void GPlainTextEdit::mousePressEvent(QMouseEvent *event)
{
    QPlainTextEdit::mousePressEvent(event);
    event->ignore();
}
