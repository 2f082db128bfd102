/*
 * An embeddable form of labelled input rows, built on the same InputRows helpers as gInputDialog.
 * A field sits either beside its label or on the row below it, spanning both columns, and it may
 * be a password input. Values packs the inputs' texts in row order, so label-only rows leave no
 * gaps before the padding. Browsing uses each field's own title and filter, and with
 * acceptOnBrowse a chosen file submits the form at once.
 */
#include "ginputwidget.h"
#include "ui_ginputwidget.h"

#include "ginputrows_p.h"
#include "gpresenter.h"
#include "gtextinput.h"

#include <QPushButton>

gInputWidget::gInputWidget(QWidget *parent)
    : GWidget(parent)
    , ui(new Ui::gInputWidget)
{
    ui->setupUi(this);
}

gInputWidget::~gInputWidget()
{
    delete ui;
}

GtextInput *gInputWidget::AddField(const QString &label, const QString &text,
                                   const QString &picture, bool below, bool password)
{
    QGridLayout *grid = ui->gridLayout;
    const int row = InputRows::NextRow(grid);
    grid->addWidget(InputRows::MakeLabel(ui->InputFrame, label,
                                         below ? Qt::AlignLeft : Qt::AlignRight),
                    row, 0);
    auto *input = new GtextInput(ui->InputFrame);
    if (!picture.isNull())
        input->setButtonPicture(picture);
    if (password)
        input->setPassword(text);
    else
        input->setText(text);
    // The rows' buttons clear or browse: Return must neither run that nor reach a default
    // button of the window the form sits in.
    input->SetReturnPressesButton(false);
    // Below: the label takes row and the input takes row+1 across both columns, so the next field
    // starts at row+2.
    if (below)
        grid->addWidget(input, row + 1, 0, 1, 2);
    else
        grid->addWidget(input, row, 1);
    return input;
}

QStringList gInputWidget::Values() const
{
    // With one below-field the grid has row 0 (label only) and row 1 (input), so the result is
    // [text, null]; unpacked it would be [null, text].
    return InputRows::Texts(ui->gridLayout, true);
}

void gInputWidget::HideButtons(bool hideCancel, bool hideOk)
{
    // With both hidden, the box is only hidden and its buttons survive; a single hidden button is
    // removed for good.
    if (hideCancel && hideOk) {
        ui->buttonBox->hide();
        return;
    }
    // A removed button has no parent left to delete it.
    if (hideOk) {
        if (QPushButton *ok = ui->buttonBox->button(QDialogButtonBox::Ok)) {
            ui->buttonBox->removeButton(ok);
            delete ok;
        }
    } else if (hideCancel) {
        if (QPushButton *cancel = ui->buttonBox->button(QDialogButtonBox::Cancel)) {
            ui->buttonBox->removeButton(cancel);
            delete cancel;
        }
    }
    ui->buttonBox->show();
}

void gInputWidget::ClickRowButton(int row)
{
    // The index is a grid row, so for a below-field it is the row under the label; rows without an
    // input are ignored.
    if (GtextInput *input = InputRows::InputAt(ui->gridLayout, row))
        input->on_btnDone_clicked();
}

void gInputWidget::SetRowText(int row, const QString &text)
{
    if (GtextInput *input = InputRows::InputAt(ui->gridLayout, row))
        input->setText(text);
}

void gInputWidget::ClearInputField(GtextInput *field, QString)
{
    if (field)
        field->setText(QString());
}

void gInputWidget::OpenDirectory(GtextInput *field, QString data)
{
    if (!field)
        return;
    const QString path = GPresenter::Instance()->ExistingDirectory(
        this, field->BrowseTitle(), InputRows::StartDirectory(data));
    if (!path.isEmpty())
        field->setText(path);
}

void gInputWidget::OpenFile(GtextInput *field, QString data)
{
    if (!field)
        return;
    const QString path = GPresenter::Instance()->OpenFileName(
        this, field->BrowseTitle(), InputRows::StartDirectory(data), field->BrowseFilter());
    if (path.isEmpty())
        return;
    if (!acceptOnBrowse) {
        field->setText(path);
        return;
    }
    // text() returns a heap string, which the scoped pointer frees.
    QScopedPointer<QString> previous(field->text());
    field->setText(path);
    on_buttonBox_accepted();
    // Restored so the field shows its earlier value once the chosen file has been submitted.
    field->setText(*previous);
}

void gInputWidget::HandleAction(const Action &) {}

void gInputWidget::on_buttonBox_accepted()
{
    // Packed, unlike the dialog's unpacked list.
    Q_EMIT UserAccepted(Values());
}

void gInputWidget::on_buttonBox_rejected()
{
    Q_EMIT UserCanceled();
}
