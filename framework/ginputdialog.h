#pragma once

#include "gdialog.h"

#include <QStringList>

class GtextInput;
namespace Ui {
class gInputDialog;
}

// A modal dialog of labelled input rows with OK and Cancel. On OK it emits the rows'
// texts; the list is the receivers' to copy.
class gInputDialog : public GDialog
{
    Q_OBJECT

public:
    gInputDialog(QWidget *parent, const QString &title);
    ~gInputDialog() override;

    GtextInput *AddField(const QString &label, const QString &text, const QString &picture);
    void SetBrowseFilter(const QString &title, const QString &name, const QString &extension);

Q_SIGNALS:
    // One entry per row in row order; a null string for a row without input.
    void UserAccepted(const QStringList &values);
    void UserRejected();

public Q_SLOTS:
    void ClearInputField(GtextInput *field, QString data);
    void OpenDirectory(GtextInput *field, QString data);
    void OpenFile(GtextInput *field, QString data);
    void HandleAction(const Action &action) override;
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();

private:
    Ui::gInputDialog *ui;
    QString browseFilter;
    QString browseTitle;
};
