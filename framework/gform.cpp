#include "gform.h"

#include "firstfield.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTabWidget>
#include <QWindow>

GForm::GForm(QWidget *parent)
    : GWidget(parent, Qt::WindowFlags())
{
    // Under a window manager, showing the form does not take the keyboard from the page.
    setAttribute(Qt::WA_ShowWithoutActivating);
}

void GForm::CloseAll()
{
    // A form's close reaches its page, which may close another form first.
    QList<QPointer<GForm>> open;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *form = qobject_cast<GForm *>(widget))
            open << form;
    }
    for (const QPointer<GForm> &form : qAsConst(open)) {
        if (form && !form->closed)
            form->Close();
    }
}

void GForm::OpenModal()
{
    setWindowFlags(Qt::SplashScreen | Qt::WindowDoesNotAcceptFocus);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                        screen->availableGeometry()));
    show();
}

void GForm::showEvent(QShowEvent *event)
{
    GWidget::showEvent(event);
    if (event->spontaneous() || !isWindow())
        return;
    AcceptFocus(false);
    // The window sees a press before the widget under the pointer does, and before that
    // widget takes the focus.
    if (QWindow *handle = windowHandle())
        handle->installEventFilter(this);
    for (QTabWidget *tabs : findChildren<QTabWidget *>())
        connect(tabs, &QTabWidget::currentChanged, this, &GForm::TabChosen, Qt::UniqueConnection);
}

void GForm::changeEvent(QEvent *event)
{
    GWidget::changeEvent(event);
    // Once the keyboard went elsewhere, a click on a tab or a button must not bring it back.
    if (event->type() == QEvent::ActivationChange && isWindow() && !isActiveWindow())
        AcceptFocus(false);
}

bool GForm::eventFilter(QObject *watched, QEvent *event)
{
    QWindow *handle = windowHandle();
    if (watched == handle && event->type() == QEvent::MouseButtonPress && !isActiveWindow()) {
        const auto *press = static_cast<QMouseEvent *>(event);
        if (QWidget *field = FirstField::ClickedField(childAt(press->pos()))) {
            // The press goes on to the field, which keeps the focus as the window becomes
            // active: the keys then go to it. Qt Widgets count the form active now, not when the
            // window system says so: a box opens its list on this press, an activation reported
            // while a list is open is dropped, and the closing list would hand the focus back to
            // the window still counted active, the main window.
            AcceptFocus(true);
            field->setFocus(Qt::MouseFocusReason);
            QApplication::setActiveWindow(this);
            handle->requestActivate();
        }
    }
    return GWidget::eventFilter(watched, event);
}

void GForm::AcceptFocus(bool accept)
{
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowDoesNotAcceptFocus, !accept);
    if (flags == windowFlags())
        return;
    // setWindowFlags would hide the shown form to make its window again.
    overrideWindowFlags(flags);
    if (QWindow *handle = windowHandle())
        handle->setFlags(flags);
}

void GForm::TabChosen()
{
    // A tab widget that had the focus on the page it left hands it to the first control of the
    // page it shows: on most tabs a slider or box that writes into the item at the first key.
    // The form gives the keyboard back to the main window instead, as when it opened, rather
    // than to the tab bar, where the keys it has no use for would be lost and the page's
    // Delete and scroll keys would stop working; a click into a field takes it again.
    auto *tabs = qobject_cast<QTabWidget *>(sender());
    QWidget *focus = focusWidget();
    if (!tabs || !focus || !tabs->currentWidget() || !tabs->currentWidget()->isAncestorOf(focus))
        return;
    const bool active = isActiveWindow();
    focus->clearFocus();
    AcceptFocus(false);
    QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (active && owner && owner->isVisible())
        owner->activateWindow();
}
