// The windows a person opens from a page of the real main window, on a real display, with the
// language packs the program ships: the glyph properties form (a click on a glyph), the word
// builder (a click on a word), the translation builder (the translation tools' New
// Translation) and the three export dialogs (the Publish menu). Every tab of each shows its
// texts whole and is kept as a picture. Also the side panels' lists, the project path dialogs
// and the settings dialog's grid of languages.

#include "apptestsupport.h"
#include "gglyphitem.h"
#include "ggraphicsview.h"
#include "gpresenter.h"
#include "gquillora.h"
#include "gworditem.h"
#include "menudriver.h"
#include "norvane/language.h"
#include "norvane/records.h"
#include "pagedriver.h"
#include "programrun.h"
#include "project.h"
#include "qglyph.h"
#include "qglyphmanager.h"
#include "qglyphword.h"
#include "quillora.h"
#include "startup.h"
#include "textfit.h"
#include "ui_quillora.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGraphicsItem>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

QWidget *AnyWidget(const char *className)
{
    for (QWidget *widget : QApplication::allWidgets()) {
        if (widget->inherits(className))
            return widget;
    }
    return nullptr;
}

// Clicks the item where a person sees it in the view.
void ClickItem(QGraphicsView *view, const QGraphicsItem *item)
{
    view->ensureVisible(item);
    Click(view->viewport(), view->mapFromScene(item->sceneBoundingRect().center()));
}

// Opens every tab of the window's tab box with a click on its title, keeps a picture of each
// as <name>-<tab>.png and gives every text each of them cuts off.
QStringList EveryTab(QWidget *window, const char *tabBox, const QString &name)
{
    auto *tabs = window->findChild<QTabWidget *>(QLatin1String(tabBox));
    if (!tabs)
        return {QStringLiteral("%1 has no tab box %2").arg(name, QLatin1String(tabBox))};
    QDir().mkpath(QStringLiteral(QUILLORA_BINARY_DIR "/artifacts"));
    QStringList cut;
    for (int i = 0; i < tabs->count(); ++i) {
        QTabBar *bar = tabs->tabBar();
        Click(bar, bar->tabRect(i).center());
        if (tabs->currentIndex() != i)
            return cut << QStringLiteral("%1: tab %2 does not open").arg(name).arg(i);
        QCoreApplication::sendPostedEvents(); // the opened page's layout
        window->grab().save(
            QStringLiteral(QUILLORA_BINARY_DIR "/artifacts/%1-%2.png").arg(name).arg(i));
        cut += TextFit::Problems(window);
    }
    return cut;
}

// Which way an arrow picture points: to the side of its middle that holds more of its drawing,
// where its head is. -1 left, 1 right, 0 no drawing.
int Pointing(const QAbstractButton *button)
{
    const QImage picture = button->icon()
                               .pixmap(button->iconSize())
                               .toImage()
                               .convertToFormat(QImage::Format_ARGB32);
    qint64 left = 0;
    qint64 right = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const int ink = qAlpha(picture.pixel(x, y));
            if (2 * x + 1 < picture.width())
                left += ink;
            else if (2 * x + 1 > picture.width())
                right += ink;
        }
    }
    return left == right ? 0 : left > right ? -1 : 1;
}

// The button that goes back must show an arrow to the left, the one that goes on an arrow to
// the right; empty when both do.
QString ArrowsFault(QWidget *window, const char *back, const char *forward)
{
    auto *previous = window->findChild<QAbstractButton *>(QLatin1String(back));
    auto *next = window->findChild<QAbstractButton *>(QLatin1String(forward));
    if (!previous || !next)
        return QStringLiteral("no buttons %1 and %2")
            .arg(QLatin1String(back), QLatin1String(forward));
    if (Pointing(previous) != -1 || Pointing(next) != 1)
        return QStringLiteral("%1 points %2, %3 points %4")
            .arg(QLatin1String(back), Pointing(previous) < 0 ? "left" : "right",
                 QLatin1String(forward), Pointing(next) > 0 ? "right" : "left");
    return QString();
}

// The colour a closed list's text is drawn in: of the pixels of its edit field, the one
// farthest from the field's ground beside the text.
QColor TextColour(QComboBox *list)
{
    const QImage shot = list->grab().toImage();
    // Inside the box's frame, which may reach into the edit field.
    const QRect field = (list->lineEdit() ? list->lineEdit()->geometry() : list->rect())
                            .adjusted(2, 2, -2, -2)
                            .intersected(list->rect().adjusted(2, 2, -2, -2));
    const QColor ground = shot.pixelColor(field.left(), field.center().y());
    QColor text = ground;
    int farthest = -1;
    for (int y = field.top(); y <= field.bottom(); ++y) {
        for (int x = field.left(); x <= field.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            const int distance = qAbs(c.red() - ground.red()) + qAbs(c.green() - ground.green())
                                 + qAbs(c.blue() - ground.blue());
            if (distance > farthest) {
                farthest = distance;
                text = c;
            }
        }
    }
    return text;
}

// The gray of a disabled control's text, and not the white, black, red or blue of a ready one.
bool Gray(const QColor &c)
{
    const int high = qMax(c.red(), qMax(c.green(), c.blue()));
    const int low = qMin(c.red(), qMin(c.green(), c.blue()));
    return low >= 100 && high <= 170 && high - low <= 16;
}

} // namespace

class tst_PageWindows : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    AnsweringPresenter presenter;
    std::unique_ptr<Quillora> window;
    GQuillora *page = nullptr;
    qGlyph *glyph = nullptr;
    qGlyphWord *word = nullptr;

    bool Choose(QMenu *menu, QAction *entry)
    {
        return MenuDriver::Choose(window.get(), menu, entry);
    }

private Q_SLOTS:
    void initTestCase()
    {
        GPresenter::Install(&presenter);
        StartProgram(dir.filePath(QStringLiteral("settings.xml")));
        const QStringList fonts = TextFit::MissingFonts();
        QVERIFY2(fonts.isEmpty(), qPrintable(fonts.join(QLatin1Char('\n'))));
        window.reset(Startup::CreateMainWindow());
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));

        // A page with two dark signs, added to a new project through the menus.
        const QString path = dir.filePath(QStringLiteral("shrine.png"));
        QVERIFY(SaveSignsPicture(path, 2));
        page = qobject_cast<GQuillora *>(
            NewProjectWithPage(window.get(), dir.path(), QStringLiteral("Shrine"), path));
        QVERIFY(page);

        // What recognition would have found there: two signs, the first best read as the altar
        // sign of the category with the longest name, and a word made of both.
        Norvane::Language *signs = qGlyphManager::Instance()->GetLanguage("HieroGlyph");
        QVERIFY(signs);
        const auto altarId = Norvane::Symbol::SymbolId::FromText("R8");
        const auto reedId = Norvane::Symbol::SymbolId::FromText("M17");
        Norvane::Symbol *altar = signs->FindSymbol(&altarId);
        Norvane::Symbol *reed = signs->FindSymbol(&reedId);
        QVERIFY(altar && reed);
        glyph = new qGlyph(QStringLiteral(" 100 100 160 100 160 180 100 180"));
        glyph->AddCandidate(altar, 90);
        glyph->AddCandidate(reed, 30);
        auto *second = new qGlyph(QStringLiteral(" 200 100 260 100 260 180 200 180"));
        second->AddCandidate(reed, 80);
        glyph->SetNext(second);
        QVERIFY(ShowGlyphs(page, glyph));
        word = ShowWord(page, signs, {{glyph, altar}, {second, reed}}, "the altar by the reeds");
        QVERIFY(word);
    }

    void cleanupTestCase()
    {
        StopProgram(window);
        GPresenter::Install(nullptr);
    }

    // A failed check leaves its window open: the next test starts without it.
    void cleanup()
    {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->isVisible() && (top->inherits("GForm") || top->inherits("GExportImage")))
                top->close();
        }
    }

    void glyphPropertiesForm()
    {
        ClickItem(page->GetGraphicsView(), page->GlyphItems().value(glyph));
        QTRY_VERIFY(ShownWindow("GGlyphSelection"));
        QPointer<QWidget> form = ShownWindow("GGlyphSelection");
        QVERIFY(QTest::qWaitForWindowExposed(form));
        auto *category = form->findChild<QComboBox *>(QStringLiteral("cbCategory"));
        QCOMPARE(category->currentText(), QStringLiteral("Temple furniture and sacred emblems"));
        const QStringList cut = EveryTab(form, "tbGlyphSettings", QStringLiteral("pageglyphform"));
        QVERIFY2(cut.isEmpty(), qPrintable(TextFit::Report(cut)));
        const QString arrows = ArrowsFault(form, "bntPrevious", "btnNext");
        QVERIFY2(arrows.isEmpty(), qPrintable(arrows));
        auto *close = form->findChild<QAbstractButton *>(QStringLiteral("btnClose"));
        Click(close, close->rect().center());
        QTRY_VERIFY(form.isNull());
    }

    void wordBuilder()
    {
        ClickItem(page->GetGraphicsView(), page->WordItems().value(word));
        QTRY_VERIFY(ShownWindow("GWordSelection"));
        QPointer<QWidget> form = ShownWindow("GWordSelection");
        QVERIFY(QTest::qWaitForWindowExposed(form));
        const QStringList cut = EveryTab(form, "tbWord", QStringLiteral("pagewordbuilder"));
        QVERIFY2(cut.isEmpty(), qPrintable(TextFit::Report(cut)));
        const QString arrows = ArrowsFault(form, "btnPrev", "btnNext");
        QVERIFY2(arrows.isEmpty(), qPrintable(arrows));
        auto *close = form->findChild<QAbstractButton *>(QStringLiteral("btnClose"));
        Click(close, close->rect().center());
        QTRY_VERIFY(form.isNull());
    }

    void translationBuilder()
    {
        window->Form()->actionCreateTranslations->trigger();
        // The panel slides out of the side bar.
        QTRY_VERIFY(AnyWidget("GTranslationDialog"));
        QWidget *panel = AnyWidget("GTranslationDialog");
        auto *newTranslation = panel->findChild<QAbstractButton *>(QStringLiteral("btnNewTr"));
        QTRY_VERIFY(newTranslation->isEnabled());
        newTranslation->click();
        QTRY_VERIFY(ShownWindow("GTranslationSelection"));
        QPointer<QWidget> form = ShownWindow("GTranslationSelection");
        QVERIFY(QTest::qWaitForWindowExposed(form));
        // The word picked in the builder's picture of the page fills the Link Words tab.
        auto *view = form->findChild<GGraphicsView *>(QStringLiteral("graphicsView"));
        GWordItem *item = nullptr;
        for (QGraphicsItem *shown : view->scene()->items()) {
            if (auto *found = dynamic_cast<GWordItem *>(shown))
                item = found;
        }
        QVERIFY(item);
        ClickItem(view, item);
        QTRY_COMPARE(form->findChild<QTabWidget *>(QStringLiteral("tbTrSettings"))->currentIndex(),
                     1);
        const QStringList cut
            = EveryTab(form, "tbTrSettings", QStringLiteral("pagetranslationbuilder"));
        QVERIFY2(cut.isEmpty(), qPrintable(TextFit::Report(cut)));
        const QString arrows = ArrowsFault(form, "btnPrev", "btnNext");
        QVERIFY2(arrows.isEmpty(), qPrintable(arrows));
        auto *close = form->findChild<QAbstractButton *>(QStringLiteral("btnClose"));
        Click(close, close->rect().center());
        QTRY_VERIFY(form.isNull());
    }

    void exportDialogs_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("tabs");
        QTest::newRow("image") << 0 << 1;
        QTest::newRow("html") << 1 << 2;
        QTest::newRow("pdf") << 2 << 1;
    }

    void exportDialogs()
    {
        QFETCH(int, entry);
        QFETCH(int, tabs);
        Ui::Quillora *f = window->Form();
        QAction *const entries[]
            = {f->actionExportAsImage, f->actionExportAsHTML, f->actionExportAsPDF};
        QVERIFY(Choose(f->menuPublish, entries[entry]));
        QTRY_VERIFY(ShownWindow("GExportImage"));
        QPointer<QWidget> dialog = ShownWindow("GExportImage");
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QCOMPARE(dialog->findChild<QTabWidget *>(QStringLiteral("tbExportSettings"))->count(),
                 tabs);
        const QStringList cut
            = EveryTab(dialog, "tbExportSettings",
                       QStringLiteral("pageexport-%1").arg(QLatin1String(QTest::currentDataTag())));
        QVERIFY2(cut.isEmpty(), qPrintable(TextFit::Report(cut)));
        const QString arrows = ArrowsFault(dialog, "bntPrevious", "btnNext");
        QVERIFY2(arrows.isEmpty(), qPrintable(arrows));
        dialog->close();
        QTRY_VERIFY(dialog.isNull());
    }

    // A list that cannot be opened shows its text gray, one that can in its own colour: the
    // language lists of the side panels and the lists of the glyph properties form.
    void disabledListsLookDisabled_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("command"); // that opens the panel
        QTest::newRow("recognition panel") << "GLanguageDialog"
                                           << "actionRecognizeWords";
        QTest::newRow("account panel") << "GLoginDialog"
                                       << "actionTranslateDocument";
        QTest::newRow("export panel") << "GGlyphSelectionDialog"
                                      << "actionTranslateMultipleLanguages";
        QTest::newRow("glyph properties form") << "GGlyphSelection" << QString();
    }

    void disabledListsLookDisabled()
    {
        QFETCH(QString, place);
        QFETCH(QString, command);
        QPointer<QWidget> shown = AnyWidget(place.toLatin1().constData());
        const bool form = command.isEmpty();
        if (!form) {
            auto *action = window->findChild<QAction *>(command);
            QVERIFY(action);
            action->trigger();
            QTRY_VERIFY(shown && shown->isEnabled());
        } else {
            ClickItem(page->GetGraphicsView(), page->GlyphItems().value(glyph));
            QTRY_VERIFY(ShownWindow("GGlyphSelection"));
            shown = ShownWindow("GGlyphSelection");
            QVERIFY(QTest::qWaitForWindowExposed(shown));
        }
        QVERIFY(shown);
        const QList<QComboBox *> lists = shown->findChildren<QComboBox *>();
        QVERIFY(!lists.isEmpty());
        QStringList wrong;
        for (QComboBox *list : lists) {
            const bool was = list->isEnabled();
            list->setEnabled(false);
            const QColor disabled = TextColour(list);
            list->setEnabled(true);
            const QColor enabled = TextColour(list);
            list->setEnabled(was);
            if (!Gray(disabled) || Gray(enabled))
                wrong << QStringLiteral("%1 \"%2\": %3 disabled, %4 enabled")
                             .arg(list->objectName(), list->currentText(), disabled.name(),
                                  enabled.name());
        }
        if (form) {
            auto *close = shown->findChild<QAbstractButton *>(QStringLiteral("btnClose"));
            Click(close, close->rect().center());
            QTRY_VERIFY(shown.isNull());
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1String("; "))));
    }

    // The project commands' dialogs show a usual location whole: the documents folder in the
    // home folder of a user with a name of twelve letters.
    void projectLocation_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("new project") << "actionNew_Project";
        QTest::newRow("open project") << "actionOpen_Project";
    }

    void projectLocation()
    {
        QFETCH(QString, entry);
        auto *action = window->findChild<QAction *>(entry);
        QVERIFY(action);
        QVERIFY(Choose(window->Form()->menuProject, action));
        QTRY_VERIFY(MenuDriver::OpenInputDialog());
        QPointer<gInputDialog> box = MenuDriver::OpenInputDialog();
        QVERIFY(QTest::qWaitForWindowExposed(box));
        GtextInput *location = box->findChildren<GtextInput *>().value(0);
        QVERIFY(location);
        location->setText(QStringLiteral("/home/bartholomews/Documents/Quillora"));
        QDir().mkpath(QStringLiteral(QUILLORA_BINARY_DIR "/artifacts"));
        box->grab().save(
            QStringLiteral(QUILLORA_BINARY_DIR "/artifacts/pagelocation-%1.png").arg(entry));
        const QStringList cut = TextFit::Problems(box);
        box->reject();
        QTRY_VERIFY(!MenuDriver::OpenInputDialog());
        QVERIFY2(cut.isEmpty(), qPrintable(TextFit::Report(cut)));
    }

    // The settings dialog's grid of automatic translation languages shows every language the
    // packs bring whole, without scrolling.
    void translationLanguages()
    {
        window->Form()->actionNorvaneAccount->trigger();
        QTRY_VERIFY(ShownWindow("GAccountSettings"));
        QPointer<QWidget> settings = ShownWindow("GAccountSettings");
        QVERIFY(QTest::qWaitForWindowExposed(settings));
        auto *tabs = settings->findChild<QTabWidget *>(QStringLiteral("tbExportSettings"));
        QVERIFY(tabs);
        Click(tabs->tabBar(), tabs->tabBar()->tabRect(2).center());
        QTRY_COMPARE(tabs->currentIndex(), 2);
        QCoreApplication::sendPostedEvents(); // the opened page's layout
        QDir().mkpath(QStringLiteral(QUILLORA_BINARY_DIR "/artifacts"));
        settings->grab().save(QStringLiteral(QUILLORA_BINARY_DIR "/artifacts/pagesettings-2.png"));
        QStringList cut = TextFit::Problems(settings);
        auto *grid = settings->findChild<QTableWidget *>(QStringLiteral("tbLanguages"));
        QVERIFY(grid);
        QVERIFY(grid->rowCount() > 5);
        const QScrollBar *scroll = grid->verticalScrollBar();
        if (scroll->maximum() > scroll->minimum())
            cut << QStringLiteral("tbLanguages scrolls from %1 to %2")
                       .arg(scroll->minimum())
                       .arg(scroll->maximum());
        const QRect view = grid->viewport()->rect();
        for (int row = 0; row < grid->rowCount(); ++row) {
            for (int column = 0; column < grid->columnCount(); ++column) {
                QWidget *box = grid->cellWidget(row, column);
                if (!box)
                    continue;
                const QRect at(box->mapTo(grid->viewport(), QPoint(0, 0)), box->size());
                if (!view.contains(at))
                    cut << QStringLiteral("%1: lies at %2,%3 to %4,%5 in a %6 x %7 view")
                               .arg(box->property("text").toString())
                               .arg(at.left())
                               .arg(at.top())
                               .arg(at.right() + 1)
                               .arg(at.bottom() + 1)
                               .arg(view.width())
                               .arg(view.height());
            }
        }
        settings->close();
        QTRY_VERIFY(settings.isNull());
        QVERIFY2(cut.isEmpty(), qPrintable(TextFit::Report(cut)));
    }
};

QTEST_MAIN(tst_PageWindows)
#include "tst_pagewindows.moc"
