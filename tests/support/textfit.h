#pragma once

// Checks that a window shows every text and picture whole, in the fonts the program ships:
// plain labels hold their text's advance (wrapped ones their height for their width),
// rich-text labels their document's ideal width, buttons and tabs their size hints, combo and
// list items their text and icon, and pictures drawn by item delegates stay inside their cells
// with their proportions. Each fault is one readable line naming the widget and its text.
// Texts a window elides on purpose (the side bar's project name) are drawn by hand, not by
// widgets, and so are not looked at.

#include <QStringList>

class QWidget;

namespace TextFit {

// Adds the two fonts embedded in the resources, as start-up does; lists what failed.
QStringList AddEmbeddedFonts();

// The font families the windows need that this machine does not have, each with the
// Debian package that brings it. Without them the sizes below would be measured in
// whatever font the system picks instead.
QStringList MissingFonts();

// Every text, combo or list item and delegate picture of the shown window that does not fit,
// and every widget whose font is not the one the program means for it. Opens each visible
// combo box's list for a moment to measure it.
QStringList Problems(QWidget *window);

// Logs every fault, one a line, and gives a short message for the failing check.
QString Report(const QStringList &problems);

} // namespace TextFit
