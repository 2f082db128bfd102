/*
 * Presents one word's glyphs to Qt list views. Rows are glyph positions, counted once at
 * construction; data resolves each row's symbol through the word's language to a pixmap pointer,
 * or gives the glyph itself under GlyphRole. ShowInRow swaps a fresh model and a small-cell
 * delegate into a list.
 */
#include "gwordlistmodel.h"

#include "glistsymboldelegate.h"
#include "gsymbollist.h"
#include "qglyph.h"
#include "qglyphword.h"
#include "qsymbol.h"

#include <QListView>

GWordListModel::GWordListModel(qGlyphWord *word, QObject *parent)
    : GTableModel(parent)
    , word(word)
    , count(word ? word->GlyphCount() : 0)
{
}

void GWordListModel::ShowInRow(QListView *list, qGlyphWord *word)
{
    list->setViewMode(QListView::ListMode);
    list->setFlow(QListView::LeftToRight);
    QAbstractItemModel *oldModel = list->model();
    QAbstractItemDelegate *oldDelegate = list->itemDelegate();
    list->setModel(new GWordListModel(word));
    list->setItemDelegate(new GListSymbolDelegate(32, 32, 32, 32, false));
    // The replaced model and delegate are freed when control returns to the event loop, not while
    // the list may still be using them.
    if (oldModel)
        oldModel->deleteLater();
    if (oldDelegate)
        oldDelegate->deleteLater();
}

int GWordListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count;
}

int GWordListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

bool GWordListModel::HasRow(const QModelIndex &index) const
{
    // Both the count taken at construction and the word's current count are checked: built with 5
    // glyphs, a word now holding 3 answers nothing for row 4 instead of indexing past its vector.
    return word && index.isValid() && index.row() >= 0 && index.row() < count
           && index.row() < word->GlyphCount();
}

Norvane::Symbol *GWordListModel::SymbolAt(const QModelIndex &index) const
{
    if (!HasRow(index))
        return nullptr;
    Norvane::Language *language = word->GetLanguage();
    if (!language)
        return NoSymbol();
    return language->FindSymbol(&word->Glyphs()[size_t(index.row())].symbol);
}

qGlyph *GWordListModel::GlyphAt(const QModelIndex &index) const
{
    if (!HasRow(index))
        return nullptr;
    return static_cast<qGlyph *>(word->Glyphs()[size_t(index.row())].glyph);
}

QVariant GWordListModel::data(const QModelIndex &index, int role) const
{
    if (!HasRow(index) || index.column() != 0)
        return QVariant();
    if (role == GSymbolList::GlyphRole)
        return QVariant::fromValue(GlyphAt(index));
    if (role != Qt::DisplayRole)
        return QVariant();
    // A null symbol or one that is not a qSymbol falls back to the placeholder, so the cell still
    // has a picture to ask for.
    auto *symbol = dynamic_cast<qSymbol *>(SymbolAt(index));
    if (!symbol)
        symbol = NoSymbol();
    return QVariant::fromValue<void *>(symbol->GetPixmap(0));
}
