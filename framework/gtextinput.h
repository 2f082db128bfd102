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
    QString browseTitle;
    QString browseFilter;
    Ui::GtextInput *ui;
};
