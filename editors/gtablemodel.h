#pragma once

#include <QAbstractTableModel>

// Base of the table models of the editors; users test a model's class through its
// meta-object.
class GTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;
};
