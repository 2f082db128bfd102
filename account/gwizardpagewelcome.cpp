/*
 * Builds the welcome page from its generated form and deletes the form with the page.
 */
#include "gwizardpagewelcome.h"
#include "ui_gwizardpagewelcome.h"

GWizardPageWelcome::GWizardPageWelcome(QWidget *parent)
    : GWidget(parent)
    , ui(new Ui::GWizardPageWelcome)
{
    ui->setupUi(this);
}

GWizardPageWelcome::~GWizardPageWelcome()
{
    delete ui;
}
