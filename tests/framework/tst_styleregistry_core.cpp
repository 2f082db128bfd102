#include "styleregistry.h"

#include <QtTest>

// A process with only a QCoreApplication (the engine's tests, command-line tools): no
// registry, no crash, texts and record defaults still available.
class tst_StyleRegistryCore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void withoutWidgetsThereIsNoRegistry()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCOMPARE(StyleRegistry::Instance(), static_cast<StyleRegistry *>(nullptr));
        QVERIFY(!StyleRegistry::Get(StyleKey::gTranslationSettings).isValid());
        QCOMPARE(StyleRegistry::Text(43, "Quillora"), QStringLiteral("Loading Module: "));
        QCOMPARE(StyleRegistry::ErrorText(0, "Quillora"), QStringLiteral("Generic Error"));
        QCOMPARE(StyleRegistry::ResourcePath(12), QStringLiteral(":/images/nosymbol.png"));
    }

    void recordsTravelInVariants()
    {
        // The invalid variant a missing registry gives reads as the default record.
        const auto translation = qvariant_cast<GTranslationItemProp>(
            StyleRegistry::Get(StyleKey::gTranslationSettings));
        QCOMPARE(translation.font.family(), QStringLiteral("Arial"));
        QCOMPARE(translation.color, QColor(Qt::black));

        GGlyphItemProp glyph;
        glyph.colorCount = 2;
        const QVariant value = QVariant::fromValue(glyph);
        QCOMPARE(value.typeName(), "GGlyphItem::GGlyphItemProp");
        QCOMPARE(qvariant_cast<GGlyphItemProp>(value).colorCount, 2);
        QCOMPARE(qvariant_cast<GWordItemProp>(value).colorCount, 3);
    }
};

QTEST_GUILESS_MAIN(tst_StyleRegistryCore)
#include "tst_styleregistry_core.moc"
