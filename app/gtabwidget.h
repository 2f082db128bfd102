#pragma once

#include <QTabWidget>

// The tab bar form's tab widget.
class GTabWidget : public QTabWidget
{
    Q_OBJECT

public:
    explicit GTabWidget(QWidget *parent = nullptr)
        : QTabWidget(parent)
    {
    }
};
