#pragma once

#include "gwidget.h"

#include <cstdint>

namespace Ui {
class GWizardPageImage;
}

// The wizard page that adds an image or a PDF document to the open project, making a default
// project first when none is open.
class GWizardPageImage : public GWidget
{
    Q_OBJECT

public:
    explicit GWizardPageImage(QWidget *parent = nullptr);
    ~GWizardPageImage() override;

    Ui::GWizardPageImage *Form() const { return ui; }

public Q_SLOTS:
    void HandleAction(const Action &) override {}
    // paths: the image row and the PDF row; a row that names no file is skipped.
    virtual void OpenDoc(QString *const *paths, uint32_t count);

private:
    Ui::GWizardPageImage *ui;
};
