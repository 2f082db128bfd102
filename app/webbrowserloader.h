#pragma once

#include <QString>

// The QtWebEngine browser is a module beside the program, loaded when the first web view needs
// its browser: until then neither the engine's libraries nor its OpenGL context are made.
// Puts the loading back-end in use for every GWebView made from now on (after the QApplication
// exists); the module is looked for at modulePath. When it cannot be loaded, each view shows,
// in place of its page, the module's file and the loader's reason. Called again after such a
// failure, it tries anew; a module once loaded stays in use.
void InstallLazyWebBrowser(const QString &modulePath);
// Where the module sits: beside the program.
QString WebBrowserModulePath();
