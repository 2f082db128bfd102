#pragma once

#include "action.h"

#include <QListView>
#include <QPersistentModelIndex>

// The list of a word's glyph symbols. It reports the symbol under the pointer and,
// optionally, a press on a 16 x 16 hot spot in the top-right corner of a row.
// The model tells which glyph a row shows through GlyphRole (a qGlyph* in a QVariant).
class GSymbolList : public QListView
{
    Q_OBJECT

public:
    static constexpr int GlyphRole = Qt::UserRole + 77;

    explicit GSymbolList(bool cornerAction = false, QWidget *parent = nullptr);
    // For designer forms, which pass the parent alone.
    explicit GSymbolList(QWidget *parent);

    void SetCornerAction(bool on) { cornerAction = on; }

Q_SIGNALS:
    void RaiseAction(const Action &action);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QVariant GlyphAt(const QModelIndex &index) const;
    void Raise(int kind, const QVariant &glyph);

    QModelIndex hoveredIndex;
    bool cornerAction;
};
