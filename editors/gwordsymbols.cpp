/*
 * Builds a drag card that shows one word's meaning text and symbol row, and hands out the word's
 * registered id as drag data. SetWord either borrows or takes the word, and Release withdraws its
 * id and deletes it only when owned. A counter shared by all cards tracks cards between BeginDrag
 * and EndDrag, so DragRunning answers for every card at once. A mouse press brackets the base
 * press handling with these two calls, and EndDrag signals DragFinished.
 */
#include "gwordsymbols.h"
#include "ui_gwordsymbols.h"

#include "gwordid.h"
#include "gwordlistmodel.h"
#include "qglyphword.h"

namespace {
// Cards currently between BeginDrag and EndDrag, summed over all instances; the dragging flag
// keeps each card's share at zero or one.
int runningDrags = 0;
}

GWordSymbols::GWordSymbols(QWidget *parent)
    : GDragWidget(parent)
    , ui(new Ui::GWordSymbols)
{
    ui->setupUi(this);
    ui->txtWordTranslation->viewport()->setCursor(Qt::OpenHandCursor);
    ui->lstWordSymbols->viewport()->setCursor(Qt::OpenHandCursor);
}

GWordSymbols::~GWordSymbols()
{
    // A card destroyed mid-drag still lowers the shared count and emits DragFinished.
    if (dragging)
        EndDrag();
    Release();
    if (QAbstractItemModel *model = ui->lstWordSymbols->model())
        model->deleteLater();
    if (QAbstractItemDelegate *delegate = ui->lstWordSymbols->itemDelegate())
        delegate->deleteLater();
    delete ui;
}

void GWordSymbols::HandleAction(const Action &) {}

void GWordSymbols::Release()
{
    if (!word)
        return;
    // The id handed out by GetDragData is withdrawn before an owned word is deleted.
    GWordId::Unregister(word);
    if (ownsWord)
        delete word;
    word = nullptr;
}

int GWordSymbols::SetWord(qGlyphWord *newWord, bool own)
{
    // Setting the same word again must not release it, which would unregister and possibly delete
    // the word being kept.
    if (newWord != word)
        Release();
    word = newWord;
    ownsWord = own;
    // A null word leaves the card empty of any word, with the widgets still showing the old
    // content.
    if (!word)
        return 0x10000;
    const auto *meaning = word->GetMeaning(nullptr);
    // The meaning is UTF-8 of the given length; a missing meaning or text clears the box.
    ui->txtWordTranslation->setPlainText(
        meaning && meaning->text ? QString::fromUtf8(meaning->text, meaning->length) : QString());
    GWordListModel::ShowInRow(ui->lstWordSymbols, word);
    return 0;
}

int GWordSymbols::GetDragData(const char **mimeType, QByteArray *data)
{
    *mimeType = GWordId::MimeType;
    *data = word ? GWordId::Register(word) : QByteArray();
    return 0;
}

void GWordSymbols::BeginDrag()
{
    if (!dragging) {
        dragging = true;
        ++runningDrags;
    }
}

void GWordSymbols::EndDrag()
{
    if (!dragging)
        return;
    dragging = false;
    --runningDrags;
    emit DragFinished();
}

bool GWordSymbols::DragRunning()
{
    return runningDrags > 0;
}

// DragRunning is true for as long as the base class handles the press, and DragFinished fires once
// it returns.
void GWordSymbols::mousePressEvent(QMouseEvent *event)
{
    BeginDrag();
    GDragWidget::mousePressEvent(event);
    EndDrag();
}
