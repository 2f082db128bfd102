/*
 * Builds a page with one glyph of confidence 80, a word holding that glyph and a translation, then
 * shows the viewer and grabs it as an image. The glyph's tint is sampled inside its rectangle, and
 * a bare spot of page must stay white. The word item and the translation item must each cover at
 * least one dark pixel. The grab is also saved under the build directory's artifacts folder.
 */
#include "gglyphimageviewer.h"
#include "gglyphitem.h"
#include "ggraphicsview.h"
#include "gtranslationitem.h"
#include "gtranslationviewbase.h"
#include "gworditem.h"
#include "qglyphtranslation.h"
#include "viewfixture.h"

#include <QDir>
#include <QtTest>

// A page as a person sees it: a glyph of confidence 80 over the white page, its word below
// and a translation in place.
class TestPageScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void glyphWordAndTranslationOnThePage()
    {
        QStandardPaths::setTestModeEnabled(true);
        QTemporaryDir dir;
        Settings::SetFilePath(dir.filePath(QStringLiteral("settings.xml")));
        std::unique_ptr<Image> document(PageDocument(WhitePage(dir, QSize(500, 400))));
        GGlyphImageViewer viewer(nullptr, document.get());
        viewer.resize(520, 420);
        viewer.show();
        // The grab needs an exposed window; waiting here keeps the pixels from being read off an
        // unshown viewer.
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        viewer.SetActive(true);

        qGlyph *glyph = Glyph(QRect(40, 40, 81, 61), 80);
        viewer.HandleAction(
            Action(ActionAddGlyphs, static_cast<GObject *>(nullptr), QVariant::fromValue(glyph)));
        auto *word = new qGlyphWord(nullptr);
        word->AddGlyph(glyph, nullptr);
        WordMeaning meaning{};
        meaning.text = const_cast<char *>("reed");
        meaning.length = 4;
        meaning.confidence = 95;
        word->AddMeaning(&meaning);
        // The word list ends with a null pointer, the form the add-words action receives.
        qGlyphWord *words[] = {word, nullptr};
        viewer.HandleAction(Action(ActionAddWords, static_cast<GObject *>(nullptr),
                                   QVariant::fromValue(static_cast<qGlyphWord **>(words))));
        auto *translation = new qGlyphTranslation;
        StubLanguage language;
        TranslationText text{};
        text.language = &language;
        text.text = const_cast<char *>("the reed of the south");
        text.length = int(strlen(text.text));
        translation->SetText(&text);
        translation->SetCurrentText(&language);
        translation->SetPosition(250, 60);
        viewer.HandleAction(Action(ActionAddTranslation, static_cast<GObject *>(nullptr),
                                   QVariant::fromValue(translation)));
        QVERIFY(viewer.WordItems().value(word));
        QVERIFY(viewer.TranslationItems().value(translation));

        GGraphicsView *view = viewer.GetGraphicsView();
        // (250, 200) is the middle of the 500-by-400 page.
        view->centerOn(250, 200);
        QTest::qWait(400); // the look animations settle
        const QImage shot = viewer.grab().toImage();
        QDir().mkpath(QStringLiteral(QUILLORA_BINARY_DIR "/artifacts"));
        shot.save(QStringLiteral(QUILLORA_BINARY_DIR "/artifacts/glyphpage.png"));

        // Green at 0.15 over white.
        const QPoint inside = view->mapTo(&viewer, view->mapFromScene(QPointF(80, 70)));
        const QColor glyphColour = shot.pixelColor(inside);
        // Green at 0.15 over white keeps green at 255 and brings red and blue to 255 × 0.85 ≈ 217.
        // The check allows 3 of slack on red and blue and accepts green from 252.
        QVERIFY2(qAbs(glyphColour.red() - 217) <= 3 && glyphColour.green() >= 252
                     && qAbs(glyphColour.blue() - 217) <= 3,
                 qPrintable(glyphColour.name()));
        // A spot of bare page far from the glyph, which must show pure white.
        const QPoint page = view->mapTo(&viewer, view->mapFromScene(QPointF(450, 350)));
        QCOMPARE(shot.pixelColor(page), QColor(Qt::white));

        // Dark text where the word and the translation stand.
        auto darkIn = [&](const QRectF &sceneRect) {
            // Both scene corners are mapped through the view into viewer pixels, the coordinates
            // of the grabbed image.
            const QRect r(view->mapTo(&viewer, view->mapFromScene(sceneRect.topLeft())),
                          view->mapTo(&viewer, view->mapFromScene(sceneRect.bottomRight())));
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    if (qGray(shot.pixel(x, y)) < 128)
                        return true;
            return false;
        };
        GWordItem *wordItem = viewer.WordItems().value(word);
        QVERIFY(darkIn(wordItem->sceneBoundingRect()));
        GTranslationItem *translationItem = viewer.TranslationItems().value(translation);
        // The translation's visible text is checked through its proxy's scene bounds.
        QVERIFY(darkIn(translationItem->Proxy()->sceneBoundingRect()));
    }
};

QTEST_MAIN(TestPageScreen)
#include "tst_pagescreen.moc"
