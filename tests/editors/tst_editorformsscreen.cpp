#include "formfixture.h"
#include "gglyphselection.h"
#include "ggraphicsview.h"
#include "gwordselection.h"

#include <QDir>
#include <QPointer>
#include <QtTest>

// The two editing forms as a person sees them, each opened from a page view over a page
// with dark marks where its glyphs stand.
class tst_EditorFormsScreen : public QObject
{
    Q_OBJECT

private:
    static QImage Keep(QWidget *form, const char *name)
    {
        QTest::qWait(400); // the look animations settle
        const QImage shot = form->grab().toImage();
        QDir().mkpath(QStringLiteral(QUILLORA_BINARY_DIR "/artifacts"));
        shot.save(QStringLiteral(QUILLORA_BINARY_DIR "/artifacts/") + QLatin1String(name));
        return shot;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        SetUpLanguages();
        GEditorForms::Register();
    }

    void glyphForm()
    {
        qGlyph *glyph = Outlined(120, 80, 60, 40);
        glyph->AddCandidate(Sign("A3"), 85);
        glyph->AddCandidate(Sign("A9"), 40);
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
        const QPoint middle = view->viewport()->mapTo(form, view->mapFromScene(scene.center()));
        QVERIFY2(shot.pixelColor(middle).lightness() < 80,
                 qPrintable(shot.pixelColor(middle).name()));
        form->Close();
        QTRY_VERIFY(!form);
    }

    void wordBuilder()
    {
        qGlyph *first = Outlined(60, 60, 40, 40);
        first->AddCandidate(Sign("A1"), 90);
        qGlyph *second = Outlined(110, 60, 40, 40);
        second->AddCandidate(Sign("B2"), 70);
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
        const QPoint mark = view->viewport()->mapTo(form, view->mapFromScene(QPointF(80, 80)));
        QVERIFY2(shot.pixelColor(mark).lightness() < 120, qPrintable(shot.pixelColor(mark).name()));
        form->Close();
        QTRY_VERIFY(!form);
    }
};

QTEST_MAIN(tst_EditorFormsScreen)
#include "tst_editorformsscreen.moc"
