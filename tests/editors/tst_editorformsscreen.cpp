/*
 * Opens each editing form and each side-bar panel as the running program does, saves a picture of
 * every tab under the build's artifacts folder, and fails when TextFit reports any clipped text or
 * sign picture. initTestCase fills the glyph manager once for the whole run: grouped languages
 * with long names, the fixture's symbols, then one category for each folder under ":/Gardiner". It
 * keeps the index of the temple category, which glyphForm later gives to sign R8. Each form test
 * builds a PageFixture with dark marks under its glyphs and selects a glyph or word through the
 * page view's HandleAction. It then takes the form the view attaches, checks that a pixel of the
 * form's own view falls on a mark, and walks the tabs.
 */
#include "formfixture.h"
#include "gglyphselection.h"
#include "gglyphselectiondialog.h"
#include "ggraphicsview.h"
#include "glanguagedialog.h"
#include "gtranslationdialog.h"
#include "gwordselection.h"
#include "gwordsymbolsdialog.h"
#include "kindtab.h"
#include "styleregistry.h"
#include "textfit.h"

#include <QDir>
#include <QPointer>
#include <QTabWidget>
#include <QtTest>

#include <memory>

// The two editing forms as a person sees them, each opened from a page view over a page
// with dark marks where its glyphs stand, and the side-bar panels; every tab of both forms
// and the panels must show every text and sign picture whole.
class tst_EditorFormsScreen : public QObject
{
    Q_OBJECT

private:
    // Stays -1 until initTestCase finds the temple folder; glyphForm reads it, so it relies on
    // initTestCase running first.
    int templeCategory = -1;

    // Returns the very image it saved, so callers test pixels of the shot that lands in artifacts;
    // mkpath also succeeds when the folder already exists.
    static QImage Keep(QWidget *form, const char *name)
    {
        QTest::qWait(400); // the look animations settle
        const QImage shot = form->grab().toImage();
        QDir().mkpath(QStringLiteral(QUILLORA_BINARY_DIR "/artifacts"));
        shot.save(QStringLiteral(QUILLORA_BINARY_DIR "/artifacts/") + QLatin1String(name));
        return shot;
    }

    static QString Join(const QStringList &lines) { return lines.join(QLatin1Char('\n')); }

private Q_SLOTS:
    void initTestCase()
    {
        // Test mode points QStandardPaths at test-only locations, so settings or files the forms
        // write stay out of the user's own folders.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(StyleRegistry::Instance()); // the font stand-ins
        const QStringList fonts = TextFit::AddEmbeddedFonts() + TextFit::MissingFonts();
        QVERIFY2(fonts.isEmpty(), qPrintable(Join(fonts)));
        // The language lists as the packs fill them: their groups and longest names.
        static const char *const grouped[][2]
            = {{"English", "European Languages"},      {"French", "European Languages"},
               {"German", "European Languages"},       {"HieroGlyph", "Ancient Languages"},
               {"Ancient Greek", "Ancient Languages"}, {"Haitian Creole", "Pacific Languages"},
               {"Azerbaijani", "Asian Languages"},     {"Arabic", "African Languages"}};
        // Called only for its effect of creating each language in its group; this must come before
        // SetUpLanguages, which calls qGlyphManager::Finalize.
        for (const auto &language : grouped)
            qGlyphManager::Instance()->GetLanguageInGroup(language[0], language[1]);
        SetUpLanguages();
        // The categories of signs the hieroglyph pack ships, after the fixture's two.
        auto *signs = static_cast<qLanguage *>(Lang("HieroGlyph"));
        const QStringList folders
            = QDir(QStringLiteral(":/Gardiner")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QVERIFY(folders.contains(QStringLiteral("Temple furniture and sacred emblems")));
        // These categories are added after SetUpLanguages, so the fixture's "Birds" and "Plants"
        // keep indexes 0 and 1 and the folders follow in the listing's order.
        for (const QString &folder : folders) {
            LanguageCategory *category = signs->AddCategory(folder.toUtf8().constData());
            if (folder == QLatin1String("Temple furniture and sacred emblems"))
                templeCategory = category->index;
        }
        GEditorForms::Register();
    }

    void glyphForm()
    {
        // Sign pictures at the size the hieroglyph pack makes them.
        for (int i = 1; i <= 14; ++i) {
            // 64 by 64 is twice the fixture's 32 by 32 pictures, so the symbol list is measured
            // with the larger pictures.
            QPixmap picture(64, 64);
            picture.fill(QColor(40, 40, 40 + i * 10));
            const QByteArray code = QByteArray("A").append(QByteArray::number(i));
            static_cast<qSymbol *>(Sign(code.constData()))->AddPixmap(0, picture);
        }
        // The best candidate belongs to the category with the longest name.
        const auto altar = Norvane::Symbol::SymbolId::FromText("R8");
        auto *sign = static_cast<qSymbol *>(Lang("HieroGlyph")->GetSymbol(&altar));
        sign->SetCategory(&templeCategory);
        QPixmap picture(64, 64);
        picture.fill(QColor(90, 40, 40));
        sign->AddPixmap(0, picture);
        qGlyph *glyph = Outlined(120, 80, 60, 40);
        // 95 is the highest of the three scores, which makes R8, with the longest category name,
        // the best candidate.
        glyph->AddCandidate(sign, 95);
        glyph->AddCandidate(Sign("A3"), 85);
        glyph->AddCandidate(Sign("A9"), 40);
        // The mark lies 5 px inside the glyph outline from (120, 80) to (180, 120), so the middle
        // of the crop around the glyph falls on dark pixels.
        PageFixture page(QSize(400, 300), {glyph}, {QRect(125, 85, 50, 30)});
        page.viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page.viewer));
        page.viewer.HandleAction(Action(ActionGlyphSelected, static_cast<GObject *>(nullptr),
                                        QVariant::fromValue(glyph)));
        QPointer<GGlyphSelection> form
            = qobject_cast<GGlyphSelection *>(page.viewer.AttachedForm());
        QVERIFY(form);
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QVERIFY(form->height() <= 368);
        const QImage shot = Keep(form, "glyphform.png");
        // The crop shows the page's mark in the middle of the picture.
        GGraphicsView *view = form->findChild<GGraphicsView *>(QStringLiteral("gView"));
        const QRectF scene = view->sceneRect();
        // Scene centre to viewport, then viewport to form coordinates, which are the coordinates
        // of the grabbed shot; the mark colour (30, 30, 30) has lightness 30, well under 80, while
        // the page colour is near 245.
        const QPoint middle = view->viewport()->mapTo(form, view->mapFromScene(scene.center()));
        QVERIFY2(shot.pixelColor(middle).lightness() < 80,
                 qPrintable(shot.pixelColor(middle).name()));
        // Every tab of it shows its texts and the symbol list its pictures whole.
        QStringList cut = TextFit::Problems(form);
        auto *tabs = form->findChild<QTabWidget *>(QStringLiteral("tbGlyphSettings"));
        // Tab 0 is already covered by glyphform.png and the Problems call above, so the loop
        // starts at 1 and numbers the extra shots from 1.
        for (int tab = 1; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            Keep(form, QStringLiteral("glyphform-%1.png").arg(tab).toLatin1().constData());
            cut += TextFit::Problems(form);
        }
        QVERIFY2(cut.isEmpty(), qPrintable(TextFit::Report(cut)));
        form->Close();
        // The QPointer turns null once the form is deleted; QTRY_VERIFY spins the event loop until
        // then, so the form is gone before page and its viewer are destroyed at the end of scope.
        QTRY_VERIFY(!form);
    }

    void wordBuilder()
    {
        qGlyph *first = Outlined(60, 60, 40, 40);
        first->AddCandidate(Sign("A1"), 90);
        qGlyph *second = Outlined(110, 60, 40, 40);
        second->AddCandidate(Sign("B2"), 70);
        // Each 30 by 30 mark sits 5 px inside its glyph's 40 by 40 outline.
        PageFixture page(QSize(400, 300), {first, second},
                         {QRect(65, 65, 30, 30), QRect(115, 65, 30, 30)});
        page.viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page.viewer));
        auto *word = new qGlyphWord(Lang("HieroGlyph"));
        word->AddGlyph(first, Sign("A1")->GetId());
        word->AddGlyph(second, Sign("B2")->GetId());
        WordMeaning meaning{};
        meaning.language = Lang("English");
        meaning.text = const_cast<char *>("the reed by the water");
        // The length excludes the terminator: 21 bytes for this text.
        meaning.length = int(strlen(meaning.text));
        meaning.confidence = 80;
        word->AddMeaning(&meaning);
        page.AddWord(word);
        page.viewer.HandleAction(
            Action(ActionWordSelected, static_cast<GObject *>(nullptr), QVariant::fromValue(word)));
        QPointer<GWordSelection> form = qobject_cast<GWordSelection *>(page.viewer.AttachedForm());
        QVERIFY(form);
        QVERIFY(QTest::qWaitForWindowExposed(form));
        const QImage shot = Keep(form, "wordbuilder.png");
        // The form's own page shows the first glyph's mark where the view is centred.
        GGraphicsView *view = form->findChild<GGraphicsView *>(QStringLiteral("graphicsView"));
        // Scene point (80, 80) is the centre of the first glyph, whose outline spans 60 to 100,
        // and lies inside its mark, which spans 65 to 95.
        const QPoint mark = view->viewport()->mapTo(form, view->mapFromScene(QPointF(80, 80)));
        QVERIFY2(shot.pixelColor(mark).lightness() < 120, qPrintable(shot.pixelColor(mark).name()));
        QStringList cut = TextFit::Problems(form);
        auto *tabs = form->findChild<QTabWidget *>(QStringLiteral("tbWord"));
        for (int tab = 1; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            Keep(form, QStringLiteral("wordbuilder-%1.png").arg(tab).toLatin1().constData());
            cut += TextFit::Problems(form);
        }
        QVERIFY2(cut.isEmpty(), qPrintable(TextFit::Report(cut)));
        form->Close();
        QTRY_VERIFY(!form);
    }

    void sidePanels_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::newRow("recognition") << "glanguagedialog";
        QTest::newRow("export") << "gglyphselectiondialog";
        QTest::newRow("translation tools") << "gtranslationdialog";
        QTest::newRow("word search") << "gwordsymbolsdialog";
    }

    void sidePanels()
    {
        QFETCH(QString, panel);
        // Owns the panel for this row only; the final else handles "gwordsymbolsdialog" and any
        // other tag.
        std::unique_ptr<GWidget> shown;
        if (panel == "glanguagedialog")
            shown = std::make_unique<GLanguageDialog>();
        else if (panel == "gglyphselectiondialog")
            shown = std::make_unique<GGlyphSelectionDialog>();
        else if (panel == "gtranslationdialog")
            shown = std::make_unique<GTranslationDialog>();
        else
            shown = std::make_unique<GWordSymbolsDialog>();
        // An image page is current, as when a person first opens a panel.
        KindTab tab(TabImageDocument);
        // The KindTab is both the sender and the data, so the panel has an image page as its
        // current tab before it is shown and grabbed.
        shown->HandleAction(Action(ActionTabChanged, static_cast<GWidget *>(&tab),
                                   QVariant::fromValue<GTab *>(&tab)));
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
        Keep(shown.get(), (panel + QStringLiteral(".png")).toLatin1().constData());
        const QStringList cut = TextFit::Problems(shown.get());
        QVERIFY2(cut.isEmpty(), qPrintable(TextFit::Report(cut)));
    }
};

// QTEST_MAIN makes the QApplication and runs the private slots in declaration order: initTestCase,
// glyphForm, wordBuilder, then sidePanels once for each data row.
QTEST_MAIN(tst_EditorFormsScreen)
#include "tst_editorformsscreen.moc"
