/*
 * Drives the glyph editing form through its widgets and its on_ slots, and checks what it writes
 * back to the glyph and which actions it raises. Each test builds glyphs with Outlined, puts them
 * on a PageFixture page, and opens a new form with Open on a glyph wrapped in a QVariant. It then
 * acts on the form's widgets or calls its slots directly, and checks the glyph before or after
 * Close. Forms that the page viewer attaches are reached through AttachedForm. RaisedRecorder with
 * ConnectActions captures the kinds of actions a form raises, in order, and presenters made in a
 * test catch the messages shown at once or queued for later.
 */
#include "formfixture.h"
#include "gformfactory.h"
#include "gglyphitem.h"
#include "gglyphselection.h"
#include "ggraphicsview.h"
#include "ginputwidget.h"
#include "stylekeys.h"
#include "styleregistry.h"
#include "ui_gglyphselection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QtTest>

// The first candidate scores of the glyph, best first.
static QList<int> Scores(qGlyph *glyph)
{
    QList<int> out;
    // Walks the glyph's candidate chain through next until null, so a glyph with no candidates
    // gives an empty list.
    for (GlyphCandidate *c = glyph->GetCandidates(); c; c = c->next)
        out << c->score;
    return out;
}

// QtTest runs initTestCase first, then each test once per row that its _data slot adds.
class tst_GGlyphSelection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Test mode keeps QStandardPaths out of the user's real folders, and the languages and form
    // registration must exist before any form is built.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        SetUpLanguages();
        GEditorForms::Register();
    }
    void layout_data();
    void layout();
    void crop_data();
    void crop();
    void confidence_data();
    void confidence();
    void candidateBrowsing_data();
    void candidateBrowsing();
    void symbolTable();
    void displaySettings();
    void customImage_data();
    void customImage();
    void links_data();
    void links();
    void refusedLinkToldWhenThePageCloses();
    void reusedFormKeepsEachGlyphsLink();
    void refusedGlyphs();
    void deleteFromThePage();
};

// Each row names one child widget that the form must contain and the exact class it must have; the
// row tag is the name itself.
void tst_GGlyphSelection::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    const char *rows[][2] = {
        {"frTop", "QFrame"},
        {"lbTitle", "QLabel"},
        {"btnClose", "QPushButton"},
        {"frImage", "QFrame"},
        {"gView", "GGraphicsView"},
        {"tbGlyphSettings", "QTabWidget"},
        {"tabSymbols", "QWidget"},
        {"lbSymbol", "QLabel"},
        {"sldConfidence", "QSlider"},
        {"bntPrevious", "QPushButton"},
        {"btnNext", "QPushButton"},
        {"cbLanguage", "QComboBox"},
        {"cbCategory", "QComboBox"},
        {"tbLangSymbols", "QTableWidget"},
        {"rbHighlight", "QRadioButton"},
        {"rbDisplaySymbol", "QRadioButton"},
        {"rbDisplayImage", "QRadioButton"},
        {"wImageInput", "gInputWidget"},
        {"chkScaleImage", "QCheckBox"},
        {"btnSave_2", "GPushButton"},
        {"btnMinColor", "QPushButton"},
        {"btnMaxColor", "QPushButton"},
        {"sldOpacityDef", "QSlider"},
        {"sldOpacityHov", "QSlider"},
        {"spBorderWidth", "QSpinBox"},
        {"btnBorderColor", "QPushButton"},
        {"chkEnableWebLink", "QCheckBox"},
        {"wInput", "gInputWidget"},
        {"btnDelete", "GPushButton"},
        {"btnSave_3", "GPushButton"},
    };
    for (auto &row : rows)
        QTest::newRow(row[0]) << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1]);
}

void tst_GGlyphSelection::layout()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    // Seen() keeps what earlier traps caught, so it is cleared first or an earlier row's warnings
    // could fail this one.
    WarningTrap::Seen().clear();
    QPointer<GGlyphSelection> form;
    {
        // The trap spans only construction, so only warnings from building the form are collected.
        WarningTrap trap;
        form = new GGlyphSelection;
    }
    // Qt warns through connectSlotsByName when an on_ slot has no child or signal to match, so no
    // such warning ties each child name, bntPrevious as it stands, to its slot.
    QVERIFY2(WarningTrap::Seen().filter(QStringLiteral("connectSlotsByName")).isEmpty(),
             qPrintable(WarningTrap::Seen().join(QLatin1Char('\n'))));
    QWidget *widget = form->findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
    // The form is visible straight after construction with no show() call, and it must fit in 368
    // pixels of height while its image frame is exactly 350 by 350.
    QVERIFY(form->isVisible());
    QVERIFY(form->height() <= 368);
    QCOMPARE(form->findChild<QWidget *>(QStringLiteral("frImage"))->size(), QSize(350, 350));
    // It opens on the first tab, its tab bar shows a pointing hand, opacity runs up to 100 and
    // HieroGlyph is the first language.
    QCOMPARE(form->Widgets()->tbGlyphSettings->currentIndex(), 0);
    QCOMPARE(form->Widgets()->tbGlyphSettings->tabBar()->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(form->Widgets()->sldOpacityDef->maximum(), 100);
    QCOMPARE(form->Widgets()->cbLanguage->itemText(0), QStringLiteral("HieroGlyph"));
    delete form;
}

void tst_GGlyphSelection::crop_data()
{
    QTest::addColumn<QRect>("glyph");
    QTest::addColumn<QSize>("crop");
    QTest::addColumn<int>("margin");

    QTest::newRow("40x10 in the page") << QRect(100, 100, 40, 10) << QSize(56, 26) << 8;
    QTest::newRow("40x10 at the page corner") << QRect(0, 0, 40, 10) << QSize(56, 26) << 8;
    QTest::newRow("40x10 at the far edge") << QRect(360, 290, 40, 10) << QSize(56, 26) << 8;
    QTest::newRow("4x4: no margin") << QRect(50, 50, 4, 4) << QSize(4, 4) << 0;
    QTest::newRow("tall 20x100") << QRect(200, 100, 20, 100) << QSize(60, 140) << 20;
}

void tst_GGlyphSelection::crop()
{
    QFETCH(QRect, glyph);
    QFETCH(QSize, crop);
    QFETCH(int, margin);
    qGlyph *g = Outlined(glyph.x(), glyph.y(), glyph.width(), glyph.height());
    // The page is 400x300, so the corner and far-edge rows touch its borders.
    PageFixture page(QSize(400, 300), {g}, {glyph});
    auto *form = new GGlyphSelection;
    QVERIFY(form->Open(QVariant::fromValue(g)));
    QCOMPARE(form->CropSize(), crop);
    // sx and sy turn crop pixels into scene units, so the offset is the margin times that scale;
    // e.g. a 56-wide crop shown 350 wide gives sx 6.25 and an x offset of 50.
    const QRectF scene = form->Widgets()->gView->sceneRect();
    const double sx = scene.width() / crop.width();
    const double sy = scene.height() / crop.height();
    // The scene never outgrows the 350x350 image frame; the half pixel allows for rounding.
    QVERIFY(scene.width() <= 350.5 && scene.height() <= 350.5);
    // One is added to both sides because qFuzzyCompare fails against zero, which the no-margin row
    // would hit.
    QVERIFY(qFuzzyCompare(form->CropOffset().x() + 1, sx * margin + 1));
    QVERIFY(qFuzzyCompare(form->CropOffset().y() + 1, sy * margin + 1));
    // The glyph item shows only on the Display and Settings tabs, at the glyph's place.
    QVERIFY(!form->GlyphItem()->GetItem()->isVisible());
    form->Widgets()->tbGlyphSettings->setCurrentIndex(2);
    QVERIFY(form->GlyphItem()->GetItem()->isVisible());
    // On that tab the item sits at the crop offset, which is where the glyph lies once the margin
    // is added around it.
    QCOMPARE(form->GlyphItem()->GetItem()->pos(), form->CropOffset());
    form->Close();
}

// Columns are whether a table symbol is picked first, the slider value then set, the glyph's
// candidate scores best first, and whether the slider is enabled straight after.
void tst_GGlyphSelection::confidence_data()
{
    QTest::addColumn<bool>("picked");
    QTest::addColumn<int>("value");
    QTest::addColumn<QList<int>>("scores");
    QTest::addColumn<bool>("sliderEnabled");

    // The glyph starts with A1 at 70 and A2 at 40; A1 is shown.
    QTest::newRow("0 removes the shown candidate") << false << 0 << QList<int>{40} << false;
    // Setting the shown A1 to 100 rewrites its score in place, and A2 keeps 40.
    QTest::newRow("100 keeps it at 100") << false << 100 << QList<int>{100, 40} << true;
    // Dropping A1 to 35 puts it under A2's 40, so the list becomes 40, 35.
    QTest::newRow("35 reorders") << false << 35 << QList<int>{40, 35} << true;
    // A picked A5 is not a candidate yet; giving it 55 inserts it between 70 and 40.
    QTest::newRow("a picked symbol becomes a candidate")
        << true << 55 << QList<int>{70, 55, 40} << true;
    // After the pick the slider already reads 0, so setValue(0) emits no change and the candidates
    // stay as they were.
    QTest::newRow("0 on a picked symbol changes nothing")
        << true << 0 << QList<int>{70, 40} << true;
}

void tst_GGlyphSelection::confidence()
{
    QFETCH(bool, picked);
    QFETCH(int, value);
    QFETCH(QList<int>, scores);
    QFETCH(bool, sliderEnabled);
    qGlyph *g = Outlined(60, 60, 30, 30);
    g->AddCandidate(Sign("A1"), 70);
    g->AddCandidate(Sign("A2"), 40);
    PageFixture page(QSize(300, 200), {g});
    auto *form = new GGlyphSelection;
    QVERIFY(form->Open(QVariant::fromValue(g)));
    // Open shows the best candidate, so the slider starts at A1's 70.
    QCOMPARE(form->Widgets()->sldConfidence->value(), 70);
    if (picked) {
        QTableWidget *table = form->Widgets()->tbLangSymbols;
        QTableWidgetItem *a5 = nullptr;
        // Scans every cell for the one whose stored SymbolId reads A5, skipping empty cells and
        // stopping at the first match.
        for (int r = 0; r < table->rowCount() && !a5; ++r)
            for (int c = 0; c < table->columnCount() && !a5; ++c)
                if (QTableWidgetItem *item = table->item(r, c))
                    if (item->data(Qt::UserRole).value<Norvane::Symbol::SymbolId>().Text() == "A5")
                        a5 = item;
        QVERIFY(a5);
        // The slot is called as a click would call it; the picked symbol shows confidence 0
        // because it is no candidate yet.
        form->on_tbLangSymbols_itemClicked(a5);
        QCOMPARE(form->PickedSymbol(), Sign("A5"));
        QCOMPARE(form->Widgets()->sldConfidence->value(), 0);
    }
    form->Widgets()->sldConfidence->setValue(value);
    QCOMPARE(Scores(g), scores);
    QCOMPARE(form->Widgets()->sldConfidence->isEnabled(), sliderEnabled);
    // Removing the shown candidate disables the slider at once and shows the next best, A2 at 40;
    // the slider is enabled again later, so the check polls for up to two seconds.
    if (!sliderEnabled) {
        // The next best candidate is shown and the slider comes back.
        QCOMPARE(form->Widgets()->sldConfidence->value(), 40);
        QTRY_VERIFY_WITH_TIMEOUT(form->Widgets()->sldConfidence->isEnabled(), 2000);
    }
    form->Close();
}

// Steps spell the presses, N for next and P for previous. With three candidates, NNN goes 60, 30
// and back to 90, and P from the first goes to the last, 30.
void tst_GGlyphSelection::candidateBrowsing_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("score");
    QTest::addColumn<QString>("category");

    // Candidates A1 90, B2 60, A3 30; Open shows A1.
    QTest::newRow("open") << QString() << 90 << QStringLiteral("Birds");
    // The category is the combo box text for the shown symbol: A1 and A3 both show Birds, and B2
    // shows Plants.
    QTest::newRow("next") << QStringLiteral("N") << 60 << QStringLiteral("Plants");
    QTest::newRow("next past the last wraps")
        << QStringLiteral("NNN") << 90 << QStringLiteral("Birds");
    QTest::newRow("previous before the first wraps")
        << QStringLiteral("P") << 30 << QStringLiteral("Birds");
    QTest::newRow("there and back") << QStringLiteral("NP") << 90 << QStringLiteral("Birds");
}

void tst_GGlyphSelection::candidateBrowsing()
{
    QFETCH(QString, steps);
    QFETCH(int, score);
    QFETCH(QString, category);
    qGlyph *g = Outlined(20, 20, 30, 30);
    g->AddCandidate(Sign("A1"), 90);
    g->AddCandidate(Sign("B2"), 60);
    g->AddCandidate(Sign("A3"), 30);
    PageFixture page(QSize(200, 200), {g});
    auto *form = new GGlyphSelection;
    QVERIFY(form->Open(QVariant::fromValue(g)));
    // Presses run through the slots directly in the order of the steps string; any letter other
    // than N counts as previous.
    for (QChar step : steps) {
        if (step == QLatin1Char('N'))
            form->on_btnNext_clicked();
        else
            form->on_bntPrevious_clicked();
    }
    QCOMPARE(form->Widgets()->sldConfidence->value(), score);
    QCOMPARE(form->Widgets()->cbCategory->currentText(), category);
    // Whichever candidate is shown, its picture must be drawn.
    QVERIFY(!form->Widgets()->lbSymbol->pixmap(Qt::ReturnByValue).isNull());
    form->Close();
}

void tst_GGlyphSelection::symbolTable()
{
    qGlyph *g = Outlined(20, 20, 30, 30);
    PageFixture page(QSize(200, 200), {g});
    auto *form = new GGlyphSelection;
    QVERIFY(form->Open(QVariant::fromValue(g)));
    // No candidate: empty picture, confidence 0, the first language and its first category.
    QVERIFY(form->Widgets()->lbSymbol->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(form->Widgets()->sldConfidence->value(), 0);
    QCOMPARE(form->Widgets()->cbLanguage->currentText(), QStringLiteral("HieroGlyph"));
    QCOMPARE(form->Widgets()->cbCategory->currentText(), QStringLiteral("Birds"));
    QTableWidget *table = form->Widgets()->tbLangSymbols;
    // A 32-pixel column for each 32 pixels of the table, less one.
    QCOMPARE(table->width(), 429);
    // So 429 pixels hold 13 whole 32-pixel steps, which gives 12 columns.
    QCOMPARE(table->columnCount(), 12);
    QVERIFY(table->item(1, 1)); // the 14th bird
    // With 12 columns, the 14 birds fill row 0 and two cells of row 1, so cell (1,2) is empty.
    QVERIFY(!table->item(1, 2));

    // The second category holds three symbols in one row: B3 sits at (0,2) and (0,3) is empty.
    form->Widgets()->cbCategory->setCurrentIndex(1);
    QCOMPARE(table->item(0, 2)->data(Qt::UserRole).value<Norvane::Symbol::SymbolId>().Text(),
             std::string("B3"));
    QVERIFY(!table->item(0, 3));

    // A click names a symbol only when the language has it, and never makes one.
    auto *stranger = new QTableWidgetItem;
    stranger->setData(Qt::UserRole,
                      QVariant::fromValue(Norvane::Symbol::SymbolId::FromText("Z99")));
    // The stranger is put straight into cell (0,0), outside the form's own fill, so it carries an
    // id the language lacks.
    table->setItem(0, 0, stranger);
    form->on_tbLangSymbols_itemClicked(stranger);
    QVERIFY(!form->PickedSymbol());
    QVERIFY(!Sign("Z99"));

    // Too narrow for a row of symbols: still one column.
    table->setFixedWidth(40);
    form->Widgets()->cbCategory->setCurrentIndex(0);
    // At 40 pixels the rule gives zero columns, which is raised to one.
    QCOMPARE(table->columnCount(), 1);
    QCOMPARE(table->rowCount(), 15);
    // A table 400 pixels wide holds 11.
    table->setFixedWidth(400);
    // Switching away and back refills the table at its new width: 400/32 is 12, less one gives 11
    // columns, and the 14 birds take 11 cells plus 3.
    form->Widgets()->cbCategory->setCurrentIndex(1);
    form->Widgets()->cbCategory->setCurrentIndex(0);
    QCOMPARE(table->columnCount(), 11);
    QVERIFY(table->item(1, 2));
    QVERIFY(!table->item(1, 3));
    form->Close();
}

void tst_GGlyphSelection::displaySettings()
{
    qGlyph *g = Outlined(20, 20, 30, 30);
    // A glyph set to show its best symbol opens on the second tab with the symbol radio checked,
    // and the sliders show its normal and hover opacity.
    g->SetDisplayBest(true);
    g->SetOpacity(30, 60);
    PageFixture page(QSize(200, 200), {g});
    auto *form = new GGlyphSelection;
    QVERIFY(form->Open(QVariant::fromValue(g)));
    Ui::GGlyphSelection *ui = form->Widgets();
    QCOMPARE(ui->tbGlyphSettings->currentIndex(), 1);
    QVERIFY(ui->rbDisplaySymbol->isChecked());
    QCOMPARE(ui->sldOpacityDef->value(), 30);
    QCOMPARE(ui->sldOpacityHov->value(), 60);

    // The three radio buttons exclude each other: the image choice sets DisplayImage and clears
    // DisplayBest, and highlight clears both.
    ui->rbDisplayImage->setChecked(true);
    QVERIFY(g->DisplayImage() && !g->DisplayBest());
    ui->rbHighlight->setChecked(true);
    QVERIFY(!g->DisplayImage() && !g->DisplayBest());
    // Each setting is written to the glyph as soon as its widget changes; the hover slider leaves
    // the normal opacity at 30.
    ui->sldOpacityHov->setValue(100);
    QCOMPARE(g->HoverOpacity(), 100);
    QCOMPARE(g->NormalOpacity(), 30);
    ui->spBorderWidth->setValue(4);
    QCOMPARE(g->BorderWidth(), 4);
    // click() toggles the unchecked boxes on, by the same path a user's click takes.
    ui->chkScaleImage->click();
    QVERIFY(g->ScaleImage());
    ui->chkEnableWebLink->click();
    QVERIFY(g->ExternalLink());
    // The colour buttons show the style's colours of a glyph without its own.
    const GGlyphItemProp style
        = qvariant_cast<GGlyphItemProp>(StyleRegistry::Get(StyleKey::gGlyphSettings));
    // The sheet is background-color: followed by the name of the style's first colour and a
    // semicolon.
    QCOMPARE(ui->btnMinColor->styleSheet(),
             QStringLiteral("background-color:") + style.colors[0].name() + QLatin1Char(';'));
    form->Close();
}

// Answers the file chooser with a fixed path and remembers that it was asked.
class ChoosingPresenter : public AnsweringPresenter
{
public:
    // Every call counts once and keeps its filter; an empty chosen is returned as is, which the
    // form takes as a cancelled chooser.
    QString OpenFileName(QWidget *, const QString &, const QString &,
                         const QString &filter) override
    {
        ++asked;
        lastFilter = filter;
        return chosen;
    }
    QString chosen;
    QString lastFilter;
    int asked = 0;
};

void tst_GGlyphSelection::customImage_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("typed"); // after the chooser, the path is typed and Return pressed
    QTest::addColumn<bool>("stored");

    QTest::newRow("a picture") << QStringLiteral("picture.png") << false << true;
    QTest::newRow("cancelled: the row keeps the folder") << QString() << false << false;
    QTest::newRow("typed, Return: no chooser") << QString() << true << true;
}

void tst_GGlyphSelection::customImage()
{
    QFETCH(QString, chosen);
    QFETCH(bool, typed);
    QFETCH(bool, stored);
    qGlyph *g = Outlined(20, 20, 30, 30);
    g->SetDisplayImage(true);
    PageFixture page(QSize(200, 200), {g});
    // The access folder is the temporary folder, where the 8x8 red picture is saved for the
    // chooser or the typed path to find.
    page.access.folder = page.dir.path();
    QPixmap picture(8, 8);
    picture.fill(Qt::red);
    const QString file = page.dir.filePath(QStringLiteral("picture.png"));
    QVERIFY(picture.save(file));
    ChoosingPresenter presenter;
    // An empty name stays empty so the presenter answers as a cancel; otherwise it returns the
    // full path of the file in that folder.
    presenter.chosen = chosen.isEmpty() ? QString() : page.dir.filePath(chosen);
    auto *form = new GGlyphSelection;
    // Showing a custom picture that the glyph lacks asks for one at once.
    QVERIFY(form->Open(QVariant::fromValue(g)));
    // Exactly one request is made, its filter ends with an all-files entry, and the form switches
    // to the second tab.
    QCOMPARE(presenter.asked, 1);
    QVERIFY(presenter.lastFilter.endsWith(QLatin1String(";;All files (*.*)")));
    QCOMPARE(form->Widgets()->tbGlyphSettings->currentIndex(), 1);
    // The typed row follows a cancelled chooser; Return stores the path without asking again, so
    // the count stays 1.
    if (typed) {
        auto *edit = form->Widgets()->wImageInput->findChild<QLineEdit *>();
        edit->clear();
        QTest::keyClicks(edit, file);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(presenter.asked, 1);
    }
    QCOMPARE(g->HasImagePath(), stored);
    // A stored path must also load, so Image() is set.
    if (stored) {
        QCOMPARE(g->ImagePath(), file);
        QVERIFY(g->Image());
    }
    form->Close();
}

// Each row gives the link the glyph had (null for none), the text put in the link row, the link
// expected after Close (null for none), and whether a deferred message is queued.
void tst_GGlyphSelection::links_data()
{
    QTest::addColumn<QString>("hadLink");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("told"); // a message names what was typed

    const QString none;
    QTest::newRow("untouched row stores nothing")
        << none << QStringLiteral("http://") << none << false;
    QTest::newRow("https address") << none << QStringLiteral("https://example.org/a?b=1")
                                   << QStringLiteral("https://example.org/a?b=1") << false;
    // Surrounding spaces are trimmed before the address is kept.
    QTest::newRow("http address") << none << QStringLiteral(" http://example.org ")
                                  << QStringLiteral("http://example.org") << false;
    QTest::newRow("address without a scheme") << none << QStringLiteral("www.example.com")
                                              << QStringLiteral("http://www.example.com") << false;
    QTest::newRow("path without a scheme") << none << QStringLiteral(" example.org/x ")
                                           << QStringLiteral("http://example.org/x") << false;
    // Only http and https are kept; javascript:, data: and ftp: are refused, and the glyph keeps
    // whatever link it had.
    QTest::newRow("script is refused")
        << none << QStringLiteral("javascript:alert(1)") << none << true;
    QTest::newRow("data is refused")
        << none << QStringLiteral("data:text/html,<b>x</b>") << none << true;
    QTest::newRow("ftp is refused")
        << none << QStringLiteral("ftp://example.org/f") << none << true;
    QTest::newRow("a refused address keeps the old link")
        << QStringLiteral("https://old.example/") << QStringLiteral("nonsense")
        << QStringLiteral("https://old.example/") << true;
    QTest::newRow("emptied row removes the link")
        << QStringLiteral("https://old.example/") << QString() << none << false;
    QTest::newRow("bare http:// removes the link")
        << QStringLiteral("https://old.example/") << QStringLiteral("http://") << none << false;
}

void tst_GGlyphSelection::links()
{
    QFETCH(QString, hadLink);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(bool, told);
    qGlyph *g = Outlined(20, 20, 30, 30);
    // A null hadLink means no link at all; isNull, not isEmpty, keeps it apart from an empty
    // string.
    if (!hadLink.isNull())
        g->SetLink(hadLink);
    PageFixture page(QSize(200, 200), {g});
    AnsweringPresenter presenter;
    auto *form = new GGlyphSelection;
    QVERIFY(form->Open(QVariant::fromValue(g)));
    QCOMPARE(form->Widgets()->wInput->Values().value(0),
             hadLink.isNull() ? QStringLiteral("http://") : hadLink);
    form->Widgets()->wInput->SetRowText(0, typed);
    // The link is only written when the form closes, so the checks come after Close.
    form->Close();
    QCOMPARE(g->HasLink(), !stored.isNull());
    if (!stored.isNull())
        QCOMPARE(g->Link(), stored);
    // A refused address is never shown at once; exactly one message is queued for later, and it
    // quotes the trimmed text.
    QVERIFY(presenter.shown.isEmpty());
    QCOMPARE(presenter.later.size(), told ? 1 : 0);
    if (told)
        QVERIFY2(presenter.later.first().text.contains(typed.trimmed()),
                 qPrintable(presenter.later.first().text));
}

// The page closes the form when its tab goes: an address it cannot keep is still told.
void tst_GGlyphSelection::refusedLinkToldWhenThePageCloses()
{
    qGlyph *g = Outlined(20, 20, 30, 30);
    g->SetLink(QStringLiteral("https://old.example/"));
    PageFixture page(QSize(200, 200), {g});
    AnsweringPresenter presenter;
    // Selecting the glyph through the viewer makes the page attach its own form, reached through
    // AttachedForm.
    page.viewer.HandleAction(
        Action(ActionGlyphSelected, static_cast<GObject *>(nullptr), QVariant::fromValue(g)));
    QPointer<GGlyphSelection> form = qobject_cast<GGlyphSelection *>(page.viewer.AttachedForm());
    QVERIFY(form);
    form->Widgets()->wInput->SetRowText(0, QStringLiteral("javascript:alert(1)"));
    // Deactivating the page closes and detaches the form, which commits the row: the refused
    // address leaves the old link and queues one message.
    page.viewer.Deactivate();
    QVERIFY(!page.viewer.AttachedForm());
    QCOMPARE(g->Link(), QStringLiteral("https://old.example/"));
    QVERIFY(presenter.shown.isEmpty());
    QCOMPARE(presenter.later.size(), 1);
    QVERIFY(presenter.later.first().text.contains(QStringLiteral("javascript:alert(1)")));
}

void tst_GGlyphSelection::reusedFormKeepsEachGlyphsLink()
{
    qGlyph *first = Outlined(20, 20, 30, 30);
    qGlyph *second = Outlined(100, 20, 30, 30);
    qGlyph *third = Outlined(20, 100, 30, 30);
    third->SetLink(QStringLiteral("https://third.example/"));
    third->SetImagePath(QStringLiteral("/nowhere/third.png"));
    PageFixture page(QSize(200, 200), {first, second, third});
    RaisedRecorder raised;
    auto *form = new GGlyphSelection;
    ConnectActions(form, &raised);
    QVERIFY(form->Open(QVariant::fromValue(first)));
    form->Widgets()->wInput->SetRowText(0, QStringLiteral("https://first.example/"));
    QVERIFY(form->Open(QVariant::fromValue(second)));
    // The first glyph's link went with it; the row starts anew for the second.
    QCOMPARE(first->Link(), QStringLiteral("https://first.example/"));
    QCOMPARE(form->Widgets()->wInput->Values().value(0), QStringLiteral("http://"));
    QVERIFY(form->Open(QVariant::fromValue(third)));
    QCOMPARE(form->Widgets()->wInput->Values().value(0), QStringLiteral("https://third.example/"));
    // A stored image path is shown as is, even one that does not exist.
    QCOMPARE(form->Widgets()->wImageInput->Values().value(0), QStringLiteral("/nowhere/third.png"));
    QVERIFY(form->Open(QVariant::fromValue(second)));
    // A glyph with no image path shows the access folder instead.
    QCOMPARE(form->Widgets()->wImageInput->Values().value(0), page.access.folder);
    form->Close();
    QVERIFY(!second->HasLink());
    QCOMPARE(third->Link(), QStringLiteral("https://third.example/"));
    // Each Open commits the glyph shown before it. Opening second commits first, opening third
    // commits second, reopening second commits third, and Close commits second and then raises the
    // close.
    QCOMPARE(raised.kinds,
             (QList<int>{ActionGlyphCommitted, ActionGlyphCommitted, ActionGlyphCommitted,
                         ActionGlyphCommitted, ActionFormClosed}));
    // Only the newest glyph's items stay in the crop view.
    QCOMPARE(form->Widgets()->gView->scene()->items().size(),
             2 + form->GlyphItem()->GetItem()->childItems().size());
}

void tst_GGlyphSelection::refusedGlyphs()
{
    qGlyph *shown = Outlined(20, 20, 30, 30);
    PageFixture page(QSize(200, 200), {shown});
    RaisedRecorder raised;
    auto *form = new GGlyphSelection;
    ConnectActions(form, &raised);
    QVERIFY(form->Open(QVariant::fromValue(shown)));
    // A glyph built from no points, a null glyph pointer and a QVariant holding an int are each
    // refused; the form keeps its shown glyph and raises nothing.
    qGlyph pointless(static_cast<const GlyphPoint *>(nullptr));
    QVERIFY(!form->Open(QVariant::fromValue(&pointless)));
    QVERIFY(!form->Open(QVariant::fromValue<qGlyph *>(nullptr)));
    QVERIFY(!form->Open(QVariant(42)));
    QCOMPARE(form->Glyph(), shown);
    QVERIFY(raised.kinds.isEmpty());

    // No current page: the warning, and no crop.
    AnsweringPresenter presenter;
    PageAccess nothing(nullptr, QStringLiteral("/tmp"));
    qGlyph *other = Outlined(100, 100, 20, 20);
    // With no current page, Open fails and shows one warning, yet the form now holds the new glyph
    // and has no glyph item.
    QVERIFY(!form->Open(QVariant::fromValue(other)));
    QCOMPARE(presenter.shown.size(), 1);
    QCOMPARE(form->Glyph(), other);
    QVERIFY(!form->GlyphItem());
    form->Close();
    // This glyph was never put on a page, so the test deletes it itself.
    delete other;
}

void tst_GGlyphSelection::deleteFromThePage()
{
    qGlyph *doomed = Outlined(20, 20, 30, 30);
    qGlyph *kept = Outlined(100, 100, 30, 30);
    PageFixture page(QSize(200, 200), {doomed, kept});
    // The page attaches its own form through the viewer, so the page is what removes the glyph
    // when the form raises the delete.
    page.viewer.HandleAction(
        Action(ActionGlyphSelected, static_cast<GObject *>(nullptr), QVariant::fromValue(doomed)));
    QPointer<GGlyphSelection> form = qobject_cast<GGlyphSelection *>(page.viewer.AttachedForm());
    QVERIFY(form);
    QCOMPARE(form->Glyph(), doomed);
    RaisedRecorder raised;
    ConnectActions(form, &raised);
    // The delete button is on the third tab; a link typed there first must not be committed to the
    // deleted glyph.
    form->Widgets()->tbGlyphSettings->setCurrentIndex(2);
    form->Widgets()->wInput->SetRowText(0, QStringLiteral("https://doomed.example/"));
    form->Widgets()->btnDelete->click();
    // The page deleted the glyph inside 40; nothing touched it afterwards.
    QCOMPARE(raised.kinds, (QList<int>{ActionGlyphDeleted, ActionFormClosed}));
    // The document and the viewer both drop the doomed glyph, the viewer detaches the form, and
    // the form lets go of its glyph, while the kept glyph stays.
    QVERIFY(!page.document->HoldsGlyph(doomed));
    QVERIFY(!page.viewer.GlyphItems().contains(doomed));
    QVERIFY(!page.viewer.AttachedForm());
    QVERIFY(!form->Glyph());
    // Close on the detached form is still allowed; the QPointer turns null once the form is
    // destroyed, which QTRY_VERIFY waits for on the event loop.
    form->Close();
    QTRY_VERIFY(!form);
    QVERIFY(page.document->HoldsGlyph(kept));
}

QTEST_MAIN(tst_GGlyphSelection)
#include "tst_gglyphselection.moc"
