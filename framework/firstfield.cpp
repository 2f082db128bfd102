#include "firstfield.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>

namespace {

bool IsTextField(const QWidget *widget)
{
    if (auto *line = qobject_cast<const QLineEdit *>(widget)) {
        // A combo box's or spin box's own line: a language box is chosen from, not typed into.
        const QWidget *owner = widget->parentWidget();
        return !line->isReadOnly() && !qobject_cast<const QComboBox *>(owner)
               && !qobject_cast<const QAbstractSpinBox *>(owner);
    }
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    if (auto *rich = qobject_cast<const QTextEdit *>(widget))
        return !rich->isReadOnly();
    return false;
}

// Buttons are left out: Space or Return on one would run it.
bool IsControl(const QWidget *widget)
{
    return qobject_cast<const QAbstractSlider *>(widget)
           || qobject_cast<const QAbstractSpinBox *>(widget)
           || qobject_cast<const QComboBox *>(widget)
           || qobject_cast<const QAbstractItemView *>(widget);
}

} // namespace

QWidget *FirstField::Find(QWidget *within)
{
    if (!within)
        return nullptr;
    QWidget *window = within->window();
    QWidget *control = nullptr;
    for (QWidget *w = within->nextInFocusChain(); w && w != within; w = w->nextInFocusChain()) {
        if (!within->isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled()
            || !w->isVisibleTo(window))
            continue;
        if (IsTextField(w))
            return w;
        if (!control && IsControl(w))
            control = w;
    }
    return control;
}

QWidget *FirstField::ClickedField(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        // Qt gives a click's focus to the first widget up from the one clicked that takes it
        // by a click, handing it on to that widget's focus proxy.
        QWidget *taker = w;
        while (taker->focusProxy())
            taker = taker->focusProxy();
        if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus)
            && (taker->focusPolicy() & Qt::ClickFocus))
            return IsTextField(taker) || IsControl(taker) ? taker : nullptr;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

namespace {

void Give(QWidget *window, QWidget *named)
{
    if (!window->isVisible())
        return;
    QWidget *field = nullptr;
    if (named && named->isEnabled() && named->isVisibleTo(window))
        field = IsTextField(named) || IsControl(named) ? named : FirstField::Find(named);
    if (!field)
        field = FirstField::Find(window);
    if (field && window->focusWidget() != field)
        field->setFocus(Qt::OtherFocusReason);
    window->activateWindow();
}

} // namespace

void FirstField::GiveWhenShown(QWidget *window, QWidget *named)
{
    // Now, so that the first key already finds the field, and once more when the owner has
    // done with it: a form is filled and turned to its tab only after it has been shown.
    Give(window, named);
    QPointer<QWidget> shown(window);
    QPointer<QWidget> chosen(named);
    QTimer::singleShot(0, window, [shown, chosen]() {
        if (shown)
            Give(shown, chosen);
    });
}
