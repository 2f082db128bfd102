#pragma once

#include <QSplashScreen>

// The start-up splash. One exists at a time; any start-up step writes a line on it
// through SplashMessage without holding a pointer to it.
class GSplashScreen : public QSplashScreen
{
    Q_OBJECT

public:
    explicit GSplashScreen(const QPixmap &picture);
    ~GSplashScreen() override;

    static GSplashScreen *Current();
};

enum SplashMessageKind {
    SplashLoadingSettings = 0,
    SplashLoadingModule = 1,
    SplashInitializingModule = 2,
    SplashLoadingTemplates = 3,
};

// Writes the kind's prefix followed by text on the current splash (if any) and lets the
// event loop paint it before the next, possibly long, start-up step.
void SplashMessage(int kind, const QString &text);
