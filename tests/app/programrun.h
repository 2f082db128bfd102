#pragma once

// Starting and stopping the whole program around its real main window, as main does,
// for the tests that drive that window as a person would.

#include "gpresenter.h"
#include "project.h"
#include "quillora.h"
#include "settings.h"
#include "startup.h"

#include <QMessageBox>
#include <QStandardPaths>
#include <QStringList>

#include <memory>

// Writes down every message; answers No to a question (nothing is saved behind the test's
// back), OK to the rest.
class AnsweringPresenter : public GPresenter
{
public:
    QMessageBox::StandardButton ShowMessage(const Message &message) override
    {
        texts << message.text + QLatin1Char(' ') + message.informativeText;
        return message.buttons & QMessageBox::No ? QMessageBox::No : QMessageBox::Ok;
    }
    void ShowMessageLater(const Message &message) override { ShowMessage(message); }
    QStringList texts;
};

// Everything start-up does before it makes the main window, with the settings in
// settingsFile so the user's own are never read.
inline void StartProgram(const QString &settingsFile)
{
    QStandardPaths::setTestModeEnabled(true);
    Settings::SetFilePath(settingsFile);
    Startup::SetIdentity();
    Startup::AddApplicationFonts();
    Startup::RegisterDocumentTypes();
    Startup::RegisterProjectElements();
    Startup::LoadSettings();
    Startup::EnterBuiltinPlugins();
    Startup::FinalizeGlyphManager();
    Startup::RegisterHtmlTemplates();
}

// Drops the open project unsaved, then ends as the program does after its window closed.
inline void StopProgram(std::unique_ptr<Quillora> &window)
{
    if (Project::Current())
        Project::Close(false);
    Startup::StopWork(window.get());
    window.reset();
    Startup::Shutdown();
}
