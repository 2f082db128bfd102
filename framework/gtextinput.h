#pragma once

#include <QWidget>

namespace Ui {
class GtextInput;
}

// The single-line input row used across the program: a framed line edit with a small
// action button that shows while the pointer is over the field. Its owner decides what
// the button does (browse, clear, search) by connecting buttonPressed.
class GtextInput : public QWidget
{
    Q_OBJECT

public:
    explicit GtextInput(QWidget *parent = nullptr);
    ~GtextInput() override;

    // A new heap string with the field's text; the caller deletes it.
    QString *text() const;
    void SetBrowseFilter(const QString &title, const QString &name, const QString &extension);

    QString BrowseTitle() const { return browseTitle; }
    QString BrowseFilter() const { return browseFilter; }

    // Composes a file-dialog filter the way every browse row of the program does.
    static QString ComposeFilter(const QString &name, const QString &extension);

    // Whether Return also presses the button (the default). A row whose button clears it or
    // opens a chooser turns this off: Return then only emits userDone and goes no further,
    // so it neither throws the typed text away nor reaches another default button.
    void SetReturnPressesButton(bool presses) { returnPressesButton = presses; }
    bool ReturnPressesButton() const { return returnPressesButton; }
    // A hint shown while the field is empty; never part of the text.
    void SetPlaceholder(const QString &hint);
    // The room between the row's frame and its field on either side, 4 px at first.
    void SetSideMargins(int pixels);

Q_SIGNALS:
    void userDone(QString text);
    void buttonPressed(GtextInput *me, QString text);

public Q_SLOTS:
    void setText(QString text);
    void setClearHover(bool clear);
    void setPassword(QString pass);
    void setButtonPicture(QString path);
    void on_btnDone_clicked();
    void on_txtData_returnPressed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetFocusLook(bool focus);

    QString rememberedText;
    bool clearHover = false;
    bool returnPressesButton = true;
    QString browseTitle;
    QString browseFilter;
    Ui::GtextInput *ui;
};
