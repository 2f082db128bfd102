#pragma once

// Drives the main window's menus and path dialogs as a person would, for end-to-end tests.

#include "ginputdialog.h"
#include "gtextinput.h"
#include "hangguard.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStringList>
#include <QTest>

namespace MenuDriver {

inline gInputDialog *OpenInputDialog()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<gInputDialog *>(top);
        if (dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// Opens the menu from the menu bar and clicks the entry.
inline bool Choose(QMainWindow *window, QMenu *menu, QAction *entry)
{
    QMenuBar *bar = window->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                      bar->actionGeometry(menu->menuAction()).center());
    if (!QTest::qWaitFor([menu]() { return menu->isVisible(); }, HangGuardMs))
        return false;
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(entry).center());
    return QTest::qWaitFor([menu]() { return !menu->isVisible(); }, HangGuardMs);
}

// Types the rows into the dialog the last command opened and presses OK.
inline bool Fill(const QStringList &rows)
{
    if (!QTest::qWaitFor([]() { return OpenInputDialog() != nullptr; }, HangGuardMs))
        return false;
    gInputDialog *dialog = OpenInputDialog();
    const QList<GtextInput *> inputs = dialog->findChildren<GtextInput *>();
    if (inputs.size() != rows.size())
        return false;
    for (int i = 0; i < rows.size(); ++i) {
        auto *line = inputs[i]->findChild<QLineEdit *>();
        line->clear();
        QTest::keyClicks(line, rows[i]);
    }
    QPushButton *ok = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    QTest::mouseClick(ok, Qt::LeftButton);
    return QTest::qWaitFor([]() { return OpenInputDialog() == nullptr; }, HangGuardMs);
}

} // namespace MenuDriver
