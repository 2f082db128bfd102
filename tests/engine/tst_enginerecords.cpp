#include "glyphimagepreview.h"
#include "glyphrecognize.h"
#include "glyphtranslate.h"
#include "glyphtranslatearea.h"
#include "guiwaitbarrier.h"
#include "imagearearesult.h"
#include "imagepreviewresult.h"
#include "textarearesult.h"
#include "wordlookup.h"
#include "wordlookupresult.h"

#include <QtTest>

// The records travel between threads inside action payloads: their metatype names are what
// the receivers look them up by, and their deleters must free only their own record.
class TestEngineRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void metatypeNames_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("recognize")
            << qMetaTypeId<GlyphRecognize *>() << QByteArray("GlyphRecognize*");
        QTest::newRow("translate area")
            << qMetaTypeId<GlyphTranslateArea *>() << QByteArray("GlyphTranslateArea*");
        QTest::newRow("translate")
            << qMetaTypeId<GlyphTranslate *>() << QByteArray("GlyphTranslate*");
        QTest::newRow("look-up") << qMetaTypeId<WordLookup *>() << QByteArray("WordLookup*");
        QTest::newRow("preview") << qMetaTypeId<GlyphImagePreview *>()
                                 << QByteArray("GlyphImagePreview*");
        QTest::newRow("text areas")
            << qMetaTypeId<TextAreaResult *>() << QByteArray("TextAreaResult*");
        QTest::newRow("image area")
            << qMetaTypeId<ImageAreaResult *>() << QByteArray("ImageAreaResult*");
        QTest::newRow("look-up result")
            << qMetaTypeId<WordLookupResult *>() << QByteArray("WordLookupResult*");
        QTest::newRow("preview result")
            << qMetaTypeId<ImagePreviewResult *>() << QByteArray("ImagePreviewResult*");
        QTest::newRow("barrier") << qMetaTypeId<GuiWaitBarrier *>()
                                 << QByteArray("GuiWaitBarrier*");
    }

    void metatypeNames()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, name);
        QCOMPARE(QByteArray(QMetaType::typeName(type)), name);
        QCOMPARE(QMetaType::type(name.constData()), type);
    }

    void constructorsCopyAndStartEmpty()
    {
        QPolygonF area(QRectF(1, 2, 3, 4));
        GlyphRecognize recognize(nullptr, nullptr, area, nullptr);
        area[0] = QPointF(99, 99);
        QCOMPARE(recognize.area.first(), QPointF(1, 2));

        GlyphTranslateArea translate(nullptr, nullptr, area, nullptr);
        QVERIFY(!translate.locateFirst && !translate.eraseToo && !translate.recognizeFirst);
        QVERIFY(translate.targets.empty());
    }

    void previewKeepsItsOwnFormatName()
    {
        QByteArray dialogsName("jpg");
        GlyphImagePreview request(QImage(2, 2, QImage::Format_ARGB32), dialogsName.constData(), -1);
        dialogsName.fill('x'); // the dialog's buffer changes or goes away
        QCOMPARE(request.format, QByteArray("jpg"));
    }

    // A deleter must not free what another type's pointer holds, nor crash on null.
    void deletersIgnoreOtherPayloads()
    {
        QVariant other = QVariant::fromValue(reinterpret_cast<WordLookup *>(quintptr(0x10)));
        DeleteGlyphRecognize(&other);
        DeleteGlyphTranslateArea(&other);
        DeleteImageAreaResult(&other);
        QVariant empty;
        DeleteWordLookup(&empty);
        DeleteWordLookup(nullptr);
        QVariant null = QVariant::fromValue(static_cast<TextAreaResult *>(nullptr));
        DeleteTextAreaResult(&null);

        auto *result = new ImageAreaResult;
        result->image = new QImage(4, 4, QImage::Format_ARGB32);
        QVariant own = QVariant::fromValue(result);
        DeleteImageAreaResult(&own); // frees record and picture (leak checkers watch)
    }

    // The worker and the pending action share the barrier; the last one frees it.
    void barrierLivesUntilLastHolder()
    {
        GuiWaitBarrier *barrier = GuiWaitBarrier::Create();
        barrier->Acquire(); // the pending action
        barrier->Release(); // the worker gave up waiting
        barrier->Reach();   // the late GUI side still finds it
        QCOMPARE(barrier->reached, 1);
        QVariant data = QVariant::fromValue(barrier);
        ReleaseGuiWaitBarrier(&data); // the action's completion frees it
    }
};

QTEST_GUILESS_MAIN(TestEngineRecords)
#include "tst_enginerecords.moc"
