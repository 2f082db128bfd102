#pragma once

// Shared by gInputDialog and gInputWidget: both lay out labelled GtextInput rows in a
// grid and read them back the same way.

#include "gtextinput.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QStringList>

namespace InputRows {

inline GtextInput *InputAt(QGridLayout *grid, int row)
{
    if (row < 0 || row >= grid->rowCount())
        return nullptr;
    QLayoutItem *cell = grid->itemAtPosition(row, 1);
    return cell ? qobject_cast<GtextInput *>(cell->widget()) : nullptr;
}

// One entry per grid row. Packed: the inputs' texts in row order followed by null
// strings; otherwise entry i is row i's text, or a null string for a row without input.
inline QStringList Texts(QGridLayout *grid, bool packed)
{
    const int rows = grid->rowCount();
    QStringList texts;
    for (int i = 0; i < rows; ++i) {
        GtextInput *input = InputAt(grid, i);
        if (input) {
            QScopedPointer<QString> text(input->text());
            texts << *text;
        } else if (!packed) {
            texts << QString();
        }
    }
    while (texts.size() < rows)
        texts << QString();
    return texts;
}

inline QLabel *MakeLabel(QWidget *parent, const QString &text, Qt::Alignment horizontal)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setWeight(QFont::Bold);
    label->setFont(font);
    label->setAlignment(horizontal | Qt::AlignVCenter);
    return label;
}

inline int NextRow(QGridLayout *grid)
{
    return grid->count() == 0 ? 0 : grid->rowCount();
}

inline QString StartDirectory(const QString &data)
{
    return data.isEmpty() ? QDir::homePath() : data;
}

} // namespace InputRows
