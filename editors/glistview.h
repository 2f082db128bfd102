#pragma once

#include <QListView>

// The symbol strip of a word card: a press is handled and then passed on, so that pressing
// anywhere on the card starts its drag.
class GListView : public QListView
{
    Q_OBJECT

public:
    using QListView::QListView;

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
