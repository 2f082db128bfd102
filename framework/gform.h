#pragma once

#include "gwidget.h"

// Base of the item-editing forms. A form loads its object in Open, commits and
// raises its saved action and ActionFormClosed in Close, and closes only once. It opens as the
// active window with the keyboard focus in the first field of the tab it shows (FirstField).
class GForm : public GWidget
{
    Q_OBJECT

public:
    explicit GForm(QWidget *parent = nullptr);

    // Loads the edited object; false when the variant holds nothing of the form's kind.
    virtual bool Open(const QVariant &data) = 0;
    virtual void Close() = 0;

public Q_SLOTS:
    // Shows the form as a frameless top-level window in the middle of the desktop.
    void OpenModal();

protected:
    void showEvent(QShowEvent *event) override;

    // Set by the first Close of a concrete form.
    bool closed = false;
};
