/*
 * Checks that a SymbolId packs up to eight bytes of text into a 64-bit value whose lowest byte
 * holds the first character. The packing rows build an id from text of a given length and check
 * the value, the text read back, a rebuild from the value alone and the byte layout. The order
 * rows check that the comparison operators agree with each other. The last test checks that an id
 * is exactly eight bytes, has no terminator, and never reads or writes past those eight bytes.
 */
#include "norvane/norvane.h"

#include <QtTest>

using SymbolId = Norvane::Symbol::SymbolId;

class tst_SymbolId : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void packing_data();
    void packing();
    void order_data();
    void order();
    void eightBytesHaveNoTerminator();
};

// Each row gives the input text, the value it must pack to and the text read back. The first byte
// goes into bits 0 to 7, so "A1" puts 'A' (0x41) low and '1' (0x31) above it, giving 0x3141.
void tst_SymbolId::packing_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<quint64>("value");
    QTest::addColumn<QByteArray>("stored");

    QTest::newRow("A1") << QByteArray("A1") << quint64(0x3141) << QByteArray("A1");
    QTest::newRow("image id") << QByteArray("0") << quint64(0x30) << QByteArray("0");
    QTest::newRow("no-symbol id") << QByteArray("-1") << quint64(0x312d) << QByteArray("-1");
    // Empty text packs to zero and reads back empty, which the order row "null < anything" depends
    // on.
    QTest::newRow("empty") << QByteArray() << quint64(0) << QByteArray();
    QTest::newRow("eight bytes") << QByteArray("Aa12345Z") << quint64(0x5a35343332316141)
                                 << QByteArray("Aa12345Z");
    // Only eight bytes fit, so the ninth is dropped and the value equals the packing of
    // "ABCDEFGH".
    QTest::newRow("nine bytes keep eight")
        << QByteArray("ABCDEFGHI") << quint64(0x4847464544434241) << QByteArray("ABCDEFGH");
    // U+13000 is four bytes of UTF-8; two of them fill the id exactly.
    QTest::newRow("utf-8") << QByteArray("\xf0\x93\x80\x80\xf0\x93\x80\x81")
                           << quint64(0x818093f0808093f0)
                           << QByteArray("\xf0\x93\x80\x80\xf0\x93\x80\x81");
}

void tst_SymbolId::packing()
{
    QFETCH(QByteArray, text);
    QFETCH(quint64, value);
    QFETCH(QByteArray, stored);

    // The explicit length is passed so that the test does not depend on a terminating zero byte.
    const SymbolId id = SymbolId::FromText(text.constData(), size_t(text.size()));
    QCOMPARE(quint64(id.Value()), value);
    QCOMPARE(QByteArray::fromStdString(id.Text()), stored);
    // Building an id from the bare value must give the same id, so the value carries the whole
    // content.
    QCOMPARE(SymbolId::FromValue(value), id);
    // The bytes are the little-endian image of the value, whatever the host order.
    for (int i = 0; i < 8; ++i)
        QCOMPARE(int(id.bytes[i]), int((value >> (8 * i)) & 0xff));
    // The one-argument overload works out the length itself, so it is only compared for text with
    // no embedded zero byte.
    if (!text.contains('\0'))
        QCOMPARE(SymbolId::FromText(text.constData()), id);
}

void tst_SymbolId::order_data()
{
    QTest::addColumn<QByteArray>("lower");
    QTest::addColumn<QByteArray>("higher");

    // Every row with different lengths puts the shorter text lower, whatever its bytes. The last
    // row makes 0x80 sort above 'z', so bytes compare unsigned.
    QTest::newRow("A1 < A10") << QByteArray("A1") << QByteArray("A10");
    QTest::newRow("B1 < A10") << QByteArray("B1") << QByteArray("A10");
    QTest::newRow("A1 < B1") << QByteArray("A1") << QByteArray("B1");
    QTest::newRow("Z9 < A10") << QByteArray("Z9") << QByteArray("A10");
    QTest::newRow("A2 < A1 with more bytes") << QByteArray("A2") << QByteArray("A1a");
    QTest::newRow("null < anything") << QByteArray() << QByteArray("0");
    QTest::newRow("high bit is unsigned") << QByteArray("zzzzzzzz") << QByteArray("zzzzzzz\x80");
}

// All six operators are checked on each pair so that none of them disagrees with operator<.
void tst_SymbolId::order()
{
    QFETCH(QByteArray, lower);
    QFETCH(QByteArray, higher);

    const SymbolId a = SymbolId::FromText(lower.constData(), size_t(lower.size()));
    const SymbolId b = SymbolId::FromText(higher.constData(), size_t(higher.size()));
    QVERIFY(a < b);
    QVERIFY(b > a);
    QVERIFY(a != b);
    QVERIFY(!(b < a));
    QVERIFY(a <= b && !(a >= b));
    // Rebuilding an id from the same bytes gives an equal id, so equality depends only on content.
    QVERIFY(a == SymbolId::FromText(lower.constData(), size_t(lower.size())));
}

void tst_SymbolId::eightBytesHaveNoTerminator()
{
    // An id sits next to other data in a record; its text must stop after eight bytes.
    struct
    {
        SymbolId id;
        char after[8];
    } record;
    // The filler bytes contain no zero, so a Text() that scanned for a terminator would run into
    // them and return more than eight characters.
    memset(record.after, 'X', sizeof record.after);
    record.id = SymbolId::FromText("HIJKLMNOPQ");
    QCOMPARE(record.id.Length(), size_t(8));
    QCOMPARE(record.id.Text(), std::string("HIJKLMNO"));

    // A source that is not terminated within eight bytes is not read past them.
    const char exact[8] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
    // `exact` has no terminator, so the one-argument FromText must stop after eight bytes.
    QCOMPARE(SymbolId::FromText(exact).Text(), std::string("ABCDEFGH"));
    // A null pointer gives the default-constructed id.
    QCOMPARE(SymbolId::FromText(nullptr), SymbolId{});
    QCOMPARE(sizeof(SymbolId), size_t(8));
    // WordGlyph is expected to take exactly one pointer plus one eight-byte id.
    QCOMPARE(sizeof(WordGlyph), sizeof(void *) + 8);
}

QTEST_GUILESS_MAIN(tst_SymbolId)
#include "tst_symbolid.moc"
