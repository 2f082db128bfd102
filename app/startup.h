#pragma once

class GMainWindow;

// The steps of start-up and shutdown, in the order main runs them. Each step stands
// alone so that the subsystems can fill in their part without touching main.
namespace Startup {

// Application name, organisation name and domain.
void SetIdentity();
void AddApplicationFonts();
void ShowSplash();
void RegisterDocumentTypes();
void RegisterProjectElements();
// The settings are the bus's first user; both live until Shutdown.
void LoadSettings();
void EnterBuiltinPlugins();
void LoadPluginLibraries();
void FinalizeGlyphManager();
void RegisterHtmlTemplates();
// The main window, shown maximized; the caller owns it and deletes it after Shutdown.
GMainWindow *CreateMainWindow();

// Tears down what the start-up steps made, in reverse dependency order, once the event
// loop has returned.
void Shutdown();

} // namespace Startup
