/*
 * A test main window: while it exists it is the installed GMainWindowAccess. Each slot the
 * onboarding pages invoke appends a line to calls, so tests can compare what ran, and NewProject
 * can also create the project.
 */
#pragma once

// A main window for the onboarding pages: it records the commands they run through its slots
// by name, and creates the project on NewProject as the real one does.
#include "collector.h"
#include "gmainwindowaccess.h"
#include "project.h"

#include <QStringList>
#include <QWidget>

#include <cstdint>

class FakeMainWindow : public QWidget, public GMainWindowAccess
{
    Q_OBJECT

public:
    FakeMainWindow() { GMainWindowAccess::Install(this); }
    ~FakeMainWindow() override { GMainWindowAccess::Install(nullptr); }

    QWidget *MainWidget() override { return this; }
    GWidget *TabBar() override { return nullptr; }
    GTab *CurrentTab() override { return nullptr; }
    QSize CurrentViewSize() override { return QSize(500, 500); }
    // Returns the member by reference, so changes made by callers stay in folder.
    QString &CurrentFolder() override { return folder; }

    // Each entry is the slot name, a space and the paths joined by '|'. For example, OpenImage
    // with "/a" and "/b" records "OpenImage /a|/b".
    QStringList calls; // "Slot row|row"
    QString folder = QStringLiteral("/start/folder");
    // When false, NewProject only records the call.
    bool createProjects = true;
    Collector collector;

Q_SIGNALS:
    void RaiseAction(const Action &action);

public Q_SLOTS:
    void NewProject(QString *const *paths, uint32_t size)
    {
        const QStringList rows = Rows(paths, size);
        calls << QStringLiteral("NewProject ") + rows.join(QLatin1Char('|'));
        // A project is created only from exactly two rows, taken as folder and name: "/home/u" and
        // "Papyrus" create "/home/u/Papyrus".
        if (createProjects && rows.size() == 2)
            Project::New((rows[0] + QLatin1Char('/') + rows[1]).toUtf8().constData());
    }
    void OpenProject(QString *const *paths, uint32_t size) { Record("OpenProject", paths, size); }
    void OpenImage(QString *const *paths, uint32_t size) { Record("OpenImage", paths, size); }
    void OpenPdf(QString *const *paths, uint32_t size) { Record("OpenPdf", paths, size); }
    void on_actionNew_Project_triggered() { calls << QStringLiteral("on_actionNew_Project"); }
    void on_actionOpen_Project_triggered() { calls << QStringLiteral("on_actionOpen_Project"); }

private:
    // Dereferences size pointers from paths. Size 0 gives an empty list, so the record ends in the
    // space.
    static QStringList Rows(QString *const *paths, uint32_t size)
    {
        QStringList rows;
        for (uint32_t i = 0; i < size; ++i)
            rows << *paths[i];
        return rows;
    }
    void Record(const char *slot, QString *const *paths, uint32_t size)
    {
        calls << QLatin1String(slot) + QLatin1Char(' ') + Rows(paths, size).join(QLatin1Char('|'));
    }
};
