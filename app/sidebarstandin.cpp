/*
 * Builds a vertical side bar of push buttons, a project info label and panels, all held in one
 * QVBoxLayout. AddButton places each button above the label and each panel, hidden, just above the
 * trailing stretch. Clicking a button with a panel toggles that panel through ToggleButton, which
 * lets at most one panel show. A button without a panel emits CloseBarClicked. OpenPanel reports
 * the first visible panel, and ShowInfo and Info set and read the label.
 */
#include "sidebarstandin.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SideBarStandIn::SideBarStandIn(QWidget *parent)
    : QWidget(parent)
    , layout(new QVBoxLayout(this))
    , info(new QLabel(this))
{
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(4);
    layout->addWidget(info);
    layout->addStretch(1);
}

int SideBarStandIn::AddButton(const QString &title, const QString &hoverText, QWidget *panel)
{
    auto *button = new QPushButton(title.isEmpty() ? QStringLiteral(">") : title, this);
    button->setToolTip(hoverText);
    // The bar's own sheet paints text white on white; the buttons must still show.
    button->setStyleSheet(QStringLiteral("color: rgb(0, 0, 0); background-color: rgb(228, 228, "
                                         "228); border: 1px solid rgb(65, 94, 95); padding: 4px;"));
    // The index equals the number of buttons already added, so inserting there keeps the buttons
    // above the label. With one button the layout is [button0, label, panel0, stretch], and the
    // second button goes in at 1.
    const int index = entries.size();
    entries.append({button, panel});
    // Buttons first, then the project line, then the open panel.
    layout->insertWidget(index, button);
    if (panel) {
        panel->setParent(this);
        // The limit uses the bar's width at the moment of adding and is not updated later.
        panel->setMaximumWidth(width() - 10);
        panel->hide();
        layout->insertWidget(layout->count() - 1, panel);
        connect(button, &QPushButton::clicked, this,
                [this, index]() { ToggleButton(index, entries[index].panel->isHidden()); });
    } else {
        connect(button, &QPushButton::clicked, this, &SideBarStandIn::CloseBarClicked);
    }
    return 0;
}

int SideBarStandIn::ToggleButton(int index, bool open)
{
    if (index < 0 || index >= entries.size() || !entries[index].panel)
        return 0x10000;
    // With open false every panel ends hidden, so ToggleButton(i, false) closes whatever is open,
    // not only panel i.
    for (int i = 0; i < entries.size(); ++i) {
        if (entries[i].panel)
            entries[i].panel->setVisible(open && i == index);
    }
    return 0;
}

int SideBarStandIn::ShowInfo(const QString &text)
{
    info->setText(text);
    return 0;
}

QString SideBarStandIn::Info() const
{
    return info->text();
}

QWidget *SideBarStandIn::OpenPanel() const
{
    for (const Entry &entry : entries) {
        if (entry.panel && !entry.panel->isHidden())
            return entry.panel;
    }
    return nullptr;
}
