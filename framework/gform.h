#pragma once

#include "gwidget.h"

// Base of the item-editing forms. A form loads its object in Open, commits and
// raises its saved action and ActionFormClosed in Close, and closes only once.
// A form opens beside the page it edits (a click on an item opens it) and leaves the keyboard
// to the main window: the page's keys (Delete, the scroll keys) go on working there, and what a
// person types never lands in the form unasked. The form takes the keyboard only when a click
// lands in one of its fields (FirstField::ClickedField), and gives it back when another window
// is made active or when a tab is chosen while the focus was on the tab left.
class GForm : public GWidget
{
    Q_OBJECT

public:
    explicit GForm(QWidget *parent = nullptr);

    // Loads the edited object; false when the variant holds nothing of the form's kind.
    virtual bool Open(const QVariant &data) = 0;
    virtual void Close() = 0;

    // Closes every form still open, each committing what it holds as its close button does:
    // before the project is asked about or goes, nothing typed may be left behind in a form.
    static void CloseAll();

public Q_SLOTS:
    // Shows the form as a frameless top-level window in the middle of the desktop.
    void OpenModal();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Set by the first Close of a concrete form.
    bool closed = false;

private:
    // Whether the window system may make the form the active window, by a click on it included.
    void AcceptFocus(bool accept);
    void TabChosen();
};
