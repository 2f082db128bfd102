#pragma once

#include "gwidget.h"

#include <QStringList>

class GtextInput;
namespace Ui {
class gInputWidget;
}

// The rows of gInputDialog as an embeddable form, with an optional OK / Cancel box.
class gInputWidget : public GWidget
{
    Q_OBJECT

public:
    explicit gInputWidget(QWidget *parent = nullptr);
    ~gInputWidget() override;

    GtextInput *AddField(const QString &label, const QString &text, const QString &picture,
                         bool below = false, bool password = false);
    // The inputs' texts packed in row order, padded with null strings to the row count.
    QStringList Values() const;
    void HideButtons(bool hideCancel, bool hideOk);
    void ClickRowButton(int row);
    void SetRowText(int row, const QString &text);
    // A file chosen in the browser submits the form at once.
    void SetAcceptOnBrowse(bool on) { acceptOnBrowse = on; }

Q_SIGNALS:
    void UserAccepted(const QStringList &values);
    void UserCanceled();

public Q_SLOTS:
    void ClearInputField(GtextInput *field, QString data);
    void OpenDirectory(GtextInput *field, QString data);
    void OpenFile(GtextInput *field, QString data);
    void HandleAction(const Action &action) override;
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();

private:
    Ui::gInputWidget *ui;
    bool acceptOnBrowse = false;
};
