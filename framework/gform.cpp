#include "gform.h"

#include "firstfield.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>

GForm::GForm(QWidget *parent)
    : GWidget(parent, Qt::WindowFlags())
{
}

void GForm::OpenModal()
{
    setWindowFlags(Qt::SplashScreen);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                        screen->availableGeometry()));
    show();
}

void GForm::showEvent(QShowEvent *event)
{
    GWidget::showEvent(event);
    if (!event->spontaneous() && isWindow())
        FirstField::GiveWhenShown(this);
}
