#pragma once

// While it lives, the given tab stands as the current page of a main window that has none.

#include "gmainwindowaccess.h"

#include <QSize>
#include <QString>

class PageAccess : public GMainWindowAccess
{
public:
    explicit PageAccess(GTab *page, const QString &folder = QString())
        : page(page)
        , folder(folder)
    {
        GMainWindowAccess::Install(this);
    }
    ~PageAccess() override { GMainWindowAccess::Install(nullptr); }
    QWidget *MainWidget() override { return nullptr; }
    GWidget *TabBar() override { return nullptr; }
    GTab *CurrentTab() override { return page; }
    QSize CurrentViewSize() override { return QSize(500, 500); }
    QString &CurrentFolder() override { return folder; }

    GTab *page;
    QString folder;
};
