#pragma once

#include <QStringList>

// The main window's project and document commands, reached through its slots by name so that
// onboarding pages need not include the window. Each does nothing without a window.
namespace MainWindowCommands {

// slot: one of "NewProject", "OpenProject", "OpenImage", "OpenPdf"; rows are its path rows.
bool Run(const char *slot, const QStringList &rows);
// A window slot without arguments ("on_actionNew_Project_triggered", say).
bool Run(const char *slot);

} // namespace MainWindowCommands
