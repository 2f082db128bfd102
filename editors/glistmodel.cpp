#include "glistmodel.h"

GListModel::GListModel(const std::list<StringProperty *> &objectList,
                       const std::list<std::string> &keyList, QObject *parent)
    : QAbstractListModel(parent)
    , objects(objectList.begin(), objectList.end())
    , keys(keyList.begin(), keyList.end())
{
    count = int(objects.size() * keys.size());
    values.reserve(size_t(count));
    for (StringProperty *object : objects) {
        for (const std::string &key : keys) {
            char *value = nullptr;
            if (object && object->Get(key, value) == 0 && value)
                values.emplace_back(QString::fromUtf8(value));
            else
                values.emplace_back();
        }
    }
}

int GListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count;
}

QVariant GListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this || index.row() < 0 || index.column() != 0
        || index.row() >= count)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return values[size_t(index.row())];
    case ObjectRole:
        return QVariant::fromValue(objects[size_t(index.row()) / keys.size()]);
    default:
        return QVariant();
    }
}
