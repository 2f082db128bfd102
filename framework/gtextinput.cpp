/*
 * A framed line edit whose action button and focus styling appear while the pointer is over the
 * row, driven by the widget filtering its own Enter, Leave and key events. Return emits userDone
 * from the line edit and, by default, also presses the button through the filter. With clear-hover
 * on, the field empties when the pointer enters and gets back the text last set when it leaves.
 */
#include "gtextinput.h"
#include "ui_gtextinput.h"

#include <QKeyEvent>
#include <QPixmap>

GtextInput::GtextInput(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::GtextInput)
{
    ui->setupUi(this);
    // Shown only while hovered, by SetFocusLook.
    ui->btnDone->hide();
    // The style sheet selects on myFocus, so both start unfocused.
    ui->frBorder->setProperty("myFocus", QStringLiteral("false"));
    ui->txtData->setProperty("myFocus", QStringLiteral("false"));
    installEventFilter(this);
}

GtextInput::~GtextInput()
{
    delete ui;
}

QString *GtextInput::text() const
{
    return new QString(ui->txtData->text());
}

QString GtextInput::ComposeFilter(const QString &name, const QString &extension)
{
    QString filter;
    // An extension holding a parenthesis is taken whole; otherwise Images and .png give Images
    // (*.png);;All files (*.*).
    if (extension.contains(QLatin1Char('(')))
        filter = name + QLatin1Char(' ') + extension;
    else if (!extension.isNull())
        filter = name + QLatin1String(" (*") + extension + QLatin1Char(')');
    return filter + QLatin1String(";;All files (*.*)");
}

void GtextInput::SetBrowseFilter(const QString &title, const QString &name,
                                 const QString &extension)
{
    browseTitle = title;
    browseFilter = ComposeFilter(name, extension);
}

void GtextInput::setText(QString text)
{
    // Only with clear-hover on is the text remembered, since only then does Leave put it back.
    if (clearHover)
        rememberedText = text;
    ui->txtData->setText(text);
}

void GtextInput::setClearHover(bool clear)
{
    clearHover = clear;
}

void GtextInput::setPassword(QString pass)
{
    ui->txtData->setEchoMode(QLineEdit::Password);
    ui->txtData->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoAutoUppercase
                                     | Qt::ImhNoPredictiveText);
    setText(pass);
}

void GtextInput::SetPlaceholder(const QString &hint)
{
    ui->txtData->setPlaceholderText(hint);
}

void GtextInput::SetSideMargins(int pixels)
{
    QMargins margins = ui->horizontalLayout->contentsMargins();
    margins.setLeft(pixels);
    margins.setRight(pixels);
    ui->horizontalLayout->setContentsMargins(margins);
}

void GtextInput::setButtonPicture(QString path)
{
    const QPixmap picture(path);
    // A path that loads no picture leaves the button's icon and size as they were.
    if (picture.isNull())
        return;
    ui->btnDone->setIcon(QIcon(picture));
    ui->btnDone->setIconSize(QSize(14, 14));
    ui->btnDone->setFixedSize(20, 16);
}

void GtextInput::on_btnDone_clicked()
{
    Q_EMIT buttonPressed(this, ui->txtData->text());
}

void GtextInput::on_txtData_returnPressed()
{
    Q_EMIT userDone(ui->txtData->text());
}

void GtextInput::SetFocusLook(bool focus)
{
    const QString value = focus ? QStringLiteral("true") : QStringLiteral("false");
    // Re-applying the style sheet makes Qt evaluate the property selectors again.
    for (QWidget *w : {static_cast<QWidget *>(ui->frBorder), static_cast<QWidget *>(ui->txtData)}) {
        w->setProperty("myFocus", value);
        w->setStyleSheet(w->styleSheet());
    }
    ui->btnDone->setVisible(focus);
}

bool GtextInput::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != this)
        return false;
    switch (event->type()) {
    case QEvent::Enter:
        SetFocusLook(true);
        if (clearHover)
            ui->txtData->setText(QString());
        return false;
    case QEvent::Leave:
        SetFocusLook(false);
        if (clearHover)
            ui->txtData->setText(rememberedText);
        return false;
    case QEvent::KeyPress: {
        // The line edit has already emitted userDone and passed the key on.
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return with the default setting presses the button and is consumed; Enter is let
        // through.
        if (key == Qt::Key_Return && returnPressesButton) {
            on_btnDone_clicked();
            return true;
        }
        // With the button setting off, both Return and Enter stop here; any other key goes on.
        return !returnPressesButton && (key == Qt::Key_Return || key == Qt::Key_Enter);
    }
    default:
        return false;
    }
}
