#pragma once

class QWidget;

// Where the keyboard starts in a dialog or form: what a person types as soon as it opens
// lands in its first field.
namespace FirstField {

// The first text field the window (or the part of it given) shows, in the order the Tab key
// walks them, passing over the language boxes and other lists; where it shows none, its first
// slider, spin box, list or table. Null when nothing of it takes typing.
QWidget *Find(QWidget *within);

// Makes the window just shown the active window with the keyboard focus in named (the first
// field inside it, when named holds fields), or else in Find(window); once more when control
// comes back to the event loop, after its owner has filled it and chosen its tab.
void GiveWhenShown(QWidget *window, QWidget *named = nullptr);

} // namespace FirstField
