#pragma once

#include "stringproperty.h"

#include <QAbstractListModel>
#include <QVariant>

#include <list>
#include <string>
#include <vector>

// A flat list of string bags: every bag shows one row per key of a fixed key list, so a bag
// with the keys "NAME" and "VERSION" gives two consecutive rows. The values are copied at
// construction: a bag that its owner frees later (a recent-document entry, say) is never
// read again. The owner builds a new model when the bags change.
class GListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // The row's bag, as a "StringProperty*" variant (only for comparison: it may be gone).
    static constexpr int ObjectRole = Qt::UserRole + 1;

    GListModel(const std::list<StringProperty *> &objects, const std::list<std::string> &keys,
               QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    std::vector<StringProperty *> objects;
    size_t keyCount = 0;
    std::vector<QVariant> values; // display value of each row, invalid for a missing key
};
