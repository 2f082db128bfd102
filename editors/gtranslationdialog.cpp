#include "gtranslationdialog.h"
#include "ui_gtranslationdialog.h"

#include "document.h"
#include "geventmanager.h"
#include "gimageviewer.h"
#include "gmainwindowaccess.h"
#include "gselectitem.h"
#include "gtab.h"
#include "norvane/records.h"
#include "qglyph.h"
#include "qglyphtranslation.h"
#include "qglyphword.h"
#include "stylekeys.h"
#include "stylerecords.h"
#include "styleregistry.h"

#include <cmath>

namespace {

const int panelKinds[]
    = {ActionTabChanged,      ActionTranslationSelected, ActionTranslationEdited,
       ActionEditTranslation, ActionRemoveTranslation,   ActionStartAreaSelection,
       ActionAreaSelected,    ActionRemoveArea,          ActionClearAreas,
       ActionDocumentRemoved, ActionProjectClosed};

void FreePoints(GlyphPoint *points)
{
    while (points) {
        GlyphPoint *next = points->next;
        delete points;
        points = next;
    }
}

// The outline of an area as a new point list, clipped to the page it lies on; null when
// nothing of it is left on the page.
GlyphPoint *ClippedOutline(GSelectItem *area, const QRectF &page)
{
    GlyphPoint *points = area->GetOutline();
    QPolygonF polygon;
    for (GlyphPoint *p = points; p; p = p->next)
        polygon << QPointF(p->x, p->y);
    FreePoints(points);
    if (!page.isEmpty())
        polygon = polygon.intersected(QPolygonF(page));
    if (polygon.size() > 1 && polygon.isClosed())
        polygon.removeLast();
    const QRectF bounds = polygon.boundingRect();
    if (polygon.size() < 3 || bounds.width() < 1 || bounds.height() < 1)
        return nullptr;
    GlyphPoint *first = nullptr;
    GlyphPoint **tail = &first;
    for (const QPointF &p : polygon) {
        *tail = new GlyphPoint{unsigned(std::lround(std::max(0.0, p.x()))),
                               unsigned(std::lround(std::max(0.0, p.y()))), nullptr};
        tail = &(*tail)->next;
    }
    return first;
}

} // namespace

GTranslationDialog::GTranslationDialog(QWidget *parent)
    : GWidget(parent)
    , ui(new Ui::GTranslationDialog)
{
    ui->setupUi(this);
    for (QPushButton *button : {ui->btnNewTr, ui->btnNewWord, ui->btnAddImage, ui->btnAddGlyph,
                                ui->btnEdit, ui->btnRemove, ui->btnRectangle, ui->btnPolygon})
        button->setEnabled(false);
    for (int kind : panelKinds)
        GEventManager::Instance()->Subscribe(kind, this);
}

GTranslationDialog::~GTranslationDialog()
{
    for (int kind : panelKinds)
        GEventManager::Instance()->Unsubscribe(kind, this);
    delete ui;
}

void GTranslationDialog::UpdateButtons()
{
    if (!selecting) {
        ui->btnRectangle->setText(StyleRegistry::Text(74));
        ui->btnPolygon->setText(StyleRegistry::Text(74));
        ui->btnRectangle->setEnabled(true);
        ui->btnPolygon->setEnabled(true);
    }
    const bool area = currentSerial != 0;
    ui->btnAddGlyph->setEnabled(area);
    ui->btnAddImage->setEnabled(area);
    ui->btnRemove->setEnabled(area);
}

GSelectItem *GTranslationDialog::CurrentArea() const
{
    return GMainWindowAccess::CurrentArea(currentSerial);
}

GSelectItem *GTranslationDialog::HeldArea()
{
    GSelectItem *area = CurrentArea();
    if (!area && currentSerial) {
        currentSerial = 0;
        UpdateButtons();
    }
    return area;
}

void GTranslationDialog::ForgetArea()
{
    selecting = false;
    currentSerial = 0;
    UpdateButtons();
}

void GTranslationDialog::SetTranslation(qGlyphTranslation *translation)
{
    selectedTranslation = translation;
    ui->btnEdit->setEnabled(translation != nullptr);
    ui->btnRemove->setEnabled(translation != nullptr);
}

void GTranslationDialog::HandleAction(const Action &action)
{
    switch (action.kind) {
    case ActionStartAreaSelection:
        selecting = true;
        currentSerial = 0;
        UpdateButtons();
        break;
    case ActionAreaSelected: {
        // A selection queued behind the area's deletion (a clear) chooses nothing.
        const quint64 serial = GSelectItem::Named(action.data);
        if (serial && !GMainWindowAccess::CurrentArea(serial))
            break;
        selecting = false;
        currentSerial = serial;
        UpdateButtons();
        break;
    }
    case ActionRemoveArea:
        // Another area's job may end while the person holds the next area: that one stays
        // chosen. A removal naming none (a press beside the areas, the page's area going to
        // processing) lets it go, as one naming it does. Compared by serial: the page may
        // have deleted the area already.
        if (currentSerial && GSelectItem::NamesOther(action.data, currentSerial))
            break;
        ForgetArea();
        break;
    case ActionClearAreas:
        ForgetArea();
        break;
    case ActionDocumentRemoved:
    case ActionProjectClosed:
        // Nothing of a page that has gone may be sent again.
        ForgetArea();
        SetTranslation(nullptr);
        break;
    case ActionTabChanged: {
        ForgetArea();
        SetTranslation(nullptr);
        auto *tab = qvariant_cast<GTab *>(action.data);
        const bool page = tab && (tab->kind == TabImageDocument || tab->kind == TabPdfDocument);
        for (QPushButton *button : {ui->btnNewTr, ui->btnNewWord, ui->btnRectangle, ui->btnPolygon})
            button->setEnabled(page);
        break;
    }
    case ActionTranslationSelected:
        SetTranslation(qvariant_cast<qGlyphTranslation *>(action.data));
        break;
    case ActionRemoveTranslation:
    case ActionTranslationEdited:
    case ActionEditTranslation:
        SetTranslation(nullptr);
        break;
    default:
        break;
    }
}

void GTranslationDialog::StartSelection(QWidget *pressed, QWidget *other, const char *shape)
{
    GEventManager *bus = GEventManager::Instance();
    if (selecting) {
        bus->Post(Action(ActionRemoveArea, this, GSelectItem::NamingSerial(currentSerial)));
        return;
    }
    static_cast<QPushButton *>(pressed)->setText(StyleRegistry::Text(75));
    other->setEnabled(false);
    bus->Post(Action(ActionStartAreaSelection, this, QVariant::fromValue<const char *>(shape)));
}

void GTranslationDialog::on_btnRectangle_pressed()
{
    StartSelection(ui->btnRectangle, ui->btnPolygon, StyleKey::Rectangle);
}

void GTranslationDialog::on_btnPolygon_pressed()
{
    StartSelection(ui->btnPolygon, ui->btnRectangle, StyleKey::Polygon);
}

void GTranslationDialog::AddGlyph(bool image)
{
    GImageViewer *view = GMainWindowAccess::CurrentImageViewer();
    Document *document = view ? view->GetDocument() : nullptr;
    GSelectItem *area = document ? HeldArea() : nullptr;
    if (!area)
        return;
    // The page the area lies on, in the coordinates of its outline.
    QRectF page = view->GetSelectionRect(area);
    if (document->GetPixmap(&page).isNull())
        page = QRectF();
    GlyphPoint *points = ClippedOutline(area, page);
    if (!points)
        return;
    auto *glyph = new qGlyph(points);
    FreePoints(points);
    if (image) {
        glyph->SetDisplayImage(true);
        const auto style
            = qvariant_cast<GGlyphItemProp>(StyleRegistry::Get(StyleKey::gGlyphSettings));
        glyph->SetOpacity(100, int(style.hoverOpacity * 100));
    }
    // Addressed to the area's document, so it lands there whichever page is current then.
    // From the post on the glyph is the receivers' alone, as every new glyph of action 39:
    // the document takes it in, or the tab bar frees it. The selection names it by address.
    auto *target = reinterpret_cast<QObject *>(document);
    GEventManager *bus = GEventManager::Instance();
    bus->Post(Action(ActionAddGlyphs, this, QVariant::fromValue(glyph), target));
    bus->Post(Action(ActionRemoveArea, this, GSelectItem::Naming(area)));
    bus->Post(Action(ActionGlyphSelected, this, QVariant::fromValue(glyph), target));
}

void GTranslationDialog::on_btnAddGlyph_clicked()
{
    AddGlyph(false);
}

void GTranslationDialog::on_btnAddImage_clicked()
{
    AddGlyph(true);
}

void GTranslationDialog::on_btnNewWord_clicked()
{
    GEventManager::Instance()->Post(
        Action(ActionNewWord, this, QVariant::fromValue<qGlyphWord *>(nullptr)));
}

void GTranslationDialog::on_btnNewTr_clicked()
{
    GEventManager::Instance()->Post(
        Action(ActionEditTranslation, this, QVariant::fromValue<qGlyphTranslation *>(nullptr)));
}

void GTranslationDialog::on_btnEdit_clicked()
{
    GEventManager::Instance()->Post(
        Action(ActionEditTranslation, this, QVariant::fromValue(selectedTranslation)));
}

void GTranslationDialog::on_btnRemove_clicked()
{
    GEventManager *bus = GEventManager::Instance();
    if (!currentSerial)
        bus->Post(Action(ActionRemoveTranslation, this, QVariant::fromValue(selectedTranslation)));
    else if (GSelectItem *area = HeldArea())
        bus->Post(Action(ActionDeleteSelected, this, GSelectItem::Naming(area)));
}
