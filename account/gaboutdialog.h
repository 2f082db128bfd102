#pragma once

#include "gdialog.h"

class QModelIndex;

namespace Ui {
class GAboutDialog;
}

// What the application is, who made it, its version and the loaded plug-ins; a click on a
// plug-in shows its description. Closed in any way, it deletes itself.
class GAboutDialog : public GDialog
{
    Q_OBJECT

public:
    explicit GAboutDialog(QWidget *parent);
    ~GAboutDialog() override;

    Ui::GAboutDialog *Form() const { return ui; }

public Q_SLOTS:
    void on_lstPlugins_clicked(const QModelIndex &index);

private:
    Ui::GAboutDialog *ui;
};
