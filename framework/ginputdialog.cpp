/*
 * Builds the modal input dialog row by row: AddField puts a bold, right-aligned label in column 0
 * and a GtextInput in column 1 of the grid. The slots answer a row's button by clearing that row
 * or filling it from a file or folder browser. OK emits the rows' texts unpacked, so value i
 * belongs to grid row i.
 */
#include "ginputdialog.h"
#include "ui_ginputdialog.h"

#include "ginputrows_p.h"
#include "gpresenter.h"
#include "gtextinput.h"

#include <QPushButton>

gInputDialog::gInputDialog(QWidget *parent, const QString &title)
    : GDialog(parent)
    , ui(new Ui::gInputDialog)
{
    ui->setupUi(this);
    ui->lbTitle->setText(title);
}

gInputDialog::~gInputDialog()
{
    delete ui;
}

GtextInput *gInputDialog::AddField(const QString &label, const QString &text,
                                   const QString &picture)
{
    // On an empty grid the first field goes to row 0; after one row rowCount is 1, so the next
    // field goes to row 1.
    const int row = InputRows::NextRow(ui->gridLayout);
    ui->gridLayout->addWidget(InputRows::MakeLabel(ui->InputFrame, label, Qt::AlignRight), row, 0);
    auto *input = new GtextInput(ui->InputFrame);
    // A null picture leaves the input's own button picture unchanged.
    if (!picture.isNull())
        input->setButtonPicture(picture);
    input->setText(text);
    // The rows' buttons clear or browse; Return accepts the dialog with what was typed, as OK.
    input->SetReturnPressesButton(false);
    // The OK button is looked up at each Return; if the box has no OK button, nothing happens.
    connect(input, &GtextInput::userDone, this, [this]() {
        if (QPushButton *ok = ui->buttonBox->button(QDialogButtonBox::Ok))
            ok->click();
    });
    ui->gridLayout->addWidget(input, row, 1);
    return input;
}

void gInputDialog::SetBrowseFilter(const QString &title, const QString &name,
                                   const QString &extension)
{
    browseTitle = title;
    // All rows share this one title and filter when browsing.
    browseFilter = GtextInput::ComposeFilter(name, extension);
}

void gInputDialog::ClearInputField(GtextInput *field, QString)
{
    if (field)
        field->setText(QString());
}

void gInputDialog::OpenDirectory(GtextInput *field, QString data)
{
    // Empty data starts the browser in the home directory; a cancelled browser returns an empty
    // path, which leaves the field as it was.
    const QString path = GPresenter::Instance()->ExistingDirectory(
        this, browseTitle, InputRows::StartDirectory(data));
    if (field && !path.isEmpty())
        field->setText(path);
}

void gInputDialog::OpenFile(GtextInput *field, QString data)
{
    const QString path = GPresenter::Instance()->OpenFileName(
        this, browseTitle, InputRows::StartDirectory(data), browseFilter);
    if (field && !path.isEmpty())
        field->setText(path);
}

void gInputDialog::HandleAction(const Action &) {}

void gInputDialog::on_buttonBox_accepted()
{
    Q_EMIT UserAccepted(InputRows::Texts(ui->gridLayout, false));
}

void gInputDialog::on_buttonBox_rejected()
{
    Q_EMIT UserRejected();
}
