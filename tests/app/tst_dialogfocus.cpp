// Every dialog of the real main window, opened as a person opens it on a real display, takes
// the keys typed as soon as it shows: they go to the active window, as the keyboard's do, and
// must land in the window's first field; where the window accepts on Return, Return typed next
// accepts it. The editing forms a click on the page opens leave the keys to the main window
// until a click into their first field, which then takes them.

#include "apptestsupport.h"
#include "gglyphitem.h"
#include "gpdfiumviewer.h"
#include "gpresenter.h"
#include "gquillora.h"
#include "gtextinput.h"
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
#include "ui_quillora.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QGraphicsItem>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <memory>

namespace {

void ClickItem(QGraphicsView *view, const QGraphicsItem *item)
{
    view->ensureVisible(item);
    Click(view->viewport(), view->mapFromScene(item->sceneBoundingRect().center()));
}

// The field a name stands for: the widget of that name, or the line edit of the first input
// row in it (the window itself for an empty name).
QWidget *FieldOf(QWidget *window, const QString &name)
{
    QWidget *named = name.isEmpty() ? window : window->findChild<QWidget *>(name);
    if (!named)
        return nullptr;
    if (qobject_cast<QLineEdit *>(named) || qobject_cast<QAbstractSlider *>(named)
        || qobject_cast<QPlainTextEdit *>(named) || qobject_cast<QTextEdit *>(named))
        return named;
    auto *row = qobject_cast<GtextInput *>(named);
    if (!row) {
        const QList<GtextInput *> rows = named->findChildren<GtextInput *>();
        row = rows.isEmpty() ? nullptr : rows.first();
    }
    return row ? row->findChild<QLineEdit *>() : nullptr;
}

QString Content(QWidget *field)
{
    if (auto *line = qobject_cast<QLineEdit *>(field))
        return line->text();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(field))
        return plain->toPlainText();
    if (auto *rich = qobject_cast<QTextEdit *>(field))
        return rich->toPlainText();
    if (auto *slider = qobject_cast<QAbstractSlider *>(field))
        return QString::number(slider->value());
    return QString();
}

// The keys, one by one, to whichever window is active, as the keyboard sends them.
void Type(const QString &keys)
{
    if (keys == QLatin1String("Home") || keys == QLatin1String("End")) {
        QTest::keyClick(QGuiApplication::focusWindow(),
                        keys == QLatin1String("Home") ? Qt::Key_Home : Qt::Key_End);
        return;
    }
    for (QChar c : keys)
        QTest::keyClick(QGuiApplication::focusWindow(), c.toLatin1());
}

bool WriteThreePages(const QString &path)
{
    QPdfWriter pdf(path);
    QPainter painter;
    if (!painter.begin(&pdf))
        return false;
    for (int page = 1; page <= 3; ++page) {
        if (page > 1)
            pdf.newPage();
        painter.drawText(QPointF(100, 100), QStringLiteral("Page %1").arg(page));
    }
    return painter.end();
}

QWidget *Shown(const QString &className)
{
    return ShownWindow(className.toLatin1().constData());
}

// What the keys did in the window that opened.
struct Seen
{
    QString problem; // where the road stopped, if it did
    QString before;  // the first field's content as the window opened
    QString after;   // and after the keys (a form's, typed after a click into it)
    bool returnClosed = false;
};

} // namespace

class tst_DialogFocus : public QObject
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

    // Opens the window of the row as a person does; false when the road to it failed.
    bool Open(const QString &how)
    {
        Ui::Quillora *f = window->Form();
        if (how == QLatin1String("new project"))
            return Choose(f->menuProject, f->actionNew_Project);
        if (how == QLatin1String("open project"))
            return Choose(f->menuProject, f->actionOpen_Project);
        if (how == QLatin1String("add image"))
            return Choose(f->menuImage, f->actionAddImage);
        if (how == QLatin1String("add pdf"))
            return Choose(f->menuImage, f->actionOpenPdf);
        if (how == QLatin1String("export image"))
            return Choose(f->menuPublish, f->actionExportAsImage);
        if (how == QLatin1String("export html"))
            return Choose(f->menuPublish, f->actionExportAsHTML);
        if (how == QLatin1String("export pdf"))
            return Choose(f->menuPublish, f->actionExportAsPDF);
        if (how == QLatin1String("export pages")) {
            // A document of three pages: its export dialog shows the page number above the
            // destination.
            const QString pdf = dir.filePath(QStringLiteral("three.pdf"));
            if (!WriteThreePages(pdf) || !Choose(f->menuImage, f->actionOpenPdf)
                || !MenuDriver::Fill({pdf}))
                return false;
            if (!QTest::qWaitFor(
                    [] { return qobject_cast<GPdfiumViewer *>(Quillora::TabBar()->CurrentTab()); }))
                return false;
            return Choose(f->menuPublish, f->actionExportAsImage);
        }
        if (how == QLatin1String("settings"))
            return Choose(f->menuAbout, f->actionNorvaneAccount);
        // The forms open on a click in the main window, which makes it the active one.
        if ((how.startsWith(QLatin1String("glyph")) || how == QLatin1String("word")
             || how == QLatin1String("translation"))
            && !MainWindowActive())
            return false;
        if (how.startsWith(QLatin1String("glyph"))) {
            // A glyph that shows its best symbol opens on the display tab.
            glyph->SetDisplayBest(how.endsWith(QLatin1String("display")));
            ClickItem(page->GetGraphicsView(), page->GlyphItems().value(glyph));
            return true;
        }
        if (how == QLatin1String("word")) {
            ClickItem(page->GetGraphicsView(), page->WordItems().value(word));
            return true;
        }
        if (how == QLatin1String("translation")) {
            f->actionCreateTranslations->trigger();
            if (!QTest::qWaitFor([] { return FindNewTranslation() != nullptr; }))
                return false;
            FindNewTranslation()->click();
            return true;
        }
        return false;
    }

    static QAbstractButton *FindNewTranslation()
    {
        for (QWidget *w : QApplication::allWidgets()) {
            if (w->inherits("GTranslationDialog")) {
                auto *button = w->findChild<QAbstractButton *>(QStringLiteral("btnNewTr"));
                return button && button->isEnabled() ? button : nullptr;
            }
        }
        return nullptr;
    }

    // Makes the main window the active one, as a person's click on the page does before a
    // form opens.
    bool MainWindowActive()
    {
        window->activateWindow();
        return QTest::qWaitFor(
            [this] { return QGuiApplication::focusWindow() == window->windowHandle(); });
    }

    // A press and release of the left button in the middle of the field, as the window system
    // hands them to its window; then whether the field has the keyboard.
    static bool ClickInto(QWidget *field)
    {
        QWidget *top = field->window();
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          field->mapTo(top, field->rect().center()));
        return QTest::qWaitFor([top, field] {
            return QGuiApplication::focusWindow() == top->windowHandle()
                   && QApplication::focusWidget() == field;
        });
    }

    // Waits for the window, types into whatever window is active and looks where the keys went.
    // A form must never become the active window by itself: the keys typed as it opens go on
    // to the main window, and reach the field only after a click into it.
    Seen Probe(const QString &className, const QString &fieldName, const QString &keys,
               bool pressReturn)
    {
        Seen seen;
        if (!QTest::qWaitFor([&] { return Shown(className); })) {
            seen.problem = QStringLiteral("not shown");
            return seen;
        }
        QPointer<QWidget> shown = Shown(className);
        const bool form = shown->inherits("GForm");
        if (form) {
            if (!QTest::qWaitForWindowExposed(shown))
                seen.problem = QStringLiteral("never exposed");
            else if (QGuiApplication::focusWindow() != window->windowHandle())
                seen.problem = QStringLiteral("took the keyboard from the main window");
        } else if (!QTest::qWaitFor([&] {
                       // As soon as it is the active window; a window never made active fails
                       // here.
                       return shown && QGuiApplication::focusWindow()
                              && QGuiApplication::focusWindow() == shown->windowHandle();
                   })) {
            seen.problem = QStringLiteral("never the active window");
        }
        QWidget *field = FieldOf(shown, fieldName);
        if (!field)
            seen.problem = QStringLiteral("no such field");
        if (seen.problem.isEmpty()) {
            seen.before = Content(field);
            Type(keys);
            if (form) {
                if (Content(field) != seen.before) {
                    seen.problem = QStringLiteral("the keys typed as it opened landed in it: ")
                                   + Content(field);
                } else if (!ClickInto(field)) {
                    seen.problem
                        = QStringLiteral("a click into the field did not give it the keys");
                } else {
                    // After what the field holds, as for a dialog's first field.
                    Type(QStringLiteral("End"));
                    Type(keys);
                }
            }
            seen.after = Content(field);
            if (pressReturn) {
                // Accepted on the press, the window may be gone before the release.
                QPointer<QWindow> active = QGuiApplication::focusWindow();
                QTest::keyPress(active, Qt::Key_Return);
                if (active)
                    QTest::keyRelease(active, Qt::Key_Return);
                seen.returnClosed = QTest::qWaitFor([&] { return !shown || !shown->isVisible(); });
            }
        }
        // Never leave the window waiting for the test; a form goes through its own close
        // button, as the page hands an open form the next item instead of making a new one.
        if (shown && shown->isVisible()) {
            auto *close = shown->findChild<QAbstractButton *>(QStringLiteral("btnClose"));
            if (close && shown->inherits("GForm"))
                close->click();
            else
                shown->close();
        }
        if (!QTest::qWaitFor([&] { return !shown || !shown->isVisible(); }))
            seen.problem += QStringLiteral(" and left open");
        return seen;
    }

private Q_SLOTS:
    void initTestCase()
    {
        GPresenter::Install(&presenter);
        StartProgram(dir.filePath(QStringLiteral("settings.xml")));
        window.reset(Startup::CreateMainWindow());
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));

        const QString path = dir.filePath(QStringLiteral("stele.png"));
        QVERIFY(SaveSignsPicture(path, 1));
        page = qobject_cast<GQuillora *>(
            NewProjectWithPage(window.get(), dir.path(), QStringLiteral("Stele"), path));
        QVERIFY(page);

        Norvane::Language *signs = qGlyphManager::Instance()->GetLanguage("HieroGlyph");
        QVERIFY(signs);
        const auto reedId = Norvane::Symbol::SymbolId::FromText("M17");
        Norvane::Symbol *reed = signs->FindSymbol(&reedId);
        QVERIFY(reed);
        glyph = new qGlyph(QStringLiteral(" 100 100 160 100 160 180 100 180"));
        glyph->AddCandidate(reed, 90);
        QVERIFY(ShowGlyphs(page, glyph));
        word = ShowWord(page, signs, {{glyph, reed}}, "the reeds");
        QVERIFY(word);
    }

    void cleanupTestCase()
    {
        StopProgram(window);
        GPresenter::Install(nullptr);
    }

    void firstField_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("field");  // the first field, or the rows holding it
        QTest::addColumn<QString>("keys");   // typed at once
        QTest::addColumn<QString>("landed"); // what the field then shows; %1 what it held
        QTest::addColumn<bool>("acceptsOnReturn");
        const QString appended = QStringLiteral("%1zq");
        QTest::newRow("add image") << "add image"
                                   << "gInputDialog"
                                   << ""
                                   << "zq" << appended << true;
        QTest::newRow("add pdf") << "add pdf"
                                 << "gInputDialog"
                                 << ""
                                 << "zq" << appended << true;
        QTest::newRow("pdf password") << "pdf password"
                                      << "gInputDialog"
                                      << ""
                                      << "s3cret"
                                      << "%1s3cret" << true;
        QTest::newRow("export image") << "export image"
                                      << "GExportImage"
                                      << "gtxtDestination"
                                      << "zq" << appended << false;
        QTest::newRow("export html") << "export html"
                                     << "GExportImage"
                                     << "gtxtDestination"
                                     << "zq" << appended << false;
        QTest::newRow("export pdf") << "export pdf"
                                    << "GExportImage"
                                    << "gtxtDestination"
                                    << "zq" << appended << false;
        QTest::newRow("word builder") << "word"
                                      << "GWordSelection"
                                      << "txtTranslation"
                                      << "zq" << appended << false;
        // The symbols tab has no text to type: its first field is the confidence slider.
        QTest::newRow("glyph form, symbols") << "glyph symbols"
                                             << "GGlyphSelection"
                                             << "sldConfidence"
                                             << "End"
                                             << "100" << false;
        QTest::newRow("glyph form, display") << "glyph display"
                                             << "GGlyphSelection"
                                             << "wImageInput"
                                             << "zq" << appended << false;
        QTest::newRow("translation builder") << "translation"
                                             << "GTranslationSelection"
                                             << "txtTranslation"
                                             << "zq" << appended << false;
        QTest::newRow("settings") << "settings"
                                  << "GAccountSettings"
                                  << "wInputNorvane"
                                  << "zq" << appended << false;
        QTest::newRow("export, three pages") << "export pages"
                                             << "GExportImage"
                                             << "gtxtDestination"
                                             << "zq" << appended << false;
        // Last, as their Return opens another project in place of the page's.
        QTest::newRow("open project") << "open project"
                                      << "gInputDialog"
                                      << ""
                                      << "zq" << appended << true;
        QTest::newRow("new project") << "new project"
                                     << "gInputDialog"
                                     << ""
                                     << "zq" << appended << true;
    }

    void firstField()
    {
        QFETCH(QString, how);
        QFETCH(QString, className);
        QFETCH(QString, field);
        QFETCH(QString, keys);
        QFETCH(QString, landed);
        QFETCH(bool, acceptsOnReturn);
        Seen seen;
        auto probe = [&] { seen = Probe(className, field, keys, acceptsOnReturn); };
        QString password = QStringLiteral("unchanged");
        bool given = false;
        if (how == QLatin1String("pdf password")) {
            // The prompt runs its own loop, as when a locked PDF is added.
            QTimer::singleShot(0, this, probe);
            given = GPresenter::Instance()->PdfPassword(GPresenter::MainWindow(), &password);
        } else {
            QVERIFY(Open(how));
            probe();
        }
        QVERIFY2(seen.problem.isEmpty(), qPrintable(seen.problem));
        QCOMPARE(seen.after,
                 landed.contains(QLatin1String("%1")) ? landed.arg(seen.before) : landed);
        if (acceptsOnReturn)
            QVERIFY2(seen.returnClosed, "Return did not accept");
        if (how == QLatin1String("pdf password")) {
            QVERIFY(given);
            QCOMPARE(password, keys);
        }
    }
};

QTEST_MAIN(tst_DialogFocus)
#include "tst_dialogfocus.moc"
