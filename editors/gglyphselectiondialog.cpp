#include "gglyphselectiondialog.h"
#include "ui_gglyphselectiondialog.h"

#include "document.h"
#include "geventmanager.h"
#include "gexportedhtml.h"
#include "gexportimage.h"
#include "gimageviewer.h"
#include "glyphdocument.h"
#include "glyphtranslatearea.h"
#include "gmainwindowaccess.h"
#include "gselectitem.h"
#include "gtab.h"
#include "publishwebdoc.h"
#include "qglyphmanager.h"
#include "qlanguage.h"
#include "qnorvaneaccount.h"
#include "resourcetable.h"
#include "results.h"
#include "settings.h"

#include <QLineEdit>
#include <QUrl>

namespace {

const int panelKinds[] = {ActionTabChanged, ActionLanguageChosen};

GImageViewer *CurrentImageViewer()
{
    return qobject_cast<GImageViewer *>(GMainWindowAccess::CurrentPage());
}

QString AccountToken()
{
    auto *account
        = dynamic_cast<qNorvaneAccount *>(qGlyphManager::Instance()->FindAccount(nullptr));
    return account ? account->GetToken() : QString();
}

} // namespace

GGlyphSelectionDialog::GGlyphSelectionDialog(QWidget *parent)
    : GWidget(parent)
    , form(new Ui::GGlyphSelectionDialog)
{
    form->setupUi(this);
    qGlyphManager *manager = qGlyphManager::Instance();
    {
        const QSignalBlocker blocker(form->cbLangType);
        form->cbLangType->addItem(tr("ALL Languages"));
        if (QStringList *groups = manager->GetLanguageGroups()) {
            form->cbLangType->addItems(*groups);
            delete groups;
        }
    }
    {
        const QSignalBlocker blocker(form->cbLanguage);
        if (QStringList *names = manager->GetLanguageNames(nullptr)) {
            form->cbLanguage->addItems(*names);
            delete names;
        }
        Settings *settings = Settings::Instance();
        const char *source = settings ? settings->Value("source") : nullptr;
        const QString wanted = source ? QString::fromUtf8(source) : QStringLiteral("English");
        const int index
            = form->cbLanguage->findText(wanted, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0)
            form->cbLanguage->setCurrentIndex(index);
    }
    if (QLineEdit *edit = form->cbLangType->lineEdit())
        edit->setAlignment(Qt::AlignRight);
    if (QLineEdit *edit = form->cbLanguage->lineEdit())
        edit->setAlignment(Qt::AlignCenter);
    for (QWidget *widget :
         {static_cast<QWidget *>(form->cbLangType), static_cast<QWidget *>(form->cbLanguage),
          static_cast<QWidget *>(form->btnExpImage), static_cast<QWidget *>(form->btnExpPdf),
          static_cast<QWidget *>(form->btnExpWeb), static_cast<QWidget *>(form->btnPublish),
          static_cast<QWidget *>(form->btnAutoTranslate)})
        widget->setEnabled(false);
    for (int kind : panelKinds)
        GEventManager::Instance()->Subscribe(kind, this);
}

GGlyphSelectionDialog::~GGlyphSelectionDialog()
{
    for (int kind : panelKinds)
        GEventManager::Instance()->Unsubscribe(kind, this);
    delete form;
}

void GGlyphSelectionDialog::HandleAction(const Action &action)
{
    switch (action.kind) {
    case ActionTabChanged: {
        GTab *tab = action.data.value<GTab *>();
        const int kind = tab ? tab->kind : 0;
        const bool exported = kind == TabExportedHtml;
        const bool page = kind == TabImageDocument || kind == TabPdfDocument;
        form->btnPublish->setEnabled(exported);
        for (QWidget *widget :
             {static_cast<QWidget *>(form->cbLangType), static_cast<QWidget *>(form->cbLanguage),
              static_cast<QWidget *>(form->btnExpImage), static_cast<QWidget *>(form->btnExpPdf),
              static_cast<QWidget *>(form->btnExpWeb),
              static_cast<QWidget *>(form->btnAutoTranslate)})
            widget->setEnabled(page);
        break;
    }
    case ActionLanguageChosen: {
        auto *language = action.data.value<Norvane::Language *>();
        if (!language)
            break;
        const char *group = language->GetGroup();
        const int groupIndex
            = group ? form->cbLangType->findText(QString::fromUtf8(group),
                                                 Qt::MatchExactly | Qt::MatchCaseSensitive)
                    : -1;
        if (groupIndex > 0)
            form->cbLangType->setCurrentIndex(groupIndex);
        const char *name = language->GetName();
        const int index = name ? form->cbLanguage->findText(
                              QString::fromUtf8(name), Qt::MatchExactly | Qt::MatchCaseSensitive)
                               : -1;
        if (index >= 0) {
            const QSignalBlocker blocker(form->cbLanguage);
            form->cbLanguage->setCurrentIndex(index);
        }
        break;
    }
    default:
        break;
    }
}

void GGlyphSelectionDialog::OpenExport(int mode)
{
    GImageViewer *view = CurrentImageViewer();
    if (!view)
        return;
    auto *dialog = new GExportImage(view, mode, GMainWindowAccess::Window());
    if (QWidget *window = GMainWindowAccess::Window())
        ConnectActions(dialog, window);
    if (GWidget *tabs = GMainWindowAccess::Tabs())
        ConnectActions(dialog, tabs);
    dialog->show();
}

void GGlyphSelectionDialog::on_btnExpImage_clicked()
{
    OpenExport(GExportImage::ModeImage);
}

void GGlyphSelectionDialog::on_btnExpPdf_clicked()
{
    OpenExport(GExportImage::ModePdf);
}

void GGlyphSelectionDialog::on_btnExpWeb_clicked()
{
    OpenExport(GExportImage::ModeHtml);
}

void GGlyphSelectionDialog::on_btnPublish_clicked()
{
    auto *page = qobject_cast<GExportedHTML *>(GMainWindowAccess::CurrentPage());
    if (!page)
        return;
    const QString token = AccountToken();
    // The token is a query value: characters such as "&" or "#" must not end it.
    const QString url = QString::fromUtf8(ResourceTable[9])
                            .arg(QString::fromLatin1(QUrl::toPercentEncoding(token)));
    PublishWebDoc *document = page->NewPublishDocument(url, token);
    GEventManager::Instance()->Post(Action(ActionOpenWebDocument, static_cast<GWidget *>(this),
                                           QVariant::fromValue(static_cast<Document *>(document))));
}

void GGlyphSelectionDialog::on_btnAutoTranslate_clicked()
{
    QWidget *window = GMainWindowAccess::Window();
    qGlyphManager *manager = qGlyphManager::Instance();
    Norvane::Language *source = manager->GetLanguageByName(form->cbLanguage->currentText());
    if (!source) {
        ShowResult(ResultNoLanguage, window);
        return;
    }
    GImageViewer *view = CurrentImageViewer();
    if (!view) {
        ShowResult(ResultNoImage, window);
        return;
    }
    QRectF rect = view->GetSelectionRect(nullptr);
    if (rect.width() <= 0 || rect.height() <= 0)
        rect = QRectF();
    Document *document = view->GetDocument();
    const QPixmap picture = document ? document->GetPixmap(&rect, nullptr, nullptr) : QPixmap();
    if (!document || picture.isNull() || rect.width() <= 0 || rect.height() <= 0) {
        ShowResult(ResultNoImage, window);
        return;
    }
    auto *request = new GlyphTranslateArea(source, document, QPolygonF(rect), nullptr);
    GSelectItem *area = view->AddSelectArea(rect.topLeft(), rect.size());
    request->item = area;
    if (area)
        area->SetSelectionState(SelectionQueued);
    request->eraseToo = (source->GetFlags() & 1) != 0;
    auto *glyphs = document->IsGlyphDocument() ? static_cast<GlyphDocument *>(document) : nullptr;
    request->recognizeFirst = !(glyphs && glyphs->HasLanguageInArea(rect, source));
    request->locateFirst = request->recognizeFirst;
    if (Settings *settings = Settings::Instance()) {
        if (settings->translateOptions) {
            for (const auto &entry : *settings->translateOptions)
                if (Norvane::Language *target = manager->GetLanguage(entry.first.c_str()))
                    request->targets.push_back(target);
        }
    }
    GEventManager::Instance()->Post(
        Action(ActionTranslateArea, static_cast<GWidget *>(this), QVariant::fromValue(request)),
        DeleteGlyphTranslateArea);
}
