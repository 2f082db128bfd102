/*
 * Runs one end-to-end screen check of a translation on a page. It first prepares settings, fonts,
 * two pictured signs, language groups and the two translation form types. It then adds a
 * translation to a page viewer, grabs the viewer and checks its pixels. Next it opens the builder
 * form on the same translation, selects a word and saves a screenshot of each builder state.
 * Text-fit problems gathered from both builder states are checked only after the builder has been
 * closed.
 */
#include "gformfactory.h"
#include "ggraphicsview.h"
#include "gtranslationitem.h"
#include "gtranslationselection.h"
#include "gtranslationview.h"
#include "qglyph.h"
#include "qsymbol.h"
#include "styleregistry.h"
#include "textfit.h"
#include "translationfixture.h"

#include <QDir>
#include <QtTest>
#include <QtWidgets>

// The translation viewer on a real page and the translation builder over it, as a person
// sees them; the builder shows every text whole.
class tst_TranslationScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void viewerOnThePageAndBuilder()
    {
        // Test mode and a settings file inside a temporary directory keep this run away from the
        // user's real settings; the directory and its file go when the function returns.
        QStandardPaths::setTestModeEnabled(true);
        QTemporaryDir settingsDir;
        Settings::SetFilePath(settingsDir.filePath(QStringLiteral("settings.xml")));
        QVERIFY(StyleRegistry::Instance()); // the font stand-ins
        // Both calls return font names, joined here one per line in the failure message; the check
        // passes only when no font failed and none is missing.
        const QStringList fonts = TextFit::AddEmbeddedFonts() + TextFit::MissingFonts();
        QVERIFY2(fonts.isEmpty(), qPrintable(fonts.join(QLatin1Char('\n'))));
        // Two signs with pictures at the size the hieroglyph pack makes them.
        auto *signs
            = static_cast<qLanguage *>(qGlyphManager::Instance()->GetLanguage("HieroGlyph"));
        signs->AddCategory("Birds");
        std::vector<Norvane::Symbol::SymbolId> ids;
        // Each pointer into ids is taken right after its own push_back, because a later push_back
        // may reallocate; the pointers at 112 and 113 are taken after the loop, once the vector no
        // longer grows.
        for (const char *code : {"A1", "A2"}) {
            ids.push_back(Norvane::Symbol::SymbolId::FromText(code));
            auto *sign = static_cast<qSymbol *>(signs->GetSymbol(&ids.back()));
            int category = 0;
            sign->SetCategory(&category);
            QPixmap picture(64, 64);
            picture.fill(QColor(40, 40, 90));
            sign->AddPixmap(0, picture);
        }
        // The groups and the longest names the packs and translators bring.
        for (const auto &language : {std::make_pair("Danish", "European Languages"),
                                     std::make_pair("Haitian Creole", "Pacific Languages"),
                                     std::make_pair("Azerbaijani", "Asian Languages")})
            qGlyphManager::Instance()->GetLanguageInGroup(language.first, language.second);
        // The languages and both form types are registered here, before the viewer and the form
        // factory at 95 need them.
        MakeLanguages();
        GTranslationSelection::Register();
        GTranslationView::Register();
        QDir().mkpath(QStringLiteral(QUILLORA_BINARY_DIR "/artifacts"));

        // The page is 500 by 400, so the viewer at 520 by 420 is slightly larger and centring on
        // (250, 200) puts the page's middle in view.
        PageAccess page(QSize(500, 400));
        GGlyphImageViewer *viewer = page.viewer.get();
        viewer->resize(520, 420);
        viewer->show();
        QVERIFY(QTest::qWaitForWindowExposed(viewer));

        auto *translation = new qGlyphTranslation;
        SetText(*translation, "French", "le roseau du sud");
        SetText(*translation, "English", "the reed of the south");
        translation->SetCurrentText(Lang("English"));
        translation->SetPosition(150, 120);
        // The added translation becomes the key under which the viewer's item is looked up at 69.
        viewer->HandleAction(Action(ActionAddTranslation, static_cast<GObject *>(nullptr),
                                    QVariant::fromValue(translation)));
        GTranslationItem *item = viewer->TranslationItems().value(translation);
        QVERIFY(item);
        auto *hosted = qobject_cast<GTranslationView *>(item->View());
        QVERIFY(hosted);
        viewer->GetGraphicsView()->centerOn(250, 200);
        // The pointer over it: the language bar shows.
        QEvent enter(QEvent::Enter);
        // The event goes straight to the hosted view, with no real mouse movement.
        QCoreApplication::sendEvent(hosted, &enter);
        QTest::qWait(400); // the look animations settle

        const QImage shot = viewer->grab().toImage();
        QVERIFY(shot.save(QStringLiteral(QUILLORA_BINARY_DIR "/artifacts/translationviewer.png")));
        // Dark text where the viewer's text stands, white page elsewhere.
        GGraphicsView *view = viewer->GetGraphicsView();
        // Moving the top edge down by LanguageRowHeight leaves only the text below the language
        // bar.
        const QRectF textArea = item->Proxy()->sceneBoundingRect().adjusted(
            0, GTranslationViewBase::LanguageRowHeight, 0, 0);
        // Scene to view to viewer mapping gives the same coordinates as the grabbed image.
        const QRect r(view->mapTo(viewer, view->mapFromScene(textArea.topLeft())),
                      view->mapTo(viewer, view->mapFromScene(textArea.bottomRight())));
        // Pixels with gray below 128 count as dark, and more than 20 are required; on failure the
        // message shows the count.
        int dark = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                dark += qGray(shot.pixel(x, y)) < 128;
        QVERIFY2(dark > 20, qPrintable(QString::number(dark)));
        // Scene point (450, 350) lies well to the bottom right of the translation placed at (150,
        // 120), so it must still show the white page.
        QCOMPARE(shot.pixelColor(view->mapTo(viewer, view->mapFromScene(QPointF(450, 350)))),
                 QColor(Qt::white));

        GForm *made = GFormFactory::Create(GFormFactory::TranslationForm, nullptr);
        auto *builder = qobject_cast<GTranslationSelection *>(made);
        QVERIFY(builder);
        builder->Open(QVariant::fromValue(translation));
        QVERIFY(QTest::qWaitForWindowExposed(builder));
        // The page picture on the right.
        QCOMPARE(Child<GGraphicsView>(builder, "graphicsView")->sceneRect(),
                 QRectF(0, 0, 500, 400));
        QVERIFY(!Child<GGraphicsView>(builder, "graphicsView")->scene()->items().isEmpty());
        QTest::qWait(200);
        QVERIFY(builder->grab().toImage().save(
            QStringLiteral(QUILLORA_BINARY_DIR "/artifacts/translationbuilder.png")));
        // Problems are collected here and again at 120, and only checked at 123.
        QStringList cut = TextFit::Problems(builder);
        // A word of the page picked: the "Link Words" tab shows its signs.
        qGlyph first(QStringLiteral(" 10 10 40 10 40 40 10 40"));
        qGlyph second(QStringLiteral(" 50 10 80 10 80 40 50 40"));
        qGlyphWord word(Lang("HieroGlyph"));
        word.AddGlyph(&first, &ids[0]);
        word.AddGlyph(&second, &ids[1]);
        builder->HandleAction(Action(ActionWordSelected, static_cast<GObject *>(nullptr),
                                     QVariant::fromValue(&word)));
        // Selecting a word must switch the settings tabs to the tab at index 1.
        QCOMPARE(Child<QTabWidget>(builder, "tbTrSettings")->currentIndex(), 1);
        QTest::qWait(200);
        QVERIFY(builder->grab().toImage().save(
            QStringLiteral(QUILLORA_BINARY_DIR "/artifacts/translationbuilder-words.png")));
        cut += TextFit::Problems(builder);
        builder->Close();
        // Runs pending deferred deletions now, while the test function is still running.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(cut.isEmpty(), qPrintable(TextFit::Report(cut)));
    }
};

// QTEST_MAIN creates the application object that the widgets need.
QTEST_MAIN(tst_TranslationScreen)
#include "tst_translationscreen.moc"
