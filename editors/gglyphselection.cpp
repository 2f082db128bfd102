/*
 * A form for editing one glyph. Open takes a qGlyph in a QVariant, crops the glyph's area from the
 * current page picture with a margin, and shows it scaled with a glyph item drawn over it. Most
 * controls write straight into the glyph: display mode, scaling, opacities, border, colours, and
 * candidates with their scores. The web link and the image path are written back only by
 * CommitLink and CommitImagePath, which run when another glyph is opened and on Close. Candidate
 * browsing keeps either currentCandidate, an entry of the glyph's list, or pickedSymbol, a symbol
 * picked from the language table that the glyph lacks; at most one of them is set.
 */
#include "gglyphselection.h"

#include "document.h"
#include "gglyphitem.h"
#include "gimageitem.h"
#include "gimageviewer.h"
#include "ginputwidget.h"
#include "glistsymboldelegate.h"
#include "gmainwindowaccess.h"
#include "gpresenter.h"
#include "gseoengine.h"
#include "gtextinput.h"
#include "markforms_p.h"
#include "qglyph.h"
#include "qglyphmanager.h"
#include "qsymbol.h"
#include "results.h"
#include "stylekeys.h"
#include "styleregistry.h"
#include "ui_gglyphselection.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPolygonF>
#include <QTabBar>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// The registrations run when the file's statics are initialised, so qGlyph* and SymbolId can be
// held in a QVariant. The array only keeps their ids, and the constructor names it so it counts as
// used.
const int s_metaTypes[] = {
    qRegisterMetaType<qGlyph *>("qGlyph*"),
    qRegisterMetaType<Norvane::Symbol::SymbolId>("Symbol::SymbolId"),
};

// The result shown when Open finds no page picture to crop from.
const int NoImageResult = 0x1000;

using MarkForms::ColourSheet;
using MarkForms::LanguageNamed;

} // namespace

GGlyphSelection::GGlyphSelection(QWidget *parent)
    : GForm(parent)
    , ui(new Ui::GGlyphSelection)
{
    Q_UNUSED(s_metaTypes);
    ui->setupUi(this);
    ui->tbGlyphSettings->tabBar()->setCursor(Qt::PointingHandCursor);
    ui->tbGlyphSettings->tabBar()->setFocusPolicy(Qt::NoFocus);
    // The sign pictures are larger than the table's cells: each is drawn shrunk into its cell.
    ui->tbLangSymbols->setItemDelegate(new GSymbolCellDelegate(ui->tbLangSymbols));

    {
        // With signals blocked, filling the box does not run on_cbLanguage_currentIndexChanged
        // before there is a glyph.
        const QSignalBlocker blocker(ui->cbLanguage);
        // A null list leaves the box empty.
        std::unique_ptr<QStringList> names(qGlyphManager::Instance()->GetSymbolLanguageNames());
        if (names)
            ui->cbLanguage->addItems(*names);
    }
    // The texts cannot be typed over, and a click on them reaches the box. The edit fields stay
    // enabled: a disabled one would draw its text in the colour of a disabled box. Their focus
    // policy is left alone: setting it sets the box's too (the box is their focus proxy), and a
    // box that refuses the focus leaves the keys with the page when clicked.
    for (QComboBox *box : {ui->cbLanguage, ui->cbCategory}) {
        if (QLineEdit *edit = box->lineEdit()) {
            edit->setAlignment(Qt::AlignCenter);
            edit->setReadOnly(true);
            edit->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
    }

    GtextInput *address = ui->wInput->AddField(QStringLiteral("Address:"),
                                               QStringLiteral("http://"), QString(), false, false);
    connect(address, &GtextInput::buttonPressed, ui->wInput, &gInputWidget::ClearInputField);
    ui->wInput->HideButtons(true, true);

    // The image row starts at the main window's folder. OpenFile is connected before
    // ImagePathChange, so the chooser has filled the row by the time the path is committed.
    GtextInput *image = ui->wImageInput->AddField(
        QStringLiteral("Image:"), GMainWindowAccess::Folder(), StyleRegistry::ResourcePath(0));
    image->SetBrowseFilter(StyleRegistry::Text(9), QStringLiteral("GlyphImage"),
                           QStringLiteral("(*.png *.jpg *jpeg *.tiff *.bmp)"));
    connect(image, &GtextInput::buttonPressed, ui->wImageInput, &gInputWidget::OpenFile);
    connect(image, &GtextInput::buttonPressed, this, &GGlyphSelection::ImagePathChange);
    // Return takes a typed path without opening the chooser.
    connect(image, &GtextInput::userDone, this,
            [this, image](const QString &text) { ImagePathChange(image, text); });
    ui->wImageInput->HideButtons(true, true);

    OpenModal();
}

GGlyphSelection::~GGlyphSelection()
{
    // Deletes the items while the view they were made on still exists, since the form's child
    // widgets are deleted only after this body.
    DropItems();
    delete ui;
}

// This form takes no actions from the bus: every action is ignored.
void GGlyphSelection::HandleAction(const Action &) {}

void GGlyphSelection::DropItems()
{
    delete glyphItem;
    glyphItem = nullptr;
    delete pictureItem;
    pictureItem = nullptr;
}

// Returns false for anything other than a non-null qGlyph* with an outline. It also returns false,
// after showing NoImageResult, when there is no page picture; by then glyph already names the new
// glyph and the old items are gone.
bool GGlyphSelection::Open(const QVariant &data)
{
    if (data.userType() != qMetaTypeId<qGlyph *>())
        return false;
    qGlyph *given = qvariant_cast<qGlyph *>(data);
    // Without an outline there is nothing to crop or draw.
    if (!given || !given->GetPoints())
        return false;

    // Before switching, the previous glyph's typed link and image path are committed and
    // ActionGlyphCommitted is raised for it, so a reused form loses nothing typed.
    if (glyph) {
        CommitLink();
        CommitImagePath();
        Q_EMIT RaiseAction(Action(ActionGlyphCommitted, this, QVariant::fromValue(glyph)));
    }
    DropItems();
    glyph = given;
    currentCandidate = nullptr;
    pickedSymbol = nullptr;
    cropSize = QSize();
    cropOffset = QPointF();

    // The rows show this glyph's values, never the previous glyph's.
    shownLink = glyph->HasLink() ? glyph->Link() : QStringLiteral("http://");
    ui->wInput->SetRowText(0, shownLink);
    ui->chkEnableWebLink->setChecked(glyph->ExternalLink());
    ui->wImageInput->SetRowText(0, glyph->HasImagePath() ? glyph->ImagePath()
                                                         : GMainWindowAccess::Folder());

    QPolygonF outline;
    for (GlyphPoint *p = glyph->GetPoints(); p; p = p->next)
        outline << QPointF(p->x, p->y);
    QRectF box = outline.boundingRect();

    GImageViewer *viewer = GMainWindowAccess::CurrentImageViewer();
    Document *document = viewer ? viewer->GetDocument() : nullptr;
    if (!document) {
        ShowResult(NoImageResult, GPresenter::MainWindow());
        return false;
    }
    // GetPixmap may change covered. The box is then made relative to covered's corner: covered at
    // (100, 200) moves a box at (150, 260) to (50, 60).
    QRectF covered = box;
    const QPixmap page = document->GetPixmap(&covered);
    if (page.isNull()) {
        ShowResult(NoImageResult, GPresenter::MainWindow());
        return false;
    }
    box.translate(-covered.x(), -covered.y());
    QRect rect(qRound(box.x()), qRound(box.y()), qRound(box.width()), qRound(box.height()));
    // The margin is 20% of the larger side. A 50 x 30 box gets a margin of 10 and becomes a 70 x
    // 50 crop.
    const int margin = int(0.2 * std::max(rect.width(), rect.height()));
    rect.adjust(-margin, -margin, margin, margin);
    // A glyph at the page's edge keeps its margin: the part beyond the page stays empty, so
    // the glyph sits at the margin in every crop.
    QPixmap crop(rect.size());
    crop.fill(Qt::transparent);
    {
        QPainter painter(&crop);
        painter.drawPixmap(QPoint(0, 0), page, rect);
    }
    cropSize = crop.size();

    // The crop is scaled to fit the view, keeping its aspect. A 70 x 50 crop in a 350 x 350 view
    // becomes 350 x 250, so sx = sy = 5 and cropOffset = (50, 50).
    cropPicture = crop.scaled(ui->gView->size(), Qt::KeepAspectRatio, Qt::FastTransformation);
    const double w = cropPicture.width();
    const double h = cropPicture.height();
    ui->gView->setSceneRect(0, 0, w, h);
    ui->gView->centerOn(w * 0.5, h * 0.5);
    // An empty crop keeps a scale of 1 instead of dividing by zero.
    const double sx = crop.width() > 0 ? w / crop.width() : 1.0;
    const double sy = crop.height() > 0 ? h / crop.height() : 1.0;

    // The item stays hidden until ApplyGlyphItem places it at cropOffset and shows it.
    glyphItem = new GGlyphItem(ui->gView, QPointF(0, 0));
    glyphItem->GetItem()->setTransform(QTransform::fromScale(sx, sy), true);
    glyphItem->GetItem()->hide();
    cropOffset = QPointF(sx * margin, sy * margin);

    // The picture settings point at the cropPicture member, so it must outlive the item. It is
    // reassigned only after DropItems has deleted the old item.
    pictureItem = new GImageItem(ui->gView, QPointF(0, 0));
    GImageItemProp picture
        = qvariant_cast<GImageItemProp>(StyleRegistry::Get(StyleKey::gImageSettings));
    picture.pixmap = &cropPicture;
    StyleBag pictureBag;
    pictureBag.Set(StyleKey::gImageSettings, QVariant::fromValue(picture));
    pictureItem->ApplySettings(&pictureBag);

    {
        // Blocked so that showing the glyph's settings does not run ShowGlyphAs or
        // on_chkScaleImage_clicked, which would write them back.
        const QSignalBlocker b1(ui->rbDisplayImage), b2(ui->rbDisplaySymbol), b3(ui->rbHighlight),
            b4(ui->chkScaleImage);
        ui->chkScaleImage->setChecked(glyph->ScaleImage());
        // Image display wins over best symbol, and highlight is the fallback.
        if (glyph->DisplayImage())
            ui->rbDisplayImage->setChecked(true);
        else if (glyph->DisplayBest())
            ui->rbDisplaySymbol->setChecked(true);
        else
            ui->rbHighlight->setChecked(true);
    }

    const GGlyphItemProp style
        = qvariant_cast<GGlyphItemProp>(StyleRegistry::Get(StyleKey::gGlyphSettings));
    MarkForms::ShowOpacities(ui->sldOpacityDef, ui->sldOpacityHov, glyph, style);
    // Without colours of its own, the glyph shows the style's first colour slot and its last used
    // slot, clamped to 1..StyleColorSlots. colorCount 0 or 1 picks slot 0, and 3 picks slot 2.
    if (glyph->HasColors()) {
        minColour = glyph->Colors()[0];
        maxColour = glyph->Colors()[1];
        borderColour = glyph->Colors()[2];
    } else {
        minColour = style.colors[0];
        maxColour = style.colors[std::max(1, std::min(style.colorCount, StyleColorSlots)) - 1];
        borderColour = style.pen.color();
    }
    ui->btnMinColor->setStyleSheet(ColourSheet(minColour));
    ui->btnMaxColor->setStyleSheet(ColourSheet(maxColour));
    ui->btnBorderColor->setStyleSheet(ColourSheet(borderColour));

    // Not blocked: a changed value runs on_spBorderWidth_valueChanged, which writes the same width
    // back and redraws.
    ui->spBorderWidth->setValue(glyph->BorderWidth());
    // currentCandidate is null here, so this starts at the first candidate and selects its
    // language, or the first language when there are none.
    on_btnNext_clicked();

    // A glyph shown as a picture or symbol opens on tab 1. Image display without a path opens the
    // file chooser at once.
    if (glyph->DisplayImage() || glyph->DisplayBest()) {
        ui->tbGlyphSettings->setCurrentIndex(1);
        if (glyph->DisplayImage() && !glyph->HasImagePath())
            ui->wImageInput->ClickRowButton(0);
    }
    // A reused form may already stand on a tab that shows the glyph.
    if (glyph)
        ApplyGlyphItem(ui->tbGlyphSettings->currentIndex() != 0);
    return true;
}

void GGlyphSelection::CommitLink()
{
    if (!glyph)
        return;
    // Only an edited row counts: text equal to what was shown writes nothing.
    const QString typed = ui->wInput->Values().value(0).trimmed();
    if (typed == shownLink)
        return;
    // Updated before the checks, so the same unsafe text is reported only once.
    shownLink = typed;
    // "www.example.org" is kept as "http://www.example.org"; an emptied row is no link.
    const QString link = CompleteWebUrl(typed);
    if (link.isEmpty()) {
        glyph->SetLink(QString());
    } else if (SafeWebUrl(typed).isEmpty()) {
        // The form is closing or moving to another glyph, perhaps inside the page's action
        // handling: say so without waiting, and keep the link the glyph had.
        ShowResultNaming(ResultUnsafeLink, typed, GPresenter::MainWindow(), true);
    } else {
        glyph->SetLink(link);
    }
}

void GGlyphSelection::Close()
{
    // Guards against running twice, for example when a nested action closes the form again.
    if (closed)
        return;
    closed = true;
    // A path typed into the Image row counts without Return, as the address does.
    CommitLink();
    CommitImagePath();
    // The commit goes out before the close, both carrying the glyph; with no glyph only the close
    // is raised.
    if (glyph) {
        const QVariant data = QVariant::fromValue(glyph);
        Q_EMIT RaiseAction(Action(ActionGlyphCommitted, this, data));
        Q_EMIT RaiseAction(Action(ActionFormClosed, this, data));
    } else {
        Q_EMIT RaiseAction(Action(ActionFormClosed, this));
    }
    hide();
    // The form hides now and is deleted once control returns to the event loop.
    deleteLater();
}

void GGlyphSelection::on_btnClose_clicked()
{
    Close();
}

void GGlyphSelection::on_btnSave_2_clicked()
{
    Close();
}

void GGlyphSelection::on_btnSave_3_clicked()
{
    Close();
}

void GGlyphSelection::on_btnDelete_clicked()
{
    // The receivers of 40 delete the glyph and close the form: nothing here may touch the
    // glyph afterwards, and that nested Close must do nothing.
    const bool wasClosed = closed;
    closed = true;
    qGlyph *deleted = glyph;
    glyph = nullptr;
    currentCandidate = nullptr;
    pickedSymbol = nullptr;
    DropItems();
    // The actions go out only if the form was not already closed.
    if (deleted && !wasClosed)
        Q_EMIT RaiseAction(Action(ActionGlyphDeleted, this, QVariant::fromValue(deleted)));
    if (!wasClosed)
        Q_EMIT RaiseAction(Action(ActionFormClosed, this));
    deleteLater();
    hide();
}

// ---- candidates and symbols ----------------------------------------------------------------

void GGlyphSelection::SelectLanguage(int index)
{
    {
        // The index is reset to -1 with signals blocked, then set, so currentIndexChanged fires
        // even when the index was already current and the tables are rebuilt.
        const QSignalBlocker blocker(ui->cbLanguage);
        ui->cbLanguage->setCurrentIndex(-1);
    }
    ui->cbLanguage->setCurrentIndex(index);
}

void GGlyphSelection::ShowCandidateLanguage(const GlyphCandidate *candidate)
{
    Norvane::Symbol *symbol = candidate ? candidate->symbol : nullptr;
    QString name;
    // The image symbol and the no-symbol id have no language and map to texts 33 and 34. If no
    // item matches the name, the language box is left as it is.
    if (Norvane::Language *language = symbol ? symbol->GetLanguage() : nullptr)
        name = QString::fromUtf8(language->GetName());
    else if (symbol && *symbol->GetId() == ImageSymbolId())
        name = StyleRegistry::Text(33);
    else if (symbol && *symbol->GetId() == NoSymbolId())
        name = StyleRegistry::Text(34);
    const int index = ui->cbLanguage->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        SelectLanguage(index);
}

void GGlyphSelection::on_btnNext_clicked()
{
    pickedSymbol = nullptr;
    if (!glyph)
        return;
    // Stepping past the last candidate wraps to the first.
    currentCandidate = currentCandidate ? currentCandidate->next : nullptr;
    if (!currentCandidate)
        currentCandidate = glyph->GetCandidates();
    // A glyph without candidates shows the first language.
    if (!currentCandidate) {
        SelectLanguage(0);
        return;
    }
    ShowCandidateLanguage(currentCandidate);
}

void GGlyphSelection::on_bntPrevious_clicked()
{
    pickedSymbol = nullptr;
    if (!glyph || !currentCandidate)
        return;
    GlyphCandidate *first = glyph->GetCandidates();
    GlyphCandidate *before = nullptr;
    GlyphCandidate *last = nullptr;
    // One pass finds both the candidate before the current one and the last. Stepping back from
    // the first wraps to the last, as does a current candidate no longer in the list.
    for (GlyphCandidate *c = first; c; c = c->next) {
        if (c->next == currentCandidate)
            before = c;
        last = c;
    }
    currentCandidate = currentCandidate == first ? last : before;
    if (!currentCandidate)
        currentCandidate = last;
    ShowCandidateLanguage(currentCandidate);
}

void GGlyphSelection::on_cbLanguage_currentIndexChanged(const QString &name)
{
    ui->tbLangSymbols->clear();
    ui->tbLangSymbols->setRowCount(0);
    ui->tbLangSymbols->setColumnCount(0);
    Norvane::Language *language = LanguageNamed(name);
    if (!language)
        return;
    {
        const QSignalBlocker blocker(ui->cbCategory);
        ui->cbCategory->clear();
        const int zero = 0;
        // The first category is looked up by index 0, and the rest follow through next. Each item
        // carries its category index as data.
        for (LanguageCategory *c = language->FindCategory(&zero); c; c = c->next)
            ui->cbCategory->addItem(QString::fromUtf8(c->name), QVariant(unsigned(c->index)));
        // No category is chosen yet; ShowCandidate picks one, and that change fills the symbol
        // table.
        ui->cbCategory->setCurrentIndex(-1);
    }
    pickedSymbol = nullptr;
    ShowCandidate();
}

void GGlyphSelection::ShowCandidate()
{
    if (!glyph)
        return;
    // With nothing chosen, the glyph's first candidate is shown.
    if (!currentCandidate && !pickedSymbol)
        currentCandidate = glyph->GetCandidates();
    Norvane::Symbol *symbol = nullptr;
    int score = 0;
    if (currentCandidate) {
        symbol = currentCandidate->symbol;
        score = currentCandidate->score;
    } else if (pickedSymbol) {
        symbol = pickedSymbol;
    }

    if (symbol) {
        auto *own = dynamic_cast<qSymbol *>(symbol);
        if (QPixmap *picture = own ? own->GetPixmap(0) : nullptr)
            ui->lbSymbol->setPixmap(
                picture->scaled(ui->lbSymbol->size(), Qt::KeepAspectRatio, Qt::FastTransformation));
    } else {
        ui->lbSymbol->clear();
    }
    {
        // Blocked so that showing a score does not run on_sldConfidence_valueChanged and write it
        // back. The score is clamped to the slider's maximum.
        const QSignalBlocker blocker(ui->sldConfidence);
        ui->sldConfidence->setValue(std::min(score, ui->sldConfidence->maximum()));
    }

    int category = 0;
    if (symbol) {
        const int *index = symbol->GetCategory();
        category = index ? *index : 0;
    } else {
        // With no symbol, the current language's first category is selected; a language without
        // categories leaves the box as it is.
        Norvane::Language *language = LanguageNamed(ui->cbLanguage->currentText());
        const int zero = 0;
        LanguageCategory *first = language ? language->FindCategory(&zero) : nullptr;
        if (!first)
            return;
        category = first->index;
    }
    // Rows are found by the category they carry: a language may skip indices.
    const int row = ui->cbCategory->findData(QVariant(unsigned(category)));
    if (row >= 0)
        ui->cbCategory->setCurrentIndex(row);
}

void GGlyphSelection::on_cbCategory_currentIndexChanged(int row)
{
    // A disabled category box ignores the change.
    if (!ui->cbCategory->isEnabled())
        return;
    Norvane::Language *language = LanguageNamed(ui->cbLanguage->currentText());
    if (!language)
        return;
    Norvane::Symbol *symbol = language->FirstSymbol();
    if (!symbol)
        return;
    QTableWidget *table = ui->tbLangSymbols;
    table->clear();
    table->setRowCount(0);
    table->setColumnCount(0);
    if (row < 0)
        return;
    const int category = int(ui->cbCategory->itemData(row).toUInt());
    // One column per 32 pixels, less one, with at least one. A 400-pixel table gives 12 - 1 = 11
    // columns.
    const int columns = std::max(1, table->width() / 32 - 1);
    table->setRowCount(1);
    table->setColumnCount(columns);
    table->setIconSize(QSize(48, 48));
    int r = 0;
    int c = 0;
    for (; symbol; symbol = symbol->Next()) {
        const int *index = symbol->GetCategory();
        if (!index || *index != category)
            continue;
        auto *item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsSelectable);
        auto *own = dynamic_cast<qSymbol *>(symbol);
        if (QPixmap *picture = own ? own->GetPixmap(0) : nullptr) {
            item->setData(Qt::DecorationRole, QIcon(*picture));
            item->setSizeHint(picture->size());
        } else {
            item->setText(QString::fromStdString(symbol->GetId()->Text()));
        }
        // The symbol's id is kept in the item and read back by on_tbLangSymbols_itemClicked.
        item->setData(Qt::UserRole, QVariant::fromValue(*symbol->GetId()));
        table->setItem(r, c, item);
        // A new row is added as each row fills, so a symbol count that is a multiple of columns
        // ends with an empty row.
        if (++c == columns) {
            table->insertRow(++r);
            c = 0;
        }
    }
}

void GGlyphSelection::on_tbLangSymbols_itemClicked(QTableWidgetItem *item)
{
    Norvane::Language *language = LanguageNamed(ui->cbLanguage->currentText());
    if (!language || !item)
        return;
    const QVariant value = item->data(Qt::UserRole);
    const Norvane::Symbol::SymbolId id = value.canConvert<Norvane::Symbol::SymbolId>()
                                             ? value.value<Norvane::Symbol::SymbolId>()
                                             : Norvane::Symbol::SymbolId{};
    // Look only: a click must never add a symbol to the language.
    Norvane::Symbol *symbol = language->FindSymbol(&id);
    if (!symbol)
        return;
    // A symbol the glyph already has becomes its current candidate with its score. Any other
    // symbol is held as pickedSymbol and shown with score 0.
    currentCandidate = nullptr;
    pickedSymbol = symbol;
    if (glyph) {
        for (GlyphCandidate *c = glyph->GetCandidates(); c; c = c->next) {
            if (c->symbol == symbol) {
                currentCandidate = c;
                pickedSymbol = nullptr;
                break;
            }
        }
    }
    ShowCandidate();
}

void GGlyphSelection::on_sldConfidence_valueChanged(int value)
{
    if (!glyph)
        return;
    // 0 to 100 as shown: only 0 removes the candidate.
    value = std::max(0, std::min(value, 100));
    // A nonzero value passes the current or picked symbol to AddCandidate with the new score.
    if (value != 0) {
        if (currentCandidate)
            glyph->AddCandidate(currentCandidate->symbol, static_cast<unsigned char>(value));
        else if (pickedSymbol)
            glyph->AddCandidate(pickedSymbol, static_cast<unsigned char>(value));
        return;
    }
    // Zero removes only an existing candidate; zero on a picked symbol does nothing.
    if (!currentCandidate)
        return;
    Norvane::Symbol *symbol = currentCandidate->symbol;
    currentCandidate = nullptr;
    pickedSymbol = nullptr;
    glyph->RemoveCandidate(symbol);
    // With both pointers cleared, ShowCandidate moves to the glyph's first remaining candidate.
    // Disabling the slider for 600 ms stops a drag still in progress from writing into the
    // candidate now shown.
    ui->sldConfidence->setEnabled(false);
    ShowCandidate();
    QTimer::singleShot(600, this, &GGlyphSelection::EnableConfidenceSlider);
}

void GGlyphSelection::EnableConfidenceSlider()
{
    ui->sldConfidence->setEnabled(true);
}

// ---- display and settings ------------------------------------------------------------------

void GGlyphSelection::ShowGlyphAs(bool on, bool best, bool image)
{
    // toggled fires for the button going off as well as the one going on; only the one going on
    // sets the mode.
    if (!on || !glyph)
        return;
    glyph->SetDisplayBest(best);
    glyph->SetDisplayImage(image);
    ApplyGlyphItem(true);
}

void GGlyphSelection::on_rbHighlight_toggled(bool on)
{
    ShowGlyphAs(on, false, false);
}

void GGlyphSelection::on_rbDisplaySymbol_toggled(bool on)
{
    ShowGlyphAs(on, true, false);
}

void GGlyphSelection::on_rbDisplayImage_toggled(bool on)
{
    ShowGlyphAs(on, false, true);
}

void GGlyphSelection::on_chkScaleImage_clicked(bool on)
{
    if (!glyph)
        return;
    glyph->SetScaleImage(on);
    ApplyGlyphItem(true);
}

void GGlyphSelection::on_chkEnableWebLink_clicked(bool on)
{
    if (glyph)
        glyph->SetExternalLink(on);
}

void GGlyphSelection::on_sldOpacityDef_valueChanged(int value)
{
    if (!glyph)
        return;
    // SetOpacity takes both values together, so the other one is read from its slider.
    glyph->SetOpacity(value, ui->sldOpacityHov->value());
    ApplyGlyphItem(true);
}

void GGlyphSelection::on_sldOpacityHov_valueChanged(int value)
{
    if (!glyph)
        return;
    glyph->SetOpacity(ui->sldOpacityDef->value(), value);
    ApplyGlyphItem(true);
}

void GGlyphSelection::on_spBorderWidth_valueChanged(int value)
{
    if (!glyph)
        return;
    glyph->SetBorderWidth(value);
    ApplyGlyphItem(true);
}

bool GGlyphSelection::ChooseColour(QColor *colour, QWidget *button)
{
    // PickColour writes the chosen colour into *colour. All three colours are then stored on the
    // glyph together.
    if (!MarkForms::PickColour(this, colour, button))
        return false;
    if (glyph) {
        glyph->SetColors(minColour, maxColour, borderColour);
        ApplyGlyphItem(true);
    }
    return true;
}

void GGlyphSelection::on_btnMinColor_clicked()
{
    ChooseColour(&minColour, ui->btnMinColor);
}

void GGlyphSelection::on_btnMaxColor_clicked()
{
    ChooseColour(&maxColour, ui->btnMaxColor);
}

void GGlyphSelection::on_btnBorderColor_clicked()
{
    ChooseColour(&borderColour, ui->btnBorderColor);
}

void GGlyphSelection::on_tbGlyphSettings_currentChanged(int index)
{
    // Tab 0 hides the preview, and every other tab shows it.
    ApplyGlyphItem(index != 0);
}

void GGlyphSelection::CommitImagePath()
{
    if (!glyph)
        return;
    // Only an existing file that differs from the glyph's current path is stored.
    const QString path = ui->wImageInput->Values().value(0);
    // A cancelled chooser leaves the folder in the row: that is no picture.
    if (path.isEmpty() || !QFileInfo(path).isFile()
        || (glyph->HasImagePath() && glyph->ImagePath() == path))
        return;
    glyph->SetImagePath(path);
}

void GGlyphSelection::ImagePathChange(GtextInput *, QString)
{
    if (!glyph)
        return;
    CommitImagePath();
    // The arguments are ignored. The preview is redrawn only when the glyph is shown as a picture.
    if (glyph->DisplayImage())
        ApplyGlyphItem(true);
}

void GGlyphSelection::ApplyGlyphItem(bool show)
{
    if (!glyphItem)
        return;
    if (!show || !glyph) {
        glyphItem->GetItem()->hide();
        return;
    }
    // The registry's glyph style is applied with this glyph attached. The item is placed at
    // cropOffset, so it lines up with the glyph inside the scaled crop.
    GGlyphItemProp style
        = qvariant_cast<GGlyphItemProp>(StyleRegistry::Get(StyleKey::gGlyphSettings));
    style.glyph = glyph;
    StyleBag bag;
    bag.Set(StyleKey::gGlyphSettings, QVariant::fromValue(style));
    glyphItem->ApplySettings(&bag);
    glyphItem->GetItem()->setPos(cropOffset);
    glyphItem->GetItem()->show();
}
