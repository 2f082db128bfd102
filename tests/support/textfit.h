#pragma once

// Checks that a window shows every text and picture whole, in the fonts the program ships:
// plain labels hold their text's advance (wrapped ones their height for their width),
// rich-text labels their document's ideal width, buttons and tabs their size hints, list
// items their text and icon, line edits their text, dots or hint without scrolling, closed
// combo boxes every entry they can show, and pictures drawn by item delegates stay inside
// their cells with their proportions. No widget reaches past its parent or its window, no
// two widgets of one layout lie over each other, and no scroll area holds content wider
// than its view. Graphics views are looked into: the
// widgets their proxies show are checked as windows of their own and must lie where the
// view can show them, as must the scene's plain text items. Each fault is one readable line
// naming the widget and its text.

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
