#include "gform.h"

#include <QGuiApplication>
#include <QScreen>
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
