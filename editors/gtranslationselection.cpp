/*
 * A modal form for editing one translation on a glyph page. The page picture and its words are
 * shown in a graphics view, the translation's text in a GTranslationEdit, and a side tab shows a
 * clicked word's meanings per language. The language combo boxes choose which text the edit box
 * shows, and word-selected actions switch to the word tab. The translate buttons post a request
 * and keep the box read-only until a translation-done action arrives. Closing commits the box and
 * raises an add, open or remove action plus a form-closed action for the translation; while a
 * request is pending, the close waits for the answer.
 */
#include "gtranslationselection.h"

#include "ui_gtranslationselection.h"

#include "geventmanager.h"
#include "gformfactory.h"
#include "gimageeventitem.h"
#include "glyphdocument.h"
#include "gmainwindowaccess.h"
#include "gpresenter.h"
#include "gtab.h"
#include "gtranslaterequest.h"
#include "gtranslationedit.h"
#include "gworditem.h"
#include "gwordlistmodel.h"
#include "markforms_p.h"
#include "qglyphmanager.h"
#include "qglyphtranslation.h"
#include "qglyphword.h"
#include "qlanguage.h"
#include "stylekeys.h"
#include "styleregistry.h"
#include "translatorlink_p.h"

#include <QLineEdit>
#include <memory>

namespace {

// This factory hook is what Register hands to the form factory.
GForm *MakeForm(QWidget *parent)
{
    return new GTranslationSelection(parent);
}

// An empty name gives null without asking the manager.
Norvane::Language *LanguageNamed(const QString &name)
{
    return name.isEmpty() ? nullptr : qGlyphManager::Instance()->GetLanguageByName(name);
}

// A null language, or one without a name, gives an empty string.
QString NameOf(Norvane::Language *language)
{
    const char *name = language ? language->GetName() : nullptr;
    return name ? QString::fromUtf8(name) : QString();
}

// Fills a combo box with signals blocked; the list is the manager's, which the caller owns.
void Fill(QComboBox *box, QStringList *names)
{
    // Blocking signals keeps clear and addItems from running the currentIndexChanged handlers
    // while the box is half filled. The earlier blocked state is restored, so an outer block stays
    // in place. A null list leaves the box empty.
    const bool blocked = box->blockSignals(true);
    box->clear();
    if (names)
        box->addItems(*names);
    delete names;
    box->blockSignals(blocked);
}

// An editable combo box that only offers a choice: its text shows aligned, not typed.
void ChoiceOnly(QComboBox *box, Qt::Alignment alignment)
{
    // Disabling the line edit stops typing, while the drop-down list still offers its choices.
    if (QLineEdit *edit = box->lineEdit()) {
        edit->setAlignment(alignment);
        edit->setEnabled(false);
    }
}

} // namespace

void GTranslationSelection::Register()
{
    GFormFactory::Register(GFormFactory::TranslationForm, &MakeForm);
}

GTranslationSelection::GTranslationSelection(QWidget *parent)
    : GForm(parent)
    , ui(new Ui::GTranslationSelection)
{
    ui->setupUi(this);
    ui->frWord->setEnabled(false);
    ui->tbTrSettings->tabBar()->setCursor(Qt::PointingHandCursor);
    ui->tbTrSettings->tabBar()->setFocusPolicy(Qt::NoFocus);

    // "ALL Languages" is inserted at index 0 and selected with signals blocked, so on_cbLangType
    // does not run during construction.
    qGlyphManager *manager = qGlyphManager::Instance();
    Fill(ui->cbLangType, manager->GetLanguageGroups());
    {
        const bool blocked = ui->cbLangType->blockSignals(true);
        ui->cbLangType->insertItem(0, QStringLiteral("ALL Languages"));
        ui->cbLangType->setCurrentIndex(0);
        ui->cbLangType->blockSignals(blocked);
    }
    ui->cbLanguage->setEnabled(false);
    Fill(ui->cbLanguage, manager->GetTranslationLanguageNames());
    ui->cbLanguage->setEnabled(true);

    // These two connections route actions both ways: the box's word clicks reach HandleAction, and
    // the paste and link actions this form raises reach the box.
    connect(ui->txtTranslation, &GTranslationEdit::RaiseAction, this,
            [this](Action action) { HandleAction(action); });
    connect(this, &GWidget::RaiseAction, ui->txtTranslation,
            [this](const Action &action) { ui->txtTranslation->HandleAction(action); });
    // An opaque white background replaces the transparent one that GTranslationEdit sets for
    // itself.
    QPalette palette = ui->txtTranslation->palette();
    palette.setBrush(QPalette::All, QPalette::Base, Qt::white);
    palette.setBrush(QPalette::All, QPalette::Window, Qt::white);
    ui->txtTranslation->setPalette(palette);
    ChoiceOnly(ui->cbLangType, Qt::AlignRight);
    ChoiceOnly(ui->cbWordLanguage, Qt::AlignCenter);
    if (QLineEdit *edit = ui->cbLanguage->lineEdit())
        edit->setAlignment(Qt::AlignCenter);
    ui->tbTrSettings->setCurrentIndex(0);

    ShowPage();

    GEventManager *bus = GEventManager::Instance();
    // The destructor unsubscribes from the same two actions.
    bus->Subscribe(ActionOpenTranslation, this);
    bus->Subscribe(ActionTranslationDone, this);
    OpenModal();
}

GTranslationSelection::~GTranslationSelection()
{
    GEventManager *bus = GEventManager::Instance();
    bus->Unsubscribe(ActionOpenTranslation, this);
    bus->Unsubscribe(ActionTranslationDone, this);
    // The model and delegate are deleted later, after the list view that still points to them has
    // gone.
    if (QAbstractItemModel *model = ui->lstWordSymbols->model())
        model->deleteLater();
    if (QAbstractItemDelegate *delegate = ui->lstWordSymbols->itemDelegate())
        delegate->deleteLater();
    delete ui;
}

// Does nothing unless the current tab holds a glyph document.
void GTranslationSelection::ShowPage()
{
    GTab *page = GMainWindowAccess::CurrentPage();
    Document *document = page ? page->GetDocument() : nullptr;
    if (!document || !document->IsGlyphDocument())
        return;
    QRectF area;
    // The picture is kept in a member because the image item's settings hold only a pointer to it.
    pagePicture = document->GetPixmap(&area);
    GGraphicsView *view = ui->graphicsView;
    view->setSceneRect(area);

    GImageItemProp image
        = qvariant_cast<GImageItemProp>(StyleRegistry::Get(StyleKey::gImageSettings));
    image.pixmap = &pagePicture;
    auto *pageItem = new GImageEventItem(view, area.topLeft(), nullptr);
    StyleBag imageBag;
    imageBag.Set(StyleKey::gImageSettings, QVariant::fromValue(image));
    pageItem->ApplySettings(&imageBag);

    // One word item is made for each word in the page area, and each is connected so that its
    // actions reach this form.
    QList<qGlyphWord *> words;
    static_cast<GlyphDocument *>(document)->WordsInArea(area, words);
    const GWordItemProp wordStyle
        = qvariant_cast<GWordItemProp>(StyleRegistry::Get(StyleKey::gWordSettings));
    for (qGlyphWord *each : qAsConst(words)) {
        auto *item = new GWordItem(view, QPointF(0, 0));
        GWordItemProp style = wordStyle;
        style.word = each;
        StyleBag bag;
        bag.Set(StyleKey::gWordSettings, QVariant::fromValue(style));
        item->ApplySettings(&bag);
        ConnectActions(item, this);
    }
}

void GTranslationSelection::SetColorButton(const QColor &colour)
{
    ui->btnColor->setStyleSheet(MarkForms::ColourSheet(colour));
}

// There are three cases. The same translation again only reloads the box, so text typed over the
// model's is dropped. No translation makes a new one at the scene's centre, preferring English. A
// given one opens in the language of its current text, or at index 0 when it has none.
bool GTranslationSelection::Open(const QVariant &data)
{
    auto *given = data.canConvert<qGlyphTranslation *>() ? qvariant_cast<qGlyphTranslation *>(data)
                                                         : nullptr;
    if (translation && given == translation) {
        // Shown again from the model with its links; nothing typed is committed over it.
        Norvane::Language *language = LanguageNamed(ui->cbLanguage->currentText());
        if (!language)
            language = ui->txtTranslation->ShownLanguage();
        ui->txtTranslation->ShowText(translation, language);
        return true;
    }

    int wanted = -1;
    // For example, a scene rect of (0,0,800,600) places a new translation at (400,300).
    if (!given) {
        translation = new qGlyphTranslation;
        isNew = true;
        wanted = ui->cbLanguage->findText(QStringLiteral("English"),
                                          Qt::MatchExactly | Qt::MatchCaseSensitive);
        const QRectF scene = ui->graphicsView->sceneRect();
        translation->SetPosition(int(scene.left() + scene.width() * 0.5),
                                 int(scene.top() + scene.height() * 0.5));
    } else {
        translation = given;
        isNew = false;
        const TranslationText *current = translation->GetText(nullptr);
        wanted = current && current->language ? ui->cbLanguage->findText(
                     NameOf(current->language), Qt::MatchExactly | Qt::MatchCaseSensitive)
                                              : 0;
    }
    // When the wanted index is already current, setCurrentIndex would emit nothing, so the handler
    // is called directly to show the text. A wanted index of -1 takes the same path.
    if (wanted >= 0 && wanted < ui->cbLanguage->count() && wanted != ui->cbLanguage->currentIndex())
        ui->cbLanguage->setCurrentIndex(wanted);
    else
        on_cbLanguage_currentIndexChanged(ui->cbLanguage->currentText());
    SetColorButton(ui->txtTranslation->CurrentColor());

    // The view is centred on the translation's stored position.
    int position[2] = {0, 0};
    translation->GetPosition(position);
    ui->graphicsView->centerOn(position[0], position[1]);
    return true;
}

// A selected word switches to the word tab (index 1) and enables it. A done action counts only
// while this form waits for one, and it completes a close that was put off.
void GTranslationSelection::HandleAction(const Action &action)
{
    switch (action.kind) {
    case ActionWordSelected:
        if (ShowWord(action.data)) {
            ui->tbTrSettings->setCurrentIndex(1);
            ui->frWord->setEnabled(true);
        }
        break;
    case ActionTranslationDone:
        if (!pending)
            break;
        SetPending(false);
        if (closeWhenDone)
            FinishClose();
        break;
    case ActionOpenTranslation: {
        // Only the edited translation: another one's answer must not take the form over.
        auto *shown = qvariant_cast<qGlyphTranslation *>(action.data);
        if (shown && shown == translation)
            Open(action.data);
        break;
    }
    default:
        break;
    }
}

// A group starting with "ALL", in any case, passes null to list every language. Setting the index
// to -1 and then 0 makes currentIndexChanged fire for index 0 even when 0 was already current
// after the refill.
void GTranslationSelection::on_cbLangType_currentIndexChanged(const QString &group)
{
    qGlyphManager *manager = qGlyphManager::Instance();
    const bool all = group.startsWith(QLatin1String("ALL"), Qt::CaseInsensitive);
    const QByteArray name = group.toUtf8();
    Fill(ui->cbLanguage, manager->GetLanguageNames(all ? nullptr : name.constData()));
    if (ui->cbLanguage->count() > 0) {
        ui->cbLanguage->setCurrentIndex(-1);
        ui->cbLanguage->setCurrentIndex(0);
    }
}

void GTranslationSelection::on_cbLanguage_currentIndexChanged(const QString &name)
{
    Norvane::Language *language = LanguageNamed(name);
    if (!language)
        return;
    // hasText is read before showing, and the colour button follows the box only when the language
    // has a stored text.
    const bool hasText = translation && translation->GetText(language);
    // Refilling the list can select the language shown already: showing it again would
    // drop what was typed, since only a change of language commits.
    GTranslationEdit *box = ui->txtTranslation;
    if (box->ShownTranslation() != translation || box->ShownLanguage() != language)
        box->ShowText(translation, language);
    // Switching the word language runs SelectLanguage with this same language. That finds the
    // index already current, so the two boxes do not drive each other in a loop.
    const int wordIndex
        = ui->cbWordLanguage->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (wordIndex >= 0 && wordIndex != ui->cbWordLanguage->currentIndex())
        ui->cbWordLanguage->setCurrentIndex(wordIndex);
    const QColor colour = ui->txtTranslation->CurrentColor();
    if (hasText && colour.isValid())
        SetColorButton(colour);
}

// Data that is not a word clears the chosen word and returns false, so the tab stays as it was.
bool GTranslationSelection::ShowWord(const QVariant &data)
{
    word = data.canConvert<qGlyphWord *>() ? qvariant_cast<qGlyphWord *>(data) : nullptr;
    if (!word)
        return false;
    QComboBox *box = ui->cbWordLanguage;
    const bool blocked = box->blockSignals(true);
    box->clear();
    qGlyphManager *manager = qGlyphManager::Instance();
    // The list is the manager's to hand over, so the unique_ptr deletes it.
    std::unique_ptr<QStringList> names(manager->GetTextLanguageNames());
    for (const QString &name : names ? *names : QStringList()) {
        Norvane::Language *language = manager->GetLanguageByName(name);
        if (language && word->GetMeaning(language))
            box->addItem(name);
    }
    const int index
        = box->findText(ui->cbLanguage->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    // The word box lists only languages in which the word has a meaning. It prefers the
    // translation's language and otherwise takes the first entry.
    box->setCurrentIndex(index >= 0 ? index : 0);
    on_cbWordLanguage_currentIndexChanged(box->currentText());
    box->blockSignals(blocked);

    ui->lstWordSymbols->setMouseTracking(false);
    GWordListModel::ShowInRow(ui->lstWordSymbols, word);
    return true;
}

void GTranslationSelection::on_cbWordLanguage_currentIndexChanged(const QString &name)
{
    Norvane::Language *language = LanguageNamed(name);
    if (!word || !language)
        return;
    // The low byte of the confidence is capped at 100, so 255 shows 100 and 80 shows 80.
    const WordMeaning *meaning = word->GetMeaning(language);
    if (meaning) {
        // Full confidence shows as full, not as none.
        ui->sldWordConfidence->setValue(std::min(meaning->confidence & 0xff, 100));
        ui->txtWordTranslation->setPlainText(
            meaning->text ? QString::fromUtf8(meaning->text, meaning->length) : QString());
    } else {
        ui->sldWordConfidence->setValue(0);
        ui->txtWordTranslation->clear();
    }
    SelectLanguage(language);
}

// The group is set first, so the language list is refilled from that group before the language is
// chosen. Names match only exactly and case-sensitively.
void GTranslationSelection::SelectLanguage(Norvane::Language *language)
{
    const char *group = language->GetGroup();
    if (group) {
        const int index = ui->cbLangType->findText(QString::fromUtf8(group),
                                                   Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0 && index != ui->cbLangType->currentIndex())
            ui->cbLangType->setCurrentIndex(index);
    }
    const int index
        = ui->cbLanguage->findText(NameOf(language), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0 && index != ui->cbLanguage->currentIndex())
        ui->cbLanguage->setCurrentIndex(index);
}

// Both word buttons do nothing until a word is chosen. Their actions reach the box through the
// connection made in the constructor.
void GTranslationSelection::on_btnPasteWord_clicked()
{
    if (word)
        Q_EMIT RaiseAction(Action(ActionPasteWord, this, QVariant::fromValue(word)));
}

void GTranslationSelection::on_btnLinkWord_clicked()
{
    if (word)
        Q_EMIT RaiseAction(Action(ActionLinkWord, this, QVariant::fromValue(word)));
}

// A cancelled font dialog leaves the look unchanged.
void GTranslationSelection::on_btnFont_clicked()
{
    bool ok = false;
    const QFont font
        = GPresenter::Instance()->Font(&ok, ui->txtTranslation->CurrentFont(), this, QString());
    if (ok)
        ui->txtTranslation->ApplyFont(font);
}

void GTranslationSelection::on_btnColor_clicked()
{
    QColor colour = ui->txtTranslation->CurrentColor();
    if (MarkForms::PickColour(this, &colour, ui->btnColor))
        ui->txtTranslation->ApplyColor(colour);
}

// Steps through the translation's texts, wrapping at both ends. When the chosen language has no
// text, it starts from the current text.
void GTranslationSelection::Browse(bool forward)
{
    Norvane::Language *language = LanguageNamed(ui->cbLanguage->currentText());
    if (!translation || !language)
        return;
    TranslationText *current = translation->GetText(language);
    if (!current)
        current = translation->GetText(nullptr);
    if (!current)
        return;
    TranslationText *first = translation->Texts();
    TranslationText *chosen = nullptr;
    // With texts A, B and C: forward from C gives A, and backward from A gives C. Backward stops
    // when the starting text is not in the list.
    if (forward) {
        chosen = current->next ? current->next : first;
    } else {
        TranslationText *before = nullptr;
        TranslationText *last = nullptr;
        bool found = false;
        for (TranslationText *text = first; text; text = text->next) {
            if (text == current) {
                found = true;
                before = last;
            }
            last = text;
        }
        if (!found)
            return;
        chosen = before ? before : last;
    }
    if (chosen && chosen->language)
        SelectLanguage(chosen->language);
}

void GTranslationSelection::on_btnNext_clicked()
{
    Browse(true);
}

void GTranslationSelection::on_btnPrev_clicked()
{
    Browse(false);
}

// CurrentTranslation commits the typing first, so the online translator receives the latest text.
void GTranslationSelection::OpenTranslator(bool google)
{
    qGlyphTranslation *edited = ui->txtTranslation->CurrentTranslation();
    const TranslationText *text
        = edited ? edited->GetText(ui->txtTranslation->ShownLanguage()) : nullptr;
    OpenOnlineTranslator(this, text, google);
}

void GTranslationSelection::on_btnTrGoogle_clicked()
{
    OpenTranslator(true);
}

void GTranslationSelection::on_btnTrBing_clicked()
{
    OpenTranslator(false);
}

// While a request is pending, both translate buttons are disabled and the box is read-only.
void GTranslationSelection::SetPending(bool on)
{
    pending = on;
    ui->btnTranslate->setEnabled(!on);
    ui->btnTranslateAll->setEnabled(!on);
    ui->txtTranslation->setReadOnly(on);
}

void GTranslationSelection::RequestTranslation(const std::list<Norvane::Language *> &targets)
{
    // The answers go to the page this translation is on, whichever tab is current then.
    GTab *page = GMainWindowAccess::CurrentPage();
    requestPage = page;
    // requestHadPage records whether there was a page at all, so FinishClose can tell a page that
    // was never there from one that has since gone.
    requestHadPage = page != nullptr;
    SetPending(true);
    GTranslateRequest::Post(this, nullptr, translation, page ? page->GetDocument() : nullptr,
                            targets);
}

// Refused while a request is pending. Committing first makes the request read the box's text.
void GTranslationSelection::on_btnTranslate_clicked()
{
    if (pending)
        return;
    ui->txtTranslation->CurrentTranslation();
    Norvane::Language *language = LanguageNamed(ui->cbLanguage->currentText());
    if (!language || !translation)
        return;
    RequestTranslation({language});
}

void GTranslationSelection::on_btnTranslateAll_clicked()
{
    if (pending)
        return;
    ui->txtTranslation->CurrentTranslation();
    if (!translation)
        return;
    RequestTranslation(GTranslateRequest::OptionTargets());
}

void GTranslationSelection::on_btnClose_clicked()
{
    Close();
}

// The closed flag makes a second close do nothing.
void GTranslationSelection::Close()
{
    if (closed)
        return;
    closed = true;
    if (pending) {
        // The engine still reads the translation: it is handed over once the answer is in.
        closeWhenDone = true;
        hide();
        return;
    }
    FinishClose();
}

// The action raised is add for a new translation and open for an existing one. Either becomes
// remove when no text is left.
void GTranslationSelection::FinishClose()
{
    if (closeWhenDone && requestHadPage && !requestPage) {
        // The page closed while the engine worked: its translation is gone with it, and a
        // new one, never the page's, is ours to drop.
        if (isNew)
            GTranslateRequest::Discard(translation);
        translation = nullptr;
        deleteLater();
        close();
        return;
    }
    int kind = isNew ? ActionAddTranslation : ActionOpenTranslation;
    Norvane::Language *language = LanguageNamed(ui->cbLanguage->currentText());
    // Commits what the box shows; a box that never showed anything leaves the member as is.
    if (qGlyphTranslation *committed = ui->txtTranslation->CurrentTranslation())
        translation = committed;
    if (translation) {
        // The chosen language is made current when possible; otherwise SetCurrentText is called
        // with null.
        if (language && !translation->SetCurrentText(language))
            translation->SetCurrentText(nullptr);
        if (translation->GetTextCount() == 0)
            kind = ActionRemoveTranslation;
    }
    const QVariant data = QVariant::fromValue(translation);
    Q_EMIT RaiseAction(Action(kind, this, data));
    Q_EMIT RaiseAction(Action(ActionFormClosed, this, data));
    if (isNew && kind == ActionRemoveTranslation) {
        // A new translation left without text was never the page's: nobody else frees it.
        GTranslateRequest::Discard(translation);
        translation = nullptr;
    }
    // Both actions have been raised before the form deletes itself.
    deleteLater();
    close();
}
