// A saved project is asked about exactly when what Save would write differs from its file.
// Each row makes one edit a person makes, on the page of the real main window or in an
// editing form opened by a click on the page (events sent to the real widgets), then leaves
// the project by one of the four roads: the window's close, Close Project, New Project or
// Open Project. Yes must write the edit, No must leave the file byte for byte; looking,
// clicking, scrolling and a new word given up must not ask at all. The project file is XML:
// the attribute the edit changes is read back from it.
//
// The window's close stops the processing engine for good: those rows come last, the one edit
// that needs the engine (the Translation Builder's Translate) first among them.

#include "apptestsupport.h"
#include "gbuttonview.h"
#include "ggraphicsview.h"
#include "gglyphitem.h"
#include "gimageviewer.h"
#include "ginputdialog.h"
#include "gquillora.h"
#include "gtranslationdialog.h"
#include "gtranslationitem.h"
#include "gtranslationselection.h"
#include "gtranslationviewbase.h"
#include "gwordselection.h"
#include "gworditem.h"
#include "loopbackserver.h"
#include "menudriver.h"
#include "norvane/language.h"
#include "pagedriver.h"
#include "programrun.h"
#include "project.h"
#include "qglyph.h"
#include "qglyphmanager.h"
#include "qglyphtranslation.h"
#include "qglyphword.h"
#include "qsymbol.h"
#include "quillora.h"
#include "settings.h"
#include "sidebardriver.h"
#include "startup.h"
#include "ui_quillora.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <QXmlStreamReader>

#include <memory>

namespace {

// What the scripted online translator answers for every text.
const char *const Translated = "the sun comes up";

// Answers the question about the changed project as told and counts it; every chooser
// answers at once, colours and fonts with the ones below.
class Presenter : public GPresenter
{
public:
    QMessageBox::StandardButton ShowMessage(const Message &message) override
    {
        if (!(message.buttons & QMessageBox::Yes)) {
            told << message.text + QLatin1Char(' ') + message.informativeText;
            return QMessageBox::Ok;
        }
        ++asked;
        return answer;
    }
    void ShowMessageLater(const Message &message) override
    {
        told << message.text + QLatin1Char(' ') + message.informativeText;
    }
    QString OpenFileName(QWidget *, const QString &, const QString &, const QString &) override
    {
        return QString();
    }
    QString SaveFileName(QWidget *, const QString &, const QString &, const QString &) override
    {
        return QString();
    }
    QString ExistingDirectory(QWidget *, const QString &, const QString &) override
    {
        return QString();
    }
    QColor Color(const QColor &, QWidget *, const QString &) override { return colour; }
    QFont Font(bool *ok, const QFont &, QWidget *, const QString &) override
    {
        *ok = true;
        return font;
    }
    bool PdfPassword(QWidget *, QString *) override { return false; }

    int asked = 0;
    QMessageBox::StandardButton answer = QMessageBox::No;
    QStringList told;
    const QColor colour{12, 180, 70};
    const QFont font{QStringLiteral("DejaVu Serif"), 21};
};

// The colour as the project file writes it.
QString Packed(const QColor &colour)
{
    return QString::number(unsigned(colour.red()) << 24 | unsigned(colour.green()) << 16
                           | unsigned(colour.blue()) << 8 | unsigned(colour.alpha()));
}

// The attribute of the index-th element of that tag in the project file: "<absent>" when the
// element lacks it, "<gone>" when there is no such element.
QString ValueIn(const QByteArray &xml, const QString &tag, int index, const QString &attribute)
{
    QXmlStreamReader reader(xml);
    int seen = 0;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != tag)
            continue;
        if (seen++ < index)
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        return attributes.hasAttribute(attribute) ? attributes.value(attribute).toString()
                                                  : QStringLiteral("<absent>");
    }
    return QStringLiteral("<gone>");
}

QByteArray Bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString Name()
{
    const char *name = Project::Current() ? Project::Current()->Value("NAME") : nullptr;
    return name ? QString::fromUtf8(name) : QString();
}

// Where the edit shows in the file: the attribute of the index-th element of the tag, which
// must match the pattern after a Yes and not before (an empty pattern: it must differ). An
// empty tag matches the pattern against the whole file; "!" before it: must not match.
struct Trace
{
    const char *tag;
    int index;
    const char *attribute;
    QString pattern;
};

} // namespace

class tst_UnsavedEdits : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    Presenter presenter;
    LoopbackServer translator;
    std::unique_ptr<Quillora> window;
    QString stored;  // a saved project to open
    QString picture; // an existing picture for the glyph's Image row
    int made = 0;
    bool kept = false; // the picture of the window with a form open

    GQuillora *page = nullptr;
    SignsWordAndTranslation shown;

    GGraphicsView *View() const { return page->GetGraphicsView(); }

    // A person's pointer comes long after the page has done what it had queued (a new
    // layout of its scroll bars, say).
    static void Settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    QPoint InView(const QPointF &scenePoint) const
    {
        View()->ensureVisible(QRectF(scenePoint, QSizeF(1, 1)));
        Settle();
        return View()->mapFromScene(scenePoint);
    }

    void ClickOnPage(const QPointF &scenePoint) { Click(View()->viewport(), InView(scenePoint)); }

    QGraphicsItem *GlyphItem() const
    {
        GGlyphItem *item = page->GlyphItems().value(shown.glyph);
        return item ? item->GetItem() : nullptr;
    }
    QGraphicsItem *WordItem() const
    {
        GWordItem *item = page->WordItems().value(shown.word);
        return item ? item->GetItem() : nullptr;
    }
    GTranslationItem *TranslationItem() const
    {
        return page->TranslationItems().value(shown.translation);
    }

    // Presses the item, moves the pointer by the offset with the button held, and lets go.
    bool Drag(QGraphicsItem *item, QPointF by)
    {
        if (!item)
            return false;
        const QPointF from = item->sceneBoundingRect().center();
        View()->ensureVisible(QRectF(from, from + by).normalized());
        Settle();
        QWidget *port = View()->viewport();
        const QPoint start = View()->mapFromScene(from);
        const QPoint end = View()->mapFromScene(from + by);
        SendMouse(port, QEvent::MouseMove, start);
        SendMouse(port, QEvent::MouseButtonPress, start);
        for (int i = 1; i <= 10; ++i)
            SendMouse(port, QEvent::MouseMove, start + (end - start) * i / 10, Qt::LeftButton);
        SendMouse(port, QEvent::MouseButtonRelease, end);
        return true;
    }

    // The form of that class once it shows on the display; null when none came.
    static QWidget *Shown(const char *formClass)
    {
        if (!QTest::qWaitFor([formClass] { return ShownWindow(formClass); }, HangGuardMs)
            || !QTest::qWaitForWindowExposed(ShownWindow(formClass), HangGuardMs))
            return nullptr;
        return ShownWindow(formClass);
    }

    // Opens the item's form with a click on the page (the translation's through the edit
    // button its hover shows); the form once shown.
    QWidget *OpenForm(const QString &what)
    {
        if (what == QLatin1String("glyph")) {
            ClickOnPage(GlyphItem()->sceneBoundingRect().center());
            return Shown("GGlyphSelection");
        }
        if (what == QLatin1String("word")) {
            ClickOnPage(WordItem()->sceneBoundingRect().center());
            return Shown("GWordSelection");
        }
        GTranslationItem *item = TranslationItem();
        ClickOnPage(item->GetItem()->sceneBoundingRect().center());
        auto *edit = item->View()->findChild<QWidget *>(QStringLiteral("btnEdit"));
        if (!edit || !QTest::qWaitFor([edit] { return edit->isVisible(); }, HangGuardMs))
            return nullptr;
        const QPointF inView = edit->mapTo(item->View(), edit->rect().center());
        ClickOnPage(item->GetItem()->mapToScene(inView));
        return Shown("GTranslationSelection");
    }

    static bool ChooseTab(QWidget *form, int index)
    {
        auto *tabs = form->findChild<QTabWidget *>();
        if (!tabs || index >= tabs->count())
            return false;
        QTabBar *bar = tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
        return tabs->currentIndex() == index;
    }

    // A click on the button as the person sees it: a check box or radio button on its mark.
    static bool Press(QWidget *form, const char *name)
    {
        auto *button = form->findChild<QAbstractButton *>(QLatin1String(name));
        if (!button || !button->isVisible() || !button->isEnabled()) {
            qWarning("no button %s to press", name);
            return false;
        }
        QPoint at = button->rect().center();
        const bool radio = qobject_cast<QRadioButton *>(button);
        if (radio || qobject_cast<QCheckBox *>(button)) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            at = button->style()
                     ->subElementRect(radio ? QStyle::SE_RadioButtonIndicator
                                            : QStyle::SE_CheckBoxIndicator,
                                      &option, button)
                     .center();
        }
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
        return true;
    }

    // Moves the slider by a page down (up when up is true, or when it stands at its
    // minimum) with its keys; whether its value changed.
    static bool Slide(QWidget *form, const char *name, bool up = false)
    {
        auto *slider = form->findChild<QSlider *>(QLatin1String(name));
        if (!slider || !slider->isVisible())
            return false;
        const int before = slider->value();
        up = up || before == slider->minimum();
        QTest::keyClick(slider, up ? Qt::Key_PageUp : Qt::Key_PageDown);
        return slider->value() != before;
    }

    static bool CloseForm(QWidget *form)
    {
        QPointer<QWidget> shown = form;
        if (!Press(form, "btnClose"))
            return false;
        return QTest::qWaitFor([shown] { return !shown || !shown->isVisible(); }, HangGuardMs);
    }

    // The main window with the form over it as the display shows them, kept once.
    void Keep(QWidget *form)
    {
        if (kept)
            return;
        kept = true;
        Settle();
        const QRect both = window->frameGeometry().united(form->frameGeometry());
        QDir().mkpath(QStringLiteral(QUILLORA_BINARY_DIR "/artifacts"));
        QVERIFY(
            QGuiApplication::primaryScreen()
                ->grabWindow(0, both.x(), both.y(), both.width(), both.height())
                .save(QStringLiteral(QUILLORA_BINARY_DIR "/artifacts/unsavededits-glyphform.png")));
    }

    // The glyph form's symbol table: the sign of that code clicked.
    static bool PickSign(QWidget *form, const char *code)
    {
        auto *table = form->findChild<QTableWidget *>(QStringLiteral("tbLangSymbols"));
        if (!table)
            return false;
        for (int r = 0; r < table->rowCount(); ++r) {
            for (int c = 0; c < table->columnCount(); ++c) {
                QTableWidgetItem *item = table->item(r, c);
                const QVariant id = item ? item->data(Qt::UserRole) : QVariant();
                if (!id.canConvert<Norvane::Symbol::SymbolId>()
                    || id.value<Norvane::Symbol::SymbolId>().Text() != code)
                    continue;
                table->scrollToItem(item);
                QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  table->visualItemRect(item).center());
                return true;
            }
        }
        qWarning("no sign %s in the table", code);
        return false;
    }

    // The new word's builder, from the New Word button of the side bar's translation panel.
    static QWidget *NewWordForm(Quillora *window)
    {
        window->Form()->actionCreateTranslations->trigger();
        GTranslationDialog *panel = nullptr;
        QAbstractButton *button = nullptr;
        GButtonView *bar = AnyWidget<GButtonView>();
        if (!bar
            || !QTest::qWaitFor(
                [&] {
                    panel = AnyWidget<GTranslationDialog>();
                    button = panel
                                 ? panel->findChild<QAbstractButton *>(QStringLiteral("btnNewWord"))
                                 : nullptr;
                    return button && button->isEnabled() && SideBarDriver::AtRest(bar);
                },
                HangGuardMs))
            return nullptr;
        QGraphicsView *view = nullptr;
        const QPoint at = SideBarDriver::InSideBar(button, button->rect().center(), &view);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        return Shown("GWordSelection");
    }

    // Makes the edit the row names; false when it could not be made as a person makes it.
    bool MakeEdit(const QString &edit)
    {
        const QString where = edit.section(QLatin1String(": "), 0, 0);
        const QString what = edit.section(QLatin1String(": "), 1);
        if (where == QLatin1String("page"))
            return PageEdit(what);
        if (where == QLatin1String("new word")) {
            // Typed and deleted again: the word has no meaning and goes with the form.
            QWidget *form = NewWordForm(window.get());
            auto *text = form ? form->findChild<QPlainTextEdit *>(QStringLiteral("txtTranslation"))
                              : nullptr;
            if (!text)
                return false;
            QTest::keyClicks(text, QStringLiteral("ra"));
            for (int i = 0; i < 2; ++i)
                QTest::keyClick(text, Qt::Key_Backspace);
            return text->toPlainText().isEmpty() && CloseForm(form);
        }
        QWidget *form = OpenForm(where);
        if (!form)
            return false;
        if (where == QLatin1String("glyph"))
            return GlyphEdit(form, what);
        if (where == QLatin1String("word"))
            return WordEdit(form, what);
        return TranslationEdit(form, what);
    }

    bool PageEdit(const QString &what)
    {
        if (what == QLatin1String("glyph dragged"))
            return Drag(GlyphItem(), QPointF(180, 160));
        if (what == QLatin1String("word dragged"))
            return Drag(WordItem(), QPointF(200, 120));
        if (what == QLatin1String("scrolled and zoomed")) {
            QScrollBar *bar = View()->verticalScrollBar();
            const int top = bar->value();
            QTest::keyClick(View(), Qt::Key_PageDown);
            if (bar->value() <= top)
                return false;
            // The wheel zooms the page about the pointer.
            const qreal scale = View()->transform().m11();
            QWidget *port = View()->viewport();
            const QPoint over = port->rect().center();
            QWheelEvent wheel(over, port->mapToGlobal(over), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(port, &wheel);
            return View()->transform().m11() < scale;
        }
        if (what == QLatin1String("clicked beside the items and on the glyph")) {
            // The glyph's form stays open: the road commits it.
            ClickOnPage(QPointF(30, 600));
            ClickOnPage(GlyphItem()->sceneBoundingRect().center());
            return Shown("GGlyphSelection");
        }
        if (what == QLatin1String("translation selected")) {
            ClickOnPage(TranslationItem()->GetItem()->sceneBoundingRect().center());
            ClickOnPage(QPointF(30, 600));
            ClickOnPage(TranslationItem()->GetItem()->sceneBoundingRect().center());
            return true;
        }
        return false;
    }

    bool GlyphEdit(QWidget *form, const QString &what)
    {
        if (what == QLatin1String("opened and closed"))
            return CloseForm(form);
        if (what == QLatin1String("another sign, its confidence raised"))
            return ChooseTab(form, 0) && PickSign(form, "A2") && Slide(form, "sldConfidence", true);
        if (what == QLatin1String("best sign's confidence lowered"))
            return ChooseTab(form, 0) && Slide(form, "sldConfidence");
        if (what == QLatin1String("best symbol shown"))
            return ChooseTab(form, 1) && Press(form, "rbDisplaySymbol");
        if (what == QLatin1String("highlight shown"))
            return ChooseTab(form, 1) && Press(form, "rbHighlight");
        if (what == QLatin1String("own image shown"))
            return ChooseTab(form, 1) && Press(form, "rbDisplayImage");
        if (what == QLatin1String("image path typed, closed with its button")) {
            if (!ChooseTab(form, 1))
                return false;
            QWidget *row = form->findChild<QWidget *>(QStringLiteral("wImageInput"));
            auto *line = row ? row->findChild<QLineEdit *>() : nullptr;
            if (!line)
                return false;
            QTest::mouseClick(line, Qt::LeftButton);
            QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(line, picture);
            return line->text() == picture && CloseForm(form);
        }
        if (!ChooseTab(form, 2))
            return false;
        Keep(form);
        if (what == QLatin1String("removed"))
            return Press(form, "btnDelete");
        if (what == QLatin1String("opacity"))
            return Slide(form, "sldOpacityDef");
        if (what == QLatin1String("hover opacity"))
            return Slide(form, "sldOpacityHov");
        if (what == QLatin1String("border width")) {
            auto *width = form->findChild<QSpinBox *>(QStringLiteral("spBorderWidth"));
            if (!width)
                return false;
            QTest::keyClick(width, Qt::Key_Up);
            return width->value() == 2;
        }
        if (what == QLatin1String("low colour"))
            return Press(form, "btnMinColor");
        if (what == QLatin1String("high colour"))
            return Press(form, "btnMaxColor");
        if (what == QLatin1String("border colour"))
            return Press(form, "btnBorderColor");
        if (what == QLatin1String("web address linked"))
            return Press(form, "chkEnableWebLink");
        return false;
    }

    bool WordEdit(QWidget *form, const QString &what)
    {
        if (what == QLatin1String("opened and closed"))
            return CloseForm(form);
        auto *builder = qobject_cast<GWordSelection *>(form);
        if (what == QLatin1String("second sign added")) {
            // Picked on the builder's own picture of the page.
            auto *second = static_cast<qGlyph *>(shown.glyph->GetNext());
            const auto found = builder->GlyphItems().find(second);
            auto *view = form->findChild<GGraphicsView *>(QStringLiteral("graphicsView"));
            if (found == builder->GlyphItems().end() || !view)
                return false;
            const QPointF centre = found->second->GetItem()->sceneBoundingRect().center();
            view->ensureVisible(QRectF(centre, QSizeF(1, 1)));
            Click(view->viewport(), view->mapFromScene(centre));
            auto *add = form->findChild<QAbstractButton *>(QStringLiteral("btnAddSymbol"));
            return QTest::qWaitFor([add] { return add->isVisible(); }, HangGuardMs)
                   && Press(form, "btnAddSymbol");
        }
        if (what == QLatin1String("second sign removed")) {
            // The hot spot at the top right of the sign's row.
            auto *list = form->findChild<QAbstractItemView *>(QStringLiteral("lstSymbols"));
            if (!list || list->model()->rowCount() != 2)
                return false;
            const QRect row = list->visualRect(list->model()->index(1, 0));
            const QPoint at(row.right() - 4, row.top() + 4);
            SendMouse(list->viewport(), QEvent::MouseMove, at);
            SendMouse(list->viewport(), QEvent::MouseButtonPress, at);
            SendMouse(list->viewport(), QEvent::MouseButtonRelease, at);
            return list->model()->rowCount() == 1;
        }
        if (!ChooseTab(form, 1))
            return false;
        if (what == QLatin1String("removed"))
            return Press(form, "btnDelete");
        if (what == QLatin1String("opacity"))
            return Slide(form, "sldOpacityDef");
        if (what == QLatin1String("hover opacity, Save Settings"))
            return Slide(form, "sldOpacityHov") && Press(form, "btnSave");
        if (what == QLatin1String("low colour"))
            return Press(form, "btnMinColor");
        if (what == QLatin1String("high colour"))
            return Press(form, "btnMaxColor");
        if (what == QLatin1String("font"))
            return Press(form, "btnDefFont");
        if (what == QLatin1String("hover font"))
            return Press(form, "btnHovFont");
        return false;
    }

    bool TranslationEdit(QWidget *form, const QString &what)
    {
        if (what == QLatin1String("opened and closed"))
            return CloseForm(form);
        if (what != QLatin1String("translated"))
            return false;
        auto *builder = qobject_cast<GTranslationSelection *>(form);
        if (!builder || !Press(form, "btnTranslate"))
            return false;
        // Landed in the translation, and the builder takes edits again.
        qGlyphTranslation *translation = shown.translation;
        Norvane::Language *english = qGlyphManager::Instance()->GetLanguage("English");
        return QTest::qWaitFor(
            [translation, english, builder] {
                const TranslationText *text = translation->GetText(english);
                return text && QByteArray(text->text, text->length) == Translated
                       && !builder->TranslatePending();
            },
            HangGuardMs);
    }

    // Where each edit shows in the saved file.
    Trace TraceOf(const QString &edit) const
    {
        const QString colour = Packed(presenter.colour);
        const QString family = presenter.font.family();
        if (edit == QLatin1String("page: glyph dragged"))
            return {"Glyph", 0, "AREA", QString()};
        if (edit == QLatin1String("page: word dragged"))
            return {"GlyphWord", 0, "WordPos", QString()};
        if (edit == QLatin1String("glyph: another sign, its confidence raised"))
            return {"Glyph", 0, "HieroGlyph", QStringLiteral("(^| )A2 [1-9]")};
        if (edit == QLatin1String("glyph: best sign's confidence lowered"))
            return {"Glyph", 0, "HieroGlyph", QStringLiteral("(^| )A1 (?!93( |$))[1-9]")};
        if (edit == QLatin1String("glyph: removed"))
            return {"", 0, "", QStringLiteral("!100 100 160 100 160 180")};
        if (edit == QLatin1String("glyph: opacity")
            || edit == QLatin1String("glyph: hover opacity"))
            return {"Glyph", 0, "opacity", QStringLiteral("^\\d+ \\d+$")};
        if (edit == QLatin1String("glyph: border width"))
            return {"Glyph", 0, "border", QStringLiteral("^2$")};
        if (edit == QLatin1String("glyph: low colour"))
            return {"Glyph", 0, "color", QStringLiteral("^%1 \\d+ \\d+$").arg(colour)};
        if (edit == QLatin1String("glyph: high colour"))
            return {"Glyph", 0, "color", QStringLiteral("^\\d+ %1 \\d+$").arg(colour)};
        if (edit == QLatin1String("glyph: border colour"))
            return {"Glyph", 0, "color", QStringLiteral("^\\d+ \\d+ %1$").arg(colour)};
        if (edit == QLatin1String("glyph: web address linked"))
            return {"Glyph", 0, "ELINK", QStringLiteral("^1$")};
        if (edit == QLatin1String("glyph: best symbol shown"))
            return {"Glyph", 0, "DISPBEST", QStringLiteral("^1$")};
        if (edit == QLatin1String("glyph: highlight shown"))
            return {"Glyph", 0, "DISPBEST", QStringLiteral("^<absent>$")};
        if (edit == QLatin1String("glyph: own image shown"))
            return {"Glyph", 0, "DISPIMG", QStringLiteral("^1$")};
        if (edit == QLatin1String("glyph: image path typed, closed with its button"))
            return {"Glyph", 0, "PATH",
                    QLatin1Char('^') + QRegularExpression::escape(picture) + QLatin1Char('$')};
        if (edit == QLatin1String("word: second sign added"))
            return {"GlyphWord", 0, "GLYPHS", QStringLiteral("^ ?0 \\S+ 1 \\S+$")};
        if (edit == QLatin1String("word: second sign removed"))
            return {"GlyphWord", 0, "GLYPHS", QStringLiteral("^ ?0 \\S+$")};
        if (edit == QLatin1String("word: removed"))
            return {"GlyphWord", 0, "GLYPHS", QStringLiteral("^<gone>$")};
        if (edit.startsWith(QLatin1String("word: opacity"))
            || edit.startsWith(QLatin1String("word: hover opacity")))
            return {"GlyphWord", 0, "opacity", QStringLiteral("^\\d+ \\d+$")};
        if (edit == QLatin1String("word: low colour"))
            return {"GlyphWord", 0, "color", QStringLiteral("^%1 \\d+$").arg(colour)};
        if (edit == QLatin1String("word: high colour"))
            return {"GlyphWord", 0, "color", QStringLiteral("^\\d+ %1$").arg(colour)};
        if (edit == QLatin1String("word: font"))
            return {"GlyphWord", 0, "font", QLatin1Char('^') + family + QLatin1Char('$')};
        if (edit == QLatin1String("word: hover font"))
            return {"GlyphWord", 0, "fontH", QLatin1Char('^') + family + QLatin1Char('$')};
        if (edit == QLatin1String("translation: translated"))
            return {"", 0, "", QString::fromLatin1(Translated)};
        return {nullptr, 0, nullptr, QString()};
    }

    static QString Found(const QByteArray &xml, const Trace &trace)
    {
        return ValueIn(xml, QLatin1String(trace.tag), trace.index,
                       QLatin1String(trace.attribute));
    }

    // Whether the file shows what the trace looks for.
    static bool Holds(const QByteArray &xml, const Trace &trace)
    {
        if (!*trace.tag) {
            const bool negated = trace.pattern.startsWith(QLatin1Char('!'));
            const QRegularExpression pattern(negated ? trace.pattern.mid(1) : trace.pattern);
            return pattern.match(QString::fromUtf8(xml)).hasMatch() != negated;
        }
        return QRegularExpression(trace.pattern).match(Found(xml, trace)).hasMatch();
    }

    // A saved project whose page shows the signs, their word and a translation.
    bool SavedProject(const QString &edit)
    {
        const QString name = QStringLiteral("Edited%1").arg(++made);
        const QString path = dir.filePath(name + QStringLiteral(".png"));
        // Taller than the view, so that the page scrolls.
        if (!SaveSignsPicture(path, 2, 2400))
            return false;
        page = qobject_cast<GQuillora *>(NewProjectWithPage(window.get(), dir.path(), name, path));
        shown = SignsWordAndTranslation();
        if (!page || !ShowSignsWordAndTranslation(page, &shown))
            return false;
        // What a row changes must be something the file does not hold yet.
        if (edit == QLatin1String("word: second sign added"))
            shown.word->RemoveGlyph(shown.glyph->GetNext());
        if (edit == QLatin1String("glyph: highlight shown"))
            shown.glyph->SetDisplayBest(true);
        return Project::Current()->Save() == 0;
    }

    // Leaves the project by the road; false when the road was not taken to its end.
    bool TakeRoad(const QString &road)
    {
        Ui::Quillora *f = window->Form();
        if (road == QLatin1String("window")) {
            window->close();
            return QTest::qWaitFor([this] { return !window->isVisible(); }, HangGuardMs);
        }
        if (road == QLatin1String("Close Project"))
            return MenuDriver::Choose(window.get(), f->menuProject, f->actionClose_Project)
                   && QTest::qWaitFor([] { return !Project::Current(); }, HangGuardMs);
        if (road == QLatin1String("New Project")) {
            const QString next = QStringLiteral("Next%1").arg(made);
            return MenuDriver::Choose(window.get(), f->menuProject, f->actionNew_Project)
                   && MenuDriver::Fill({dir.path(), next})
                   && QTest::qWaitFor([next] { return Name() == next; }, HangGuardMs);
        }
        return MenuDriver::Choose(window.get(), f->menuProject, f->actionOpen_Project)
               && MenuDriver::Fill({stored})
               && QTest::qWaitFor([] { return Name() == QLatin1String("Stored"); }, HangGuardMs);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(translator.IsListening());
        // Every remote service stays on this machine; the online translator is the scripted
        // one, chosen and given a key before the plug-ins read the settings.
        qputenv("QUILLORA_ACCOUNT_URL", "https://127.0.0.1:1/QX/norvane");
        qputenv("QUILLORA_TRANSLATOR_HOST", "127.0.0.1");
        qputenv("QUILLORA_TRANSLATOR_PORT", "1");
        qputenv("QUILLORA_GOOGLE_URL",
                translator.Url(QStringLiteral("/language/translate/v2")).toUtf8());
        qputenv("QUILLORA_BING_URL", "https://127.0.0.1:1/");
        qputenv("QUILLORA_BING_TOKEN_URL", "https://127.0.0.1:1/");
        translator.SetHandler([](const LoopbackRequest &) {
            return LoopbackReply::Text(
                200,
                QByteArray("{\"data\":{\"translations\":[{\"translatedText\":\"") + Translated
                    + "\"}]}}",
                "application/json");
        });
        QStandardPaths::setTestModeEnabled(true);
        const QString settings = dir.filePath(QStringLiteral("settings.xml"));
        Settings::SetFilePath(settings);
        Settings::Instance()->SetTranslateOption("PrimaryTrans", "G");
        Settings::Instance()->SetTranslateOption("UseGoogle", "Y");
        Settings::Instance()->SetTranslateOption("GoogleKey", "k");

        GPresenter::Install(&presenter);
        // A window closed by a row must not end the event loops of the rows after it.
        QApplication::setQuitOnLastWindowClosed(false);
        StartProgram(settings);

        stored = dir.filePath(QStringLiteral("Stored"));
        QCOMPARE(Project::New(stored.toUtf8().constData()), 0);
        QCOMPARE(Project::Current()->Save(), 0);
        QCOMPARE(Project::Close(false), 0);
        stored += QLatin1String(Project::FileSuffix);

        picture = dir.filePath(QStringLiteral("mark.png"));
        QImage mark(40, 40, QImage::Format_RGB32);
        mark.fill(QColor(200, 40, 40));
        QVERIFY(mark.save(picture));
    }

    void init()
    {
        presenter.asked = 0;
        presenter.told.clear();
        if (!window || !window->isVisible()) {
            // The old window takes the style registry with it: it goes before the new one
            // takes a registry of its own.
            window.reset();
            window.reset(Startup::CreateMainWindow());
            QVERIFY(QTest::qWaitForWindowExposed(window.get(), HangGuardMs));
        }
    }

    // A failed row leaves no box, form or project behind for the next.
    void cleanup()
    {
        if (gInputDialog *open = MenuDriver::OpenInputDialog())
            open->reject();
        presenter.answer = QMessageBox::No;
        if (Project::Current())
            Project::Close(true);
        QTRY_VERIFY_WITH_TIMEOUT(!ShownWindow("GForm"), HangGuardMs);
        QCoreApplication::sendPostedEvents();
        page = nullptr;
        shown = SignsWordAndTranslation();
    }

    void cleanupTestCase()
    {
        StopProgram(window);
        GPresenter::Install(nullptr);
    }

    // One edit, then the road: an edit is asked about once and Yes writes it, No leaves the
    // file as it was; what is no edit is never asked about.
    void editIsAsked_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("road");
        QTest::addColumn<int>("answer"); // 0: must not ask
        const int yes = QMessageBox::Yes, no = QMessageBox::No, none = 0;
        const QString close = QStringLiteral("Close Project"),
                      fresh = QStringLiteral("New Project"), open = QStringLiteral("Open Project"),
                      window = QStringLiteral("window");
        auto row = [](const QString &edit, const QString &road, int answer) {
            const char *said = answer == QMessageBox::Yes ? "Yes" : answer ? "No" : "not asked";
            QTest::addRow("%s, %s, %s", qPrintable(edit), qPrintable(road), said)
                << edit << road << answer;
        };
        // Every edit on every road, Yes and No taking turns so each edit meets both.
        const QStringList edits = {
            "translation: translated", // needs the engine, which the window's close stops
            "page: glyph dragged",
            "page: word dragged",
            "glyph: another sign, its confidence raised",
            "glyph: best sign's confidence lowered",
            "glyph: removed",
            "glyph: opacity",
            "glyph: hover opacity",
            "glyph: border width",
            "glyph: low colour",
            "glyph: high colour",
            "glyph: border colour",
            "glyph: web address linked",
            "glyph: best symbol shown",
            "glyph: highlight shown",
            "glyph: own image shown",
            "glyph: image path typed, closed with its button",
            "word: second sign added",
            "word: second sign removed",
            "word: removed",
            "word: opacity",
            "word: hover opacity, Save Settings",
            "word: low colour",
            "word: high colour",
            "word: font",
            "word: hover font",
        };
        const QStringList looks = {
            "glyph: opened and closed",
            "word: opened and closed",
            "translation: opened and closed",
            "page: translation selected",
            "new word: meaning typed and deleted",
            "page: scrolled and zoomed",
            "page: clicked beside the items and on the glyph",
        };
        const QStringList roads = {close, fresh, open};
        for (int e = 0; e < edits.size(); ++e) {
            for (int r = 0; r < roads.size(); ++r)
                row(edits[e], roads[r], (e + r) % 2 ? no : yes);
        }
        for (const QString &look : looks) {
            for (const QString &road : roads)
                row(look, road, none);
        }
        // The window's close ends the engine for good: these come last, the one edit that
        // needs the engine first.
        for (int e = 0; e < edits.size(); ++e)
            row(edits[e], window, e % 2 ? yes : no);
        for (const QString &look : looks)
            row(look, window, none);
    }

    void editIsAsked()
    {
        QFETCH(QString, edit);
        QFETCH(QString, road);
        QFETCH(int, answer);
        const Trace trace = TraceOf(edit);
        QVERIFY2(answer == 0 || trace.tag, "no trace for the edit");

        QVERIFY(SavedProject(edit));
        const QString file = Project::Current()->SaveFileName();
        const QByteArray before = Bytes(file);
        QVERIFY(!before.isEmpty());
        QVERIFY2(!Project::Current()->IsModified(), "changed before any edit");
        if (answer != 0 && !trace.pattern.isEmpty())
            QVERIFY2(!Holds(before, trace), qPrintable(Found(before, trace)));
        const QString found = answer != 0 && trace.pattern.isEmpty() ? Found(before, trace)
                                                                    : QString();

        QVERIFY2(MakeEdit(edit), "the edit could not be made");
        // Unasked, Yes would save: a question that should not come shows in the file too.
        presenter.answer = answer != 0 ? QMessageBox::StandardButton(answer) : QMessageBox::Yes;
        QVERIFY2(TakeRoad(road), qPrintable(presenter.told.join(QLatin1Char('\n'))));
        const QByteArray after = Bytes(file);
        const QString changed = Differences(before, after).join(QLatin1Char('\n'));
        QVERIFY2(presenter.asked == (answer != 0 ? 1 : 0),
                 qPrintable(QStringLiteral("asked %1 times; the file:\n").arg(presenter.asked)
                            + changed));
        if (answer != QMessageBox::Yes) {
            QVERIFY2(after == before, qPrintable(changed));
            return;
        }
        QVERIFY(after != before);
        if (trace.pattern.isEmpty())
            QVERIFY2(Found(after, trace) != found, qPrintable(found));
        else
            QVERIFY2(Holds(after, trace), qPrintable(Found(after, trace)));
    }
};

QTEST_MAIN(tst_UnsavedEdits)
#include "tst_unsavededits.moc"
