#pragma once

#include <QPixmap>
#include <QStyledItemDelegate>

// Draws the symbol picture of a cell (a QPixmap* as void*) centred in the cell, enlarged to
// the selected size when the cell is selected, optionally with a small "remove" icon in the
// top right corner of a selected cell; a picture larger than its cell is shrunk into it.
// Every cell asks for the selected size, so cells keep their size when the selection moves.
class GListSymbolDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    GListSymbolDelegate(int width, int height, int selectedWidth, int selectedHeight,
                        bool cornerIcon);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int width;
    int height;
    int selectedWidth;
    int selectedHeight;
    bool cornerIcon;
    QPixmap cornerPixmap;
};

// Draws the symbol picture of a table cell (an icon) whole inside the cell: a picture larger
// than the cell is shrunk to it, keeping its proportions, instead of spilling past its edges.
class GSymbolCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
