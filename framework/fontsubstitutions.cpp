#include "fontsubstitutions.h"

#include <QFont>
#include <QStringList>

#include <mutex>

void RegisterFontSubstitutions()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Metric-compatible replacement, so text boxes keep their sizes.
        QFont::insertSubstitutions(QStringLiteral("Arial"), {QStringLiteral("Liberation Sans"),
                                                             QStringLiteral("DejaVu Sans")});
        // Normally present under its own name; the fallback only matters without it.
        QFont::insertSubstitutions(QStringLiteral("Open Sans"), {QStringLiteral("DejaVu Sans")});
        QFont::insertSubstitutions(
            QStringLiteral("MS Shell Dlg 2"),
            {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
        // The handwriting face of titles and large buttons.
        QFont::insertSubstitutions(
            QStringLiteral("Shadows Into Light"),
            {QStringLiteral("DkgHandwriting"), QStringLiteral("DejaVu Sans")});
    });
}
