/*
 * Builds the translation page from its generated form; the page owns the form object and deletes
 * it on destruction.
 */
#include "gwizardpagetranslation.h"
#include "ui_gwizardpagetranslation.h"

GWizardPageTranslation::GWizardPageTranslation(QWidget *parent)
    : GWidget(parent)
    , ui(new Ui::GWizardPageTranslation)
{
    ui->setupUi(this);
}

GWizardPageTranslation::~GWizardPageTranslation()
{
    delete ui;
}
