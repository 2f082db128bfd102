#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

// Stands in for the side-button view until it is built: the six buttons as plain push
// buttons, the panels stacked below them, one open at a time, and the project line. Holds
// only what the main window's side-bar set-up and its handlers call.
class SideBarStandIn : public QWidget
{
    Q_OBJECT

public:
    explicit SideBarStandIn(QWidget *parent = nullptr);

    // panel may be null (the close bar); the bar takes the panel over.
    int AddButton(const QString &title, const QString &hoverText, QWidget *panel);
    // 0, or 0x10000 when no button with a panel has that index.
    int ToggleButton(int index, bool open);
    int ShowInfo(const QString &text);
    QString Info() const;
    QWidget *OpenPanel() const;

Q_SIGNALS:
    void CloseBarClicked();

private:
    struct Entry
    {
        QWidget *button;
        QWidget *panel;
    };
    QList<Entry> entries;
    QVBoxLayout *layout;
    QLabel *info;
};
