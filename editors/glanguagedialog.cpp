#include "glanguagedialog.h"
#include "ui_glanguagedialog.h"

#include "geventmanager.h"
#include "gimageviewer.h"
#include "glanguagelists.h"
#include "glyphdocument.h"
#include "glyphrecognize.h"
#include "glyphtranslatearea.h"
#include "gmainwindowaccess.h"
#include "gselectitem.h"
#include "gtab.h"
#include "norvane/language.h"
#include "projectdocument.h"
#include "qglyphmanager.h"
#include "qlanguage.h"
#include "results.h"
#include "stylekeys.h"
#include "styleregistry.h"
#include "utils.h"

#include <mutex>
#include <set>

namespace {

const int panelKinds[]
    = {ActionTabChanged,      ActionLanguageChosen, ActionStartAreaSelection, ActionAreaSelected,
       ActionRemoveArea,      ActionClearAreas,     ActionRecognizeStatus,    ActionTranslationDone,
       ActionTextLocated,     ActionTextErased,     ActionTranslateArea,      ActionAreaTranslated,
       ActionDocumentRemoved, ActionProjectClosed};

enum : int {
    NothingFound = 80,
    NoImage = 0x1000,
    NoLanguage = 0x3000000,
    DataMissing = 0x0D000000
};

Norvane::Language *Named(const QString &name)
{
    return qGlyphManager::Instance()->GetLanguageByName(name);
}

// The panels alive, told when a recognition they sent is over.
std::mutex panelsMutex;
std::set<GLanguageDialog *> panels;

// Done callback of the panel's recognitions: runs once the engine is done with the request,
// whether it ran, was refused or was dropped, after any status the job posted.
void RecognitionDone(QVariant *data)
{
    auto *request = data ? qvariant_cast<GlyphRecognize *>(*data) : nullptr;
    const quint64 area = request ? request->itemSerial : 0;
    DeleteGlyphRecognize(data);
    std::lock_guard<std::mutex> lock(panelsMutex);
    for (GLanguageDialog *panel : panels)
        QMetaObject::invokeMethod(panel, "RecognitionEnded", Qt::QueuedConnection,
                                  Q_ARG(quint64, area));
}

QObject *RemovedDocument(const QVariant &data)
{
    Document *document = data.userType() == qMetaTypeId<ProjectDocument *>()
                             ? data.value<ProjectDocument *>()
                             : data.value<Document *>();
    return reinterpret_cast<QObject *>(document);
}

} // namespace

GLanguageDialog::GLanguageDialog(QWidget *parent)
    : GWidget(parent)
    , ui(new Ui::GLanguageDialog)
{
    ui->setupUi(this);
    GLanguageLists::Fill(ui->cbLangType, ui->cbLanguage, ui->cbTargetLanguage);
    for (QWidget *w :
         {static_cast<QWidget *>(ui->btnSelect), static_cast<QWidget *>(ui->btnRecognize),
          static_cast<QWidget *>(ui->btnTranslate), static_cast<QWidget *>(ui->btnAutoSelect)})
        w->setEnabled(false);
    GLanguageLists::Align(ui->cbLangType, ui->cbLanguage, ui->cbTargetLanguage);
    ui->cbLangType->setEnabled(false);
    ui->cbLanguage->setEnabled(false);
    ui->cbTargetLanguage->setEnabled(false);
    for (int kind : panelKinds)
        GEventManager::Instance()->Subscribe(kind, this);
    std::lock_guard<std::mutex> lock(panelsMutex);
    panels.insert(this);
}

GLanguageDialog::~GLanguageDialog()
{
    {
        std::lock_guard<std::mutex> lock(panelsMutex);
        panels.erase(this);
    }
    for (int kind : panelKinds)
        GEventManager::Instance()->Unsubscribe(kind, this);
    delete ui;
}

void GLanguageDialog::RecognitionEnded(quint64 areaSerial)
{
    for (int i = 0; i < sent.size(); ++i) {
        if (sent.at(i).area == areaSerial) {
            sent.removeAt(i);
            return;
        }
    }
}

GSelectItem *GLanguageDialog::SelectedItem() const
{
    return GMainWindowAccess::CurrentArea(selectedSerial);
}

void GLanguageDialog::UpdateButtons()
{
    ui->btnSelect->setText(StyleRegistry::Text(selecting ? 32 : 31));
    const bool chosen = selectedSerial != 0;
    ui->cbLangType->setEnabled(chosen);
    ui->cbLanguage->setEnabled(chosen);
    ui->cbTargetLanguage->setEnabled(chosen);
    ui->btnErase->setEnabled(chosen);
    ui->btnRecognize->setEnabled(chosen);
    bool translator = false;
    if (chosen) {
        const QByteArray source = ui->cbLanguage->currentText().toUtf8();
        translator = qGlyphManager::Instance()->FindTranslator(source.constData(), nullptr);
    }
    ui->btnTranslate->setEnabled(translator);
    ui->btnErase->setText(StyleRegistry::Text(64));
    ui->btnRecognize->setText(StyleRegistry::Text(58));
    ui->btnTranslate->setText(StyleRegistry::Text(60));
}

void GLanguageDialog::Forget()
{
    selecting = false;
    selectedSerial = 0;
    UpdateButtons();
}

void GLanguageDialog::HandleAction(const Action &action)
{
    switch (action.kind) {
    case ActionStartAreaSelection:
        selecting = true;
        selectedSerial = 0;
        UpdateButtons();
        break;
    case ActionAreaSelected: {
        // A selection queued behind the area's deletion (a clear) chooses nothing.
        const quint64 serial = GSelectItem::Named(action.data);
        if (serial && !GMainWindowAccess::CurrentArea(serial))
            break;
        selecting = false;
        selectedSerial = serial;
        UpdateButtons();
        break;
    }
    case ActionRemoveArea:
        // Another area's job may end while the person holds the next area: that one stays
        // chosen. A removal naming none (a press beside the areas, the page's area going to
        // processing) lets it go, as one naming it does. Compared by serial: the page may
        // have deleted the area already.
        if (selectedSerial && GSelectItem::NamesOther(action.data, selectedSerial))
            break;
        Forget();
        break;
    case ActionClearAreas:
        Forget();
        break;
    case ActionDocumentRemoved:
    case ActionProjectClosed: {
        // Nothing of those pages may be sent again, nor reported on any more; the pages still
        // open keep their reports.
        QObject *gone
            = action.kind == ActionDocumentRemoved ? RemovedDocument(action.data) : nullptr;
        for (Sent &job : sent) {
            if (action.kind == ActionProjectClosed || job.document == gone)
                job.pageGone = true;
        }
        Forget();
        break;
    }
    case ActionTabChanged: {
        // An area of the page left behind must never travel with a request for another one.
        Forget();
        auto *tab = qvariant_cast<GTab *>(action.data);
        const bool page = tab && (tab->kind == TabImageDocument || tab->kind == TabPdfDocument);
        ui->btnAutoSelect->setEnabled(page);
        ui->btnSelect->setEnabled(page);
        break;
    }
    case ActionRecognizeStatus: {
        // Ours when a recognition of that page sent here has not had its status yet.
        Sent *job = nullptr;
        for (Sent &each : sent) {
            if (!each.answered && each.document == action.target) {
                job = &each;
                break;
            }
        }
        if (job)
            job->answered = true;
        const bool gone = job && job->pageGone;
        const bool ours = job && !gone;
        const unsigned code = action.data.toUInt();
        if (code == 0)
            break;
        UpdateButtons();
        // A page gone is nobody's business; missing language data opens its download
        // instead (action 79). An area without text is no failure: the page shows that
        // nothing was found there.
        if (gone || code == DataMissing || code == NothingFound)
            break;
        if (ours) {
            ShowResult(static_cast<int>(code), GMainWindowAccess::Window());
        } else {
            // Another panel's job (an area translation recognizes first, one status per
            // region): its failure is told once.
            Utils::Instance()->ShowResultOnce(static_cast<int>(code), true, true);
        }
        break;
    }
    case ActionLanguageChosen:
        GLanguageLists::Follow(ui->cbLangType, ui->cbLanguage,
                               qvariant_cast<Norvane::Language *>(action.data));
        break;
    case ActionTextLocated:
        ui->btnAutoSelect->setText(StyleRegistry::Text(62));
        ui->btnAutoSelect->setEnabled(true);
        UpdateButtons();
        break;
    case ActionTranslationDone:
        if (action.data.toUInt() != 0)
            UpdateButtons();
        break;
    case ActionTextErased:
        ui->btnErase->setText(StyleRegistry::Text(64));
        UpdateButtons();
        break;
    case ActionTranslateArea:
        Forget();
        ui->btnTranslate->setText(StyleRegistry::Text(61));
        break;
    case ActionAreaTranslated:
        UpdateButtons();
        break;
    default:
        break;
    }
}

GSelectItem *GLanguageDialog::ChosenArea(Document **document, QRectF *rect)
{
    GImageViewer *view = GMainWindowAccess::CurrentImageViewer();
    *document = view ? view->GetDocument() : nullptr;
    GSelectItem *area = view ? view->FindArea(selectedSerial) : nullptr;
    if (view && !area) {
        // Gone from the page since it was chosen: as if none were.
        Forget();
        return nullptr;
    }
    // The rectangle of the very area the request names, not whichever is current.
    *rect = area ? view->GetSelectionRect(area) : QRectF();
    if (!*document || rect->width() <= 0 || rect->height() <= 0) {
        ShowResult(NoImage, GMainWindowAccess::Window());
        return nullptr;
    }
    return area;
}

void GLanguageDialog::SendArea(int kind)
{
    if (!selectedSerial)
        return;
    Document *document = nullptr;
    QRectF rect;
    GSelectItem *area = ChosenArea(&document, &rect);
    if (!area)
        return;
    auto *request = new GlyphRecognize(Named(ui->cbLanguage->currentText()), document,
                                       QPolygonF(rect), area);
    area->SetSelectionState(SelectionQueued);
    // An erasure is answered with 75 only, never with a status. A recognition is awaited
    // until its request is freed, which may happen inside Post.
    if (kind == ActionRecognize)
        sent << Sent{request->itemSerial, reinterpret_cast<QObject *>(document)};
    GEventManager::Instance()->Post(Action(kind, this, QVariant::fromValue(request)),
                                    kind == ActionRecognize ? &RecognitionDone
                                                            : &DeleteGlyphRecognize);
    QPushButton *button = kind == ActionRecognize ? ui->btnRecognize : ui->btnErase;
    button->setEnabled(false);
    button->setText(StyleRegistry::Text(kind == ActionRecognize ? 59 : 65));
    selectedSerial = 0;
}

void GLanguageDialog::on_btnRecognize_clicked()
{
    SendArea(ActionRecognize);
}

void GLanguageDialog::on_btnErase_clicked()
{
    SendArea(ActionEraseText);
}

void GLanguageDialog::on_btnTranslate_clicked()
{
    if (!selectedSerial)
        return;
    Norvane::Language *source = Named(ui->cbLanguage->currentText());
    Norvane::Language *target = Named(ui->cbTargetLanguage->currentText());
    // The engine could do nothing with either missing: say so here and send nothing.
    if (!source || !target) {
        ShowResult(NoLanguage, GMainWindowAccess::Window());
        return;
    }
    Document *document = nullptr;
    QRectF rect;
    GSelectItem *area = ChosenArea(&document, &rect);
    if (!area)
        return;
    auto *request = new GlyphTranslateArea(source, document, QPolygonF(rect), area);
    area->SetSelectionState(SelectionQueued);
    request->eraseToo = (source->GetFlags() & 1) != 0;
    auto *glyphs = dynamic_cast<GlyphDocument *>(document);
    request->recognizeFirst = !(glyphs && glyphs->HasLanguageInArea(rect, source));
    request->targets.push_back(target);
    GEventManager::Instance()->Post(Action(ActionTranslateArea, this, QVariant::fromValue(request)),
                                    &DeleteGlyphTranslateArea);
    selectedSerial = 0;
}

void GLanguageDialog::on_cbLangType_currentIndexChanged(const QString &text)
{
    GLanguageLists::FillGroup(ui->cbLanguage, text);
}

void GLanguageDialog::on_cbLanguage_currentIndexChanged(const QString &text)
{
    if (Norvane::Language *language = Named(text))
        GEventManager::Instance()->Post(
            Action(ActionLanguageChosen, this, QVariant::fromValue(language)));
    UpdateButtons();
}

void GLanguageDialog::on_btnSelect_clicked()
{
    GEventManager *bus = GEventManager::Instance();
    if (selecting)
        bus->Post(Action(ActionRemoveArea, this, GSelectItem::NamingSerial(selectedSerial)));
    else
        bus->Post(Action(ActionStartAreaSelection, this,
                         QVariant::fromValue<const char *>(StyleKey::Rectangle)));
}

void GLanguageDialog::on_btnAutoSelect_clicked()
{
    GImageViewer *view = GMainWindowAccess::CurrentImageViewer();
    if (!view) {
        ShowResult(NoImage, GMainWindowAccess::Window());
        return;
    }
    Document *document = view->GetDocument();
    QRectF page;
    if (!document || document->GetPixmap(&page).isNull() || page.isEmpty()) {
        ShowResult(NoImage, GMainWindowAccess::Window());
        return;
    }
    if (selecting)
        on_btnSelect_clicked();
    auto *request = new GlyphRecognize(Named(ui->cbLanguage->currentText()), document,
                                       QPolygonF(page), nullptr);
    GEventManager::Instance()->Post(Action(ActionLocateText, this, QVariant::fromValue(request)),
                                    &DeleteGlyphRecognize);
    ui->btnAutoSelect->setEnabled(false);
    ui->btnAutoSelect->setText(StyleRegistry::Text(63));
}
