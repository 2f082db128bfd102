#pragma once

#include "gdragwidget.h"

class qGlyphWord;

namespace Ui {
class GWordSymbols;
}

// A card of the word search: a dictionary word's meaning above the strip of its symbols.
// Pressing anywhere on it drags the word onto a page; the drag carries the word's id, and the
// card keeps its word alive until the drag is over.
class GWordSymbols : public GDragWidget
{
    Q_OBJECT

public:
    explicit GWordSymbols(QWidget *parent = nullptr);
    ~GWordSymbols() override;

    void HandleAction(const Action &action) override;
    int GetDragData(const char **mimeType, QByteArray *data) override;
    // 0, or 0x10000 for a null word (the widgets stay as they were).
    virtual int SetWord(qGlyphWord *word, bool own);

    qGlyphWord *Word() const { return word; }
    Ui::GWordSymbols *Widgets() const { return ui; }

    // A drag runs from its start to its end; while any runs, no card may go.
    void BeginDrag();
    void EndDrag();
    static bool DragRunning();

Q_SIGNALS:
    void DragFinished();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void Release();

    qGlyphWord *word = nullptr;
    bool ownsWord = false;
    bool dragging = false;
    Ui::GWordSymbols *ui;
};
