/*
 * Tests the shared helpers: the PropertyKey name table and its bounds, IsYes, NewText copying, the
 * online translator URLs and ImageDifference. The image rows build small filled images and compare
 * them in both orders. Together they fix how ImageDifference counts differing 32-bit words, which
 * columns it reads and what it divides by. Out-of-range keys, null images and null text must give
 * null, empty or zero results.
 */
#include "commonhelpers.h"
#include "stringproperty.h"

#include <QImage>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace {

QImage filled(int w, int h, QImage::Format format, uint value)
{
    QImage image(w, h, format);
    image.fill(value);
    return image;
}

// A copy with the pixels of one column changed.
QImage withColumnChanged(const QImage &image, int column)
{
    // copy() leaves the shared source image untouched for other rows. setPixel writes opaque green
    // into every row of the chosen column.
    QImage changed = image.copy();
    for (int y = 0; y < changed.height(); ++y)
        changed.setPixel(column, y, 0xff00ff00u);
    return changed;
}

} // namespace

class tst_CommonHelpers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void propertyKey_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QByteArray>("key");
        // Expected names in table order. PropertyKeyCount must equal this array's length for the
        // loop to stay inside it.
        const char *const keys[]
            = {"PATH",   "FILE_PATH",   "NAME",        "USER", "PASS", "VERSION",
               "AUTHOR", "DESCRIPTION", "SPRITE_PATH", "AUTO", "Y",    "N"};
        for (int i = 0; i < PropertyKeyCount; ++i)
            QTest::newRow(keys[i]) << i << QByteArray(keys[i]);
    }

    void propertyKey()
    {
        QFETCH(int, index);
        QFETCH(QByteArray, key);
        QCOMPARE(QByteArray(PropertyKey(index)), key);
    }

    void propertyKeyOutsideTable()
    {
        // The indexes just outside 0 to PropertyKeyCount - 1 at both ends return null.
        QCOMPARE(PropertyKey(-1), static_cast<const char *>(nullptr));
        QCOMPARE(PropertyKey(PropertyKeyCount), static_cast<const char *>(nullptr));
        // Such a key is refused by a string bag instead of being read.
        StringProperty bag;
        QCOMPARE(bag.Set(PropertyKey(42), "x"), 0x10000);
        // The table's keys work as content keys of a string bag.
        QCOMPARE(bag.Set(PropertyKey(KeyName), "demo"), 0);
        // Reads the value back by the literal text that the table gave for KeyName.
        QCOMPARE(bag.Value("NAME"), "demo");
    }

    // Only the exact one-byte text Y counts as yes. Lower case, longer words, a trailing space,
    // empty text and null all give false.
    void isYes_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("isNull");
        QTest::addColumn<bool>("expected");
        QTest::newRow("Y") << QByteArray("Y") << false << true;
        QTest::newRow("y") << QByteArray("y") << false << false;
        QTest::newRow("Yes") << QByteArray("Yes") << false << false;
        QTest::newRow("N") << QByteArray("N") << false << false;
        QTest::newRow("empty") << QByteArray("") << false << false;
        QTest::newRow("Y with space") << QByteArray("Y ") << false << false;
        QTest::newRow("null") << QByteArray() << true << false;
    }

    void isYes()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, isNull);
        QFETCH(bool, expected);
        // The isNull column turns the null row into a real null pointer, since constData of a null
        // QByteArray still points at an empty string.
        QCOMPARE(IsYes(isNull ? nullptr : text.constData()), expected);
    }

    void newText()
    {
        // Only the given bytes are copied, a zero inside them included, and a zero follows.
        const char source[] = {'a', 0, 'b', 'c', 'd'};
        // Reads four bytes: the three copied ones ('a', 0, 'b') plus the zero NewText adds after
        // them.
        std::unique_ptr<char[]> part(NewText(source, 3));
        QCOMPARE(QByteArray(part.get(), 4), QByteArray("a\0b\0", 4));
        // A null source with length 0 still gives an allocated empty string. The one-argument form
        // given null returns null instead.
        std::unique_ptr<char[]> none(NewText(nullptr, 0));
        QVERIFY(none && none[0] == 0);
        std::unique_ptr<char[]> whole(NewText("text"));
        QCOMPARE(whole.get(), "text");
        QCOMPARE(NewText(nullptr), static_cast<char *>(nullptr));
    }

    void onlineTranslatorUrl()
    {
        QCOMPARE(QUrl(OnlineTranslatorUrl(0)).host(), QStringLiteral("translate.google.com"));
        QCOMPARE(QUrl(OnlineTranslatorUrl(1)).host(), QStringLiteral("www.bing.com"));
        // Kinds 0 to 3 must all give valid https URLs, and the URL itself is printed if a check
        // fails.
        for (int kind : {0, 1, 2, 3}) {
            const QUrl url(OnlineTranslatorUrl(kind));
            QVERIFY2(url.isValid() && url.scheme() == QLatin1String("https"),
                     OnlineTranslatorUrl(kind));
        }
        QCOMPARE(OnlineTranslatorUrl(7), "");
        QCOMPARE(OnlineTranslatorUrl(-1), "");
    }

    void imageDifference_data()
    {
        QTest::addColumn<QImage>("a");
        QTest::addColumn<QImage>("b");
        QTest::addColumn<float>("expected");

        // A 4 by 4 ARGB32 image has 16-byte lines, four words each and 64 bytes in all, which sets
        // the denominators below.
        const QImage grey = filled(4, 4, QImage::Format_ARGB32, 0xff808080u);
        QTest::newRow("same image") << grey << grey << 0.0f;
        // 3 of the 4 words of each of the 4 lines, over 64 bytes.
        QTest::newRow("differ everywhere")
            << grey << filled(4, 4, QImage::Format_ARGB32, 0xff000000u) << 12.0f / 64;
        QTest::newRow("first column") << grey << withColumnChanged(grey, 0) << 4.0f / 64;
        // Changing only column 3 gives 0, so the last word of each line is never compared. That is
        // why the all-different row counts 3 words per line.
        QTest::newRow("last column is not compared") << grey << withColumnChanged(grey, 3) << 0.0f;
        // Common rows equal, the extra 32 bytes count as 8 words, over the smaller 32 bytes.
        QTest::newRow("other height")
            << grey << filled(4, 2, QImage::Format_ARGB32, 0xff808080u) << 8.0f / 32;
        // 8-bit lines of 8 bytes: one word compared per line.
        QTest::newRow("grayscale") << filled(8, 2, QImage::Format_Grayscale8, 10)
                                   << filled(8, 2, QImage::Format_Grayscale8, 200) << 2.0f / 16;
        // With one word per line and the last word skipped, nothing is compared, so different
        // pixels still give 0.
        QTest::newRow("one pixel wide") << filled(1, 3, QImage::Format_ARGB32, 1)
                                        << filled(1, 3, QImage::Format_ARGB32, 2) << 0.0f;
        // An empty image on either side gives 0.
        QTest::newRow("empty image") << QImage() << grey << 0.0f;
    }

    void imageDifference()
    {
        QFETCH(QImage, a);
        QFETCH(QImage, b);
        QFETCH(float, expected);
        // Both orders must agree, so the result does not depend on which image is taller.
        QCOMPARE(ImageDifference(&a, &b), expected);
        QCOMPARE(ImageDifference(&b, &a), expected);
    }

    void imageDifferenceOfNull()
    {
        const QImage image = filled(4, 4, QImage::Format_RGB32, 0);
        QCOMPARE(ImageDifference(nullptr, &image), 0.0f);
        QCOMPARE(ImageDifference(&image, nullptr), 0.0f);
    }
};

QTEST_GUILESS_MAIN(tst_CommonHelpers)
#include "tst_commonhelpers.moc"
