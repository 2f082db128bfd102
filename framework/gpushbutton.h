#pragma once

#include <QCursor>
#include <QPushButton>

// A push button that shows the pointing hand while the pointer is over it.
class GPushButton : public QPushButton
{
    Q_OBJECT

public:
    explicit GPushButton(QWidget *parent = nullptr);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QCursor savedCursor;
};
