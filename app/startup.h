#pragma once

class Quillora;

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
// The main window, shown maximized; the caller owns it.
Quillora *CreateMainWindow();

// Once the event loop has returned: delivers what is still posted, runs the deferred
// deletion, stops the engine and waits at most waitMs for its jobs, deletes what they kept
// back and logs the accounts out. The window (may be null) is deleted after this and before
// Shutdown.
void StopWork(Quillora *window, int waitMs = 60000);

// Tears down what the start-up steps made, in reverse dependency order: plug-ins (only when
// the engine's jobs ended), manager, settings, providers, bus.
void Shutdown();

// The whole run once the QApplication exists: every start-up step, the event loop, then
// the shutdown. Returns the event loop's result.
int Run();

} // namespace Startup
