/*
 * Tracks the latest splash in a file-level pointer that SplashMessage uses; each message is the
 * kind's table prefix followed by the text.
 */
#include "gsplashscreen.h"

#include "styleregistry.h"

#include <QCoreApplication>

namespace {
GSplashScreen *current = nullptr;

// Message-table ids of the prefixes, by message kind.
constexpr int PrefixText[] = {45, 43, 44, 46};
} // namespace

GSplashScreen::GSplashScreen(const QPixmap &picture)
    : QSplashScreen(picture)
{
    current = this;
    QFont font(QStringLiteral("Open Sans"), 11, QFont::Normal, false);
    setFont(font);
    show();
}

GSplashScreen::~GSplashScreen()
{
    // A newer splash may have replaced this one; its pointer is then left alone.
    if (current == this)
        current = nullptr;
}

GSplashScreen *GSplashScreen::Current()
{
    return current;
}

void SplashMessage(int kind, const QString &text)
{
    // An unknown kind or no splash writes nothing, but events are still processed.
    if (current && kind >= 0 && kind < int(std::size(PrefixText))) {
        const QString message = StyleRegistry::Text(PrefixText[kind], "Quillora") + text;
        current->showMessage(message, Qt::AlignBottom | Qt::AlignRight, Qt::green);
    }
    QCoreApplication::processEvents();
}
