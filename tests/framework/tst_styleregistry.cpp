/*
 * Tests the style registry: one instance per application holding QVariant defaults looked up by
 * the const char* constants in StyleKey, with a ProxyStyle over the application's style and
 * registered font substitutions. Keys match by address, each has a default of a fixed type read
 * back with qvariant_cast, the owner may add and replace a key, and pool threads may read.
 * Deleting the registry deletes its style, and a later Instance builds a new one. initTestCase
 * must ask from a pool thread before the GUI thread creates the registry, since only then is null
 * expected.
 */
#include "fontsubstitutions.h"
#include "proxystyle.h"
#include "styleregistry.h"

#include <QApplication>
#include <QFontInfo>
#include <QPointer>
#include <QStyleFactory>
#include "threadrun.h"
#include <QtTest>

#include <cstring>

class tst_StyleRegistry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // Pool threads never create the registry: they get null until the GUI thread has.
        StyleRegistry *fromPool = RunOnThread([] { return StyleRegistry::Instance(); });
        QCOMPARE(fromPool, static_cast<StyleRegistry *>(nullptr));
        // The GUI thread's first call creates the registry.
        QVERIFY(StyleRegistry::Instance());
    }

    void singletonWithProxyStyle()
    {
        StyleRegistry *registry = StyleRegistry::Instance();
        QCOMPARE(StyleRegistry::Instance(), registry);
        QCOMPARE(registry->Application(), QCoreApplication::instance());
        QVERIFY(registry->Style());
        // The proxy's base style has the same object name as the application's current style.
        QCOMPARE(registry->Style()->baseStyle()->objectName(), QApplication::style()->objectName());
    }

    void keysCompareByAddress()
    {
        QVERIFY(StyleRegistry::Get(StyleKey::gGlyphSettings).isValid());
        char copy[sizeof("gGlyphSettings")];
        std::strcpy(copy, StyleKey::gGlyphSettings);
        // Same text at another address is not found: keys are compared by pointer, not by
        // contents.
        QVERIFY(!StyleRegistry::Get(copy).isValid());
        QVariant out(7);
        // The output form reports 0x30000 for an unknown key and leaves out as it was, still 7.
        QCOMPARE(StyleRegistry::Instance()->Get(copy, out), 0x30000);
        QCOMPARE(out, QVariant(7));
        QVERIFY(!StyleRegistry::Get(nullptr).isValid());
    }

    void entries_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QByteArray>("typeName");
        // Finds each key's index in StyleKey::Table by pointer comparison; the loop stops only on
        // a match, so every key given here must be in the table.
        auto row = [](const char *key, const char *type) {
            int index = 0;
            while (StyleKey::Table[index] != key)
                ++index;
            QTest::newRow(key) << index << QByteArray(type);
        };
        row(StyleKey::DefaultFont, "QFont");
        row(StyleKey::DocViewPercentage, "double");
        row(StyleKey::DocViewBackground, "QColor");
        row(StyleKey::SelectDrawDone, "GLiniarGradient");
        row(StyleKey::SelectProcessing, "GLiniarGradient");
        row(StyleKey::Rectangle, "GSelectArea::GSelectAreaProp");
        row(StyleKey::RectangleDone, "GLiniarGradient");
        row(StyleKey::Polygon, "GSelectPoly::GSelectPolyProp");
        row(StyleKey::PolygonDone, "GLiniarGradient");
        row(StyleKey::gButtonSettings, "GButtonItem::GButtonItemProp");
        row(StyleKey::gInfoSettings, "GInfoItem::GInfoItemProp");
        row(StyleKey::gDialogSettings, "GDialogItem::GDialogItemProp");
        row(StyleKey::gAreaImageSettings, "GAreaImageItem::GAreaImageItemProp");
        row(StyleKey::gImageSettings, "GImageItem::GImageItemProp");
        row(StyleKey::gColorImageSettings, ""); // no default: the side-button view adds it
        row(StyleKey::gGlyphSettings, "GGlyphItem::GGlyphItemProp");
        row(StyleKey::gWordSettings, "GWordItem::GWordItemProp");
        row(StyleKey::gTranslationSettings, "GTranslationItem::GTranslationItemProp");
    }

    void entries()
    {
        QFETCH(int, key);
        QFETCH(QByteArray, typeName);
        const QVariant value = StyleRegistry::Get(StyleKey::Table[key]);
        // An unset key gives an invalid QVariant, whose null type name compares equal to the empty
        // expectation.
        QCOMPARE(QByteArray(value.typeName()), typeName);
        // For typed rows the name must also resolve to the value's own metatype id.
        if (!typeName.isEmpty())
            QCOMPARE(QMetaType::type(typeName), value.userType());
    }

    void plainValues()
    {
        const QFont font = StyleRegistry::Get(StyleKey::DefaultFont).value<QFont>();
        QCOMPARE(font.family(), QStringLiteral("Arial"));
        QCOMPARE(font.pointSize(), 12);
        QCOMPARE(font.weight(), 50);
        QVERIFY(!font.italic());
        // Compared with 0.8f widened to double, so the stored value is the float 0.8, about
        // 0.800000012, not the double 0.8.
        QCOMPARE(StyleRegistry::Get(StyleKey::DocViewPercentage).toDouble(), double(0.8f));
        QCOMPARE(StyleRegistry::Get(StyleKey::DocViewBackground).value<QColor>(),
                 QColor(61, 61, 61, 255));
    }

    void selectionGradients()
    {
        const auto rectangle
            = qvariant_cast<GSelectAreaProp>(StyleRegistry::Get(StyleKey::Rectangle));
        const auto polygon = qvariant_cast<GSelectPolyProp>(StyleRegistry::Get(StyleKey::Polygon));
        QCOMPARE(rectangle.size, QSizeF(20, 20));
        // The record keeps colours as ints, compared here against Qt's global colour values.
        QCOMPARE(rectangle.fillColor, int(Qt::transparent));
        QCOMPARE(rectangle.penColor, int(Qt::black));
        QCOMPARE(rectangle.gradient.startColor, QColor(255, 255, 127, 191));
        QCOMPARE(rectangle.gradient.stopColor, QColor(150, 150, 200, 63));
        QCOMPARE(rectangle.gradient.finalStop, QPointF(0, 1));
        QCOMPARE(rectangle.gradient.labelFont,
                 StyleRegistry::Get(StyleKey::DefaultFont).value<QFont>());
        QVERIFY(polygon.polygon.isEmpty());
        // Rectangle and polygon share one gradient, and both finished-selection keys hold that
        // same gradient.
        QVERIFY(rectangle.gradient == polygon.gradient);
        QVERIFY(qvariant_cast<GLiniarGradient>(StyleRegistry::Get(StyleKey::RectangleDone))
                == rectangle.gradient);
        QVERIFY(qvariant_cast<GLiniarGradient>(StyleRegistry::Get(StyleKey::PolygonDone))
                == rectangle.gradient);

        // Processing differs from drawn only in the two colours and its green label.
        const auto done
            = qvariant_cast<GLiniarGradient>(StyleRegistry::Get(StyleKey::SelectDrawDone));
        auto processing
            = qvariant_cast<GLiniarGradient>(StyleRegistry::Get(StyleKey::SelectProcessing));
        QCOMPARE(done.startColor, QColor(238, 238, 255, 191));
        QCOMPARE(done.stopColor, QColor(78, 215, 215, 63));
        QCOMPARE(done.labelColor, QColor(Qt::black));
        QCOMPARE(done.labelFont.family(), QStringLiteral("Shadows Into Light"));
        QCOMPARE(done.labelFont.weight(), 75);
        QCOMPARE(processing.labelColor, QColor(Qt::green));
        QVERIFY(processing != done);
        processing.startColor = done.startColor;
        processing.stopColor = done.stopColor;
        processing.labelColor = done.labelColor;
        QVERIFY(processing == done);
    }

    void recordDefaults()
    {
        const auto glyph
            = qvariant_cast<GGlyphItemProp>(StyleRegistry::Get(StyleKey::gGlyphSettings));
        QCOMPARE(glyph.glyph, static_cast<qGlyph *>(nullptr));
        QCOMPARE(glyph.pen, QPen(QColor(Qt::black), 1));
        QCOMPARE(glyph.normalOpacity, double(0.15f));
        QCOMPARE(glyph.hoverOpacity, double(0.25f));
        QCOMPARE(glyph.clickOpacity, double(0.35f));
        QCOMPARE(glyph.colorCount, 3);
        QCOMPARE(glyph.colors[2], QColor(Qt::green));
        // Only the first three colours are set; the fourth is a default QColor, which is invalid.
        QVERIFY(!glyph.colors[3].isValid());

        const auto word = qvariant_cast<GWordItemProp>(StyleRegistry::Get(StyleKey::gWordSettings));
        QCOMPARE(word.hoverFont.pointSize(), 11);
        QCOMPARE(word.hoverFont.weight(), 75);
        QCOMPARE(word.hoverOpacity, double(0.8f));
        QCOMPARE(word.colors[2], QColor(Qt::black));

        const auto info = qvariant_cast<GInfoItemProp>(StyleRegistry::Get(StyleKey::gInfoSettings));
        QCOMPARE(info.font.family(), QStringLiteral("MS Shell Dlg 2"));
        QCOMPARE(info.font.pointSize(), 8);
        QCOMPARE(info.normalPos, QPointF(20, -100));
        QCOMPARE(info.clickColor, QColor(Qt::darkGray));
        QCOMPARE(info.hoverDuration, 1000);

        const auto button
            = qvariant_cast<GButtonItemProp>(StyleRegistry::Get(StyleKey::gButtonSettings));
        QCOMPARE(button.normalOpacity, double(0.09f));
        QCOMPARE(button.clickColor, QColor(Qt::yellow));
        const auto dialog
            = qvariant_cast<GDialogItemProp>(StyleRegistry::Get(StyleKey::gDialogSettings));
        QCOMPARE(dialog.duration, 500);
        QCOMPARE(dialog.shownOpacity, 1.0);
        const auto area
            = qvariant_cast<GAreaImageItemProp>(StyleRegistry::Get(StyleKey::gAreaImageSettings));
        QCOMPARE(area.hoverOpacity, 0.5);
        const auto translation = qvariant_cast<GTranslationItemProp>(
            StyleRegistry::Get(StyleKey::gTranslationSettings));
        QCOMPARE(translation.font.family(), QStringLiteral("Arial"));
        QCOMPARE(translation.font.pointSize(), 10);
        QCOMPARE(translation.color, QColor(Qt::black));
    }

    void wrongTypeGivesDefaultRecord()
    {
        // A glyph record read as a word record: the default word look, not garbage.
        auto word = qvariant_cast<GWordItemProp>(StyleRegistry::Get(StyleKey::gGlyphSettings));
        QCOMPARE(word.font.family(), QStringLiteral("Arial"));
        QCOMPARE(word.colorCount, 3);
        QCOMPARE(word.colors[0], QColor(Qt::lightGray));
        // qvariant_cast gives a default-constructed record when the variant holds another type;
        // here that is a size of (-1, -1) and invalid colours.
        const auto image = qvariant_cast<GColorImageItemProp>(QVariant(42));
        QCOMPARE(image.size, QSize(-1, -1));
        QVERIFY(!image.color1.isValid());
    }

    void ownerMayAddAndReplace()
    {
        StyleRegistry *registry = StyleRegistry::Instance();
        GColorImageItemProp colors;
        colors.size = QSize(16, 16);
        // The first Set adds the key and returns 0.
        QCOMPARE(registry->Set(StyleKey::gColorImageSettings, QVariant::fromValue(colors)), 0);
        colors.size = QSize(32, 32);
        // A second Set replaces the value and reports 0x20000; Get then returns the new size.
        QCOMPARE(registry->Set(StyleKey::gColorImageSettings, QVariant::fromValue(colors)),
                 0x20000);
        QCOMPARE(
            qvariant_cast<GColorImageItemProp>(StyleRegistry::Get(StyleKey::gColorImageSettings))
                .size,
            QSize(32, 32));
        // Removing it leaves the key without a default again.
        QCOMPARE(registry->Remove(StyleKey::gColorImageSettings), 0);
    }

    void readableFromPoolThread()
    {
        // Once the GUI thread has created the registry, a pool thread can read values through it.
        const QVariant value
            = RunOnThread([] { return StyleRegistry::Get(StyleKey::gTranslationSettings); });
        QCOMPARE(QByteArray(value.typeName()),
                 QByteArray("GTranslationItem::GTranslationItemProp"));
    }

    void fontFacesMapToInstalledFonts_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<QString>("installed");
        QTest::newRow("Arial") << "Arial"
                               << "Liberation Sans";
        QTest::newRow("Open Sans") << "Open Sans"
                                   << "Open Sans";
        QTest::newRow("MS Shell Dlg 2") << "MS Shell Dlg 2"
                                        << "DejaVu Sans";
        QTest::newRow("Shadows Into Light") << "Shadows Into Light"
                                            << "Comic Neue";
    }

    void fontFacesMapToInstalledFonts()
    {
        QFETCH(QString, face);
        QFETCH(QString, installed);
        RegisterFontSubstitutions(); // a second call must not stack the substitutes
        if (face != installed)       // Qt keeps substitutes in lower case
            QCOMPARE(QFont::substitutes(face).count(installed.toLower()), 1);
        // QFontInfo reports the family actually matched, which must be the expected installed
        // font.
        QCOMPARE(QFontInfo(QFont(face, 10)).family(), installed);
    }

    void proxyStyleForwardsAndOwnsBase()
    {
        // A separate Fusion style to compare the proxy's answers with.
        QScopedPointer<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        auto *proxy = new ProxyStyle(QStringLiteral("Fusion"));
        // QPointer turns null when the base style is deleted.
        QPointer<QStyle> base = proxy->baseStyle();
        QVERIFY(base);
        QCOMPARE(base->objectName(), fusion->objectName());
        QCOMPARE(proxy->pixelMetric(QStyle::PM_ButtonMargin),
                 fusion->pixelMetric(QStyle::PM_ButtonMargin));
        QCOMPARE(proxy->styleHint(QStyle::SH_DialogButtonLayout),
                 fusion->styleHint(QStyle::SH_DialogButtonLayout));
        delete proxy;
        // Deleting the proxy deleted its base style too.
        QVERIFY(base.isNull());

        // An unknown name still gives a working style.
        ProxyStyle unknown(QStringLiteral("no-such-style"));
        // An unknown name still yields a base style with usable metrics.
        QVERIFY(unknown.baseStyle());
        QVERIFY(unknown.pixelMetric(QStyle::PM_ButtonMargin) >= 0);
    }

    void deletedRegistryIsNotHandedOut()
    {
        StyleRegistry *registry = StyleRegistry::Instance();
        QPointer<QStyle> style = registry->Style();
        delete registry;
        // Deleting the registry deletes its style.
        QVERIFY(style.isNull());
        // After deletion Instance builds a new registry instead of handing out the deleted one,
        // and its defaults are there again.
        StyleRegistry *again = StyleRegistry::Instance();
        QVERIFY(again);
        QVERIFY(StyleRegistry::Get(StyleKey::gWordSettings).isValid());
        delete again;
    }
};

// QTEST_MAIN creates a QApplication, which the styles and font queries need.
QTEST_MAIN(tst_StyleRegistry)
#include "tst_styleregistry.moc"
