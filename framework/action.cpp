/*
 * Builds Actions and wires RaiseAction signals to HandleAction slots. Each constructor overload
 * records in senderClass which actor base raised the action.
 */
#include "action.h"

#include "gdialog.h"
#include "gmainwindow.h"
#include "gobject.h"
#include "gwidget.h"

namespace {
// Registered under the name Action when the program loads, so the string signatures that name
// Action can be matched and queued.
const int actionMetaType = qRegisterMetaType<Action>("Action");
}

Action::Action(int kind, GObject *sender, const QVariant &data, QObject *target)
    : kind(kind)
    , sender(sender)
    , senderClass(SenderObject)
    , target(target)
    , data(data)
{
}

Action::Action(int kind, GWidget *sender, const QVariant &data, QObject *target)
    : kind(kind)
    , sender(sender)
    , senderClass(SenderWidget)
    , target(target)
    , data(data)
{
}

Action::Action(int kind, GDialog *sender, const QVariant &data, QObject *target)
    : kind(kind)
    , sender(sender)
    , senderClass(SenderDialog)
    , target(target)
    , data(data)
{
}

Action::Action(int kind, GMainWindow *sender, const QVariant &data, QObject *target)
    : kind(kind)
    , sender(sender)
    , senderClass(SenderMainWindow)
    , target(target)
    , data(data)
{
}

bool ConnectActions(QObject *sender, QObject *receiver)
{
    // Null on either side gives false without calling Qt.
    if (!sender || !receiver)
        return false;
    // Qt checks a string-based connect at run time, so a missing signal or slot gives false
    // instead of failing the build.
    return QObject::connect(sender, SIGNAL(RaiseAction(Action)), receiver,
                            SLOT(HandleAction(Action)), Qt::AutoConnection);
}

bool DisconnectActions(QObject *sender, QObject *receiver)
{
    if (!sender || !receiver)
        return false;
    return QObject::disconnect(sender, SIGNAL(RaiseAction(Action)), receiver,
                               SLOT(HandleAction(Action)));
}
