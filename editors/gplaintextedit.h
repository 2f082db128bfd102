#pragma once

#include <QPlainTextEdit>

// The meaning text of a word card: a press is handled and then passed on, so that pressing
// anywhere on the card starts its drag.
class GPlainTextEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
