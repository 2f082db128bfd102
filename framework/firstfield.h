#pragma once

class QWidget;

// Where the keyboard goes in a dialog or form: what a person types as soon as a dialog opens
// lands in its first field; an editing form takes the keys only when a click lands in a field.
namespace FirstField {

// The first text field the window (or the part of it given) shows, in the order the Tab key
// walks them, passing over the language boxes and other lists; where it shows none, its first
// slider, spin box, list or table. Null when nothing of it takes typing.
QWidget *Find(QWidget *within);

// The field a click on widget (the widget under the pointer) gives the keyboard to: the widget
// or its nearest ancestor that takes the focus by a click, as Qt picks it, when that is a text
// field or one of the controls Find counts; else null (a button, a picture, a tab bar).
QWidget *ClickedField(QWidget *widget);

// Makes the window just shown the active window with the keyboard focus in named (the first
// field inside it, when named holds fields), or else in Find(window); once more when control
// comes back to the event loop, after its owner has filled it and chosen its tab.
void GiveWhenShown(QWidget *window, QWidget *named = nullptr);

} // namespace FirstField
