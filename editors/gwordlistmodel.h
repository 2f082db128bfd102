#pragma once

#include "gtablemodel.h"

class QListView;
class qGlyph;
class qGlyphWord;
namespace Norvane {
class Symbol;
}

// The glyphs of one word as a one-column table: each cell shows the picture of the symbol
// chosen for its glyph (a QPixmap* as void*), and GSymbolList::GlyphRole names the glyph.
// The row count is taken at construction; the owner builds a new model after changing the
// word's glyphs, and rows the word no longer has answer nothing.
class GWordListModel : public GTableModel
{
    Q_OBJECT

public:
    explicit GWordListModel(qGlyphWord *word, QObject *parent = nullptr);

    // Shows the word's symbols in one row of small cells on the list. The list's former
    // model and delegate are deleted later; the owner of the list deletes the new ones.
    static void ShowInRow(QListView *list, qGlyphWord *word);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The symbol chosen for the row's glyph: the no-symbol placeholder for a word without
    // language, null when the language does not know the id or the row is out of range.
    virtual Norvane::Symbol *SymbolAt(const QModelIndex &index) const;
    virtual qGlyph *GlyphAt(const QModelIndex &index) const;

private:
    bool HasRow(const QModelIndex &index) const;

    qGlyphWord *word;
    int count;
};
