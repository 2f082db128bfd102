#pragma once

#include <QStyledItemDelegate>

#include <vector>

class QPixmap;

// Draws each row as a style-sheet-formatted label (even, odd and selected styles), rendered
// once into a picture and kept per row and selection state until ClearCache. Row texts are
// shown as plain text: names from projects, servers and plug-ins never render as markup.
class GListItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    GListItemDelegate(const QString &evenStyle, const QString &oddStyle,
                      const QString &selectedStyle, QObject *parent = nullptr);
    ~GListItemDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Forgets every row picture; owners call it when the rows' contents change.
    void ClearCache();

private:
    QPixmap *RowPixmap(const QStyleOptionViewItem &option, const QModelIndex &index) const;

    QString evenStyle;
    QString oddStyle;
    QString selectedStyle;
    mutable std::vector<QPixmap *> normalCache;
    mutable std::vector<QPixmap *> selectedCache;
};
