/*
 * Flattens the bags into one display value per bag and key, bag by bag, so row r belongs to bag r
 * / keyCount and shows key r % keyCount.
 */
#include "glistmodel.h"

GListModel::GListModel(const std::list<StringProperty *> &objectList,
                       const std::list<std::string> &keyList, QObject *parent)
    : QAbstractListModel(parent)
    , objects(objectList.begin(), objectList.end())
    , keyCount(keyList.size())
{
    values.reserve(objects.size() * keyCount);
    for (StringProperty *object : objects) {
        for (const std::string &key : keyList) {
            char *value = nullptr;
            // A null bag, a nonzero Get result or a null value each give an invalid entry, so
            // every bag still fills exactly keyCount rows.
            if (object && object->Get(key, value) == 0 && value)
                values.emplace_back(QString::fromUtf8(value));
            else
                values.emplace_back();
        }
    }
}

int GListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(values.size());
}

QVariant GListModel::data(const QModelIndex &index, int role) const
{
    // With an empty key list there are no rows, so the division below never meets a keyCount of
    // zero.
    if (!index.isValid() || index.model() != this || index.row() < 0 || index.column() != 0
        || index.row() >= rowCount())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return values[size_t(index.row())];
    case ObjectRole:
        // With two keys, rows 2 and 3 both name bag 1.
        return QVariant::fromValue(objects[size_t(index.row()) / keyCount]);
    default:
        return QVariant();
    }
}
