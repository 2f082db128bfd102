/*
 * Calls the main window's slots by name, giving the path slots a pointer array and a count.
 */
#include "mainwindowcommands.h"

#include "gmainwindowaccess.h"

#include <QWidget>

#include <cstdint>
#include <vector>

namespace MainWindowCommands {

bool Run(const char *slot, const QStringList &rows)
{
    QWidget *window = GMainWindowAccess::Window();
    if (!window)
        return false;
    // The slot gets pointers into a local copy, so it cannot change the caller's list. The
    // pointers live only as long as this call.
    QStringList copy = rows;
    std::vector<QString *> paths;
    for (QString &row : copy)
        paths.push_back(&row);
    // DirectConnection runs the slot before invokeMethod returns, which the local pointers need.
    // The result is false when the window has no slot with that name and signature.
    return QMetaObject::invokeMethod(window, slot, Qt::DirectConnection,
                                     Q_ARG(QString *const *, paths.data()),
                                     Q_ARG(uint32_t, uint32_t(paths.size())));
}

bool Run(const char *slot)
{
    QWidget *window = GMainWindowAccess::Window();
    return window && QMetaObject::invokeMethod(window, slot, Qt::DirectConnection);
}

} // namespace MainWindowCommands
