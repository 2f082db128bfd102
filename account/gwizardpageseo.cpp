/*
 * Builds the SEO page from its generated form; the page owns the form and deletes it.
 */
#include "gwizardpageseo.h"
#include "ui_gwizardpageseo.h"

GWizardPageSEO::GWizardPageSEO(QWidget *parent)
    : GWidget(parent)
    , ui(new Ui::GWizardPageSEO)
{
    ui->setupUi(this);
}

GWizardPageSEO::~GWizardPageSEO()
{
    delete ui;
}
