/*
 * Tests a language and its symbols. Symbols are kept in a chain ordered by id and created on first
 * lookup. The language code is cut to eight bytes, and categories are kept in a numbered list. The
 * tests also cover groups, the glyph and word factories, fonts and the reserved symbol ids. Most
 * of the file covers symbol pictures, added from bytes, from files or from the program's own
 * resources. Outside pictures are decoded and checked when they are added, while resource pictures
 * stay encoded until the first GetPixmap, and pictures can be reached only from the GUI thread.
 * Helpers build PNG bytes in memory, a PNG cut in half, and a mapping of the shipped resource.
 */
#include "qglyph.h"
#include "qglyphword.h"
#include "qlanguage.h"
#include "qsymbol.h"

#include "threadrun.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using SymbolId = Norvane::Symbol::SymbolId;

namespace {

// Encodes a picture filled with one colour into PNG bytes in memory.
QByteArray Png(int width, int height, Qt::GlobalColor colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A picture whose header reads (format, size) but whose body stops half way.
QByteArray TruncatedPng()
{
    QImage image(48, 48, QImage::Format_RGB32);
    // The fixed seed makes the bytes the same on every run. Random pixels barely compress, so
    // cutting the file in half lands inside the pixel data rather than past it.
    QRandomGenerator noise(7);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, noise.generate());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.left(bytes.size() / 2);
}

// A sign picture of the test program's own resources (64 x 64).
const char ShippedPicture[] = ":/pictures/G1.png";

// Where a sign picture comes from when it is added.
enum Source { Bytes, File, ShippedBytes, ShippedPath };

// Hands the shipped picture's bytes over where they lie, as the hieroglyph pack does.
int AddShippedBytes(qSymbol *symbol, unsigned short key)
{
    // Maps the resource so its bytes are passed without a copy. A result of -1 marks a failure to
    // open or map the file, not a result from the symbol.
    QFile file(QString::fromLatin1(ShippedPicture));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return -1;
    uchar *bytes = file.map(0, file.size());
    if (!bytes)
        return -1;
    const int result
        = symbol->AddPixmapData(key, reinterpret_cast<const char *>(bytes), int(file.size()));
    file.unmap(bytes);
    return result;
}

// Follows the symbol chain from FirstSymbol through Next and collects each id's text in chain
// order.
QStringList Chain(Norvane::Language &language)
{
    QStringList ids;
    for (Norvane::Symbol *s = language.FirstSymbol(); s; s = s->Next())
        ids << QString::fromStdString(s->GetId()->Text());
    return ids;
}

} // namespace

class tst_Language : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void symbolChain_data();
    void symbolChain();
    void code_data();
    void code();
    void categories();
    void groupAndFactories();
    void pictures();
    void pictureSources_data();
    void pictureSources();
    void picturesOnTheGuiThreadOnly();
    void fonts();
    void reservedSymbols();
};

void tst_Language::symbolChain_data()
{
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("chain");

    QTest::newRow("none") << QStringList{} << QStringList{};
    // The chain follows SymbolId order, where A10 comes after B1 although it sorts before B1 as
    // text.
    QTest::newRow("id order, not text order")
        << QStringList{"B1", "A10", "A1"} << QStringList{"A1", "B1", "A10"};
    QTest::newRow("re-added ids are not doubled")
        << QStringList{"A2", "A1", "A2", "Z9", "A1", "A100"}
        << QStringList{"A1", "A2", "Z9", "A100"};
    QTest::newRow("new smallest and largest")
        << QStringList{"M5", "A1", "Z99"} << QStringList{"A1", "M5", "Z99"};
}

void tst_Language::symbolChain()
{
    QFETCH(QStringList, added);
    QFETCH(QStringList, chain);

    qLanguage language("HieroGlyph");
    for (const QString &text : added) {
        const SymbolId id = SymbolId::FromText(text.toStdString());
        // GetSymbol creates the symbol on first use and returns the same one after that, while
        // FindSymbol only looks it up.
        Norvane::Symbol *symbol = language.GetSymbol(&id);
        QVERIFY(symbol);
        QCOMPARE(*symbol->GetId(), id);
        QCOMPARE(symbol->GetLanguage(), &language);
        QCOMPARE(language.FindSymbol(&id), symbol);
        QCOMPARE(language.GetSymbol(&id), symbol);
    }
    QCOMPARE(Chain(language), chain);
    const SymbolId absent = SymbolId::FromText("Q1");
    QVERIFY(!language.FindSymbol(&absent));
    QVERIFY(!language.GetSymbol(nullptr));
}

void tst_Language::code_data()
{
    QTest::addColumn<QByteArrayList>("codes");
    QTest::addColumn<QByteArray>("stored");

    QTest::newRow("short after long") << QByteArrayList{"abcdefgh", "eng"} << QByteArray("eng");
    // A code longer than eight bytes is cut to its first eight.
    QTest::newRow("nine bytes keep eight") << QByteArrayList{"abcdefghi"} << QByteArray("abcdefgh");
    QTest::newRow("eight bytes stay terminated")
        << QByteArrayList{"12345678"} << QByteArray("12345678");
    // A null code clears the stored code back to empty.
    QTest::newRow("null clears") << QByteArrayList{"grc", QByteArray()} << QByteArray();
}

void tst_Language::code()
{
    QFETCH(QByteArrayList, codes);
    QFETCH(QByteArray, stored);

    qLanguage language("Greek");
    QCOMPARE(language.GetCode(), "");
    for (const QByteArray &code : codes)
        language.SetCode(code.isNull() ? nullptr : code.constData());
    QCOMPARE(QByteArray(language.GetCode()), stored);
}

void tst_Language::categories()
{
    qLanguage language("HieroGlyph");
    const int zero = 0;
    QVERIFY(!language.FindCategory(&zero));
    // Each new category takes the next index. Names are not merged, so a second "Woman" gets index
    // 2.
    LanguageCategory *men = language.AddCategory("Man and his occupations");
    LanguageCategory *women = language.AddCategory("Woman");
    LanguageCategory *again = language.AddCategory("Woman");
    QCOMPARE(men->index, 0);
    QCOMPARE(women->index, 1);
    QCOMPARE(again->index, 2);
    QCOMPARE(language.FindCategory(&zero), men);
    const int two = 2;
    const int seven = 7;
    QCOMPARE(language.FindCategory(&two), again);
    QVERIFY(!language.FindCategory(&seven));
    QVERIFY(!language.FindCategory(nullptr));
    // Categories returns the head of a list linked through next, in the order they were added.
    QCOMPARE(language.Categories(), men);
    QCOMPARE(men->next, women);

    const SymbolId id = SymbolId::FromText("A1");
    Norvane::Symbol *symbol = language.GetSymbol(&id);
    QCOMPARE(*symbol->GetCategory(), 0);
    // SetCategory returns the symbol itself, so calls can be chained.
    QCOMPARE(symbol->SetCategory(&two), symbol);
    QCOMPARE(*symbol->GetCategory(), 2);
}

void tst_Language::groupAndFactories()
{
    qLanguage language("English");
    QCOMPARE(language.GetName(), "English");
    QVERIFY(!language.GetGroup());
    QCOMPARE(language.GetFlags(), 3);
    // A null group gives 0x10000, setting the first group gives 0, and replacing it gives 0x20000
    // and stores the new name.
    QCOMPARE(language.SetGroup(nullptr), 0x10000);
    QCOMPARE(language.SetGroup("European"), 0);
    QCOMPARE(language.SetGroup("Europe"), 0x20000);
    QCOMPARE(language.GetGroup(), "Europe");

    const GlyphPoint second{3, 4, nullptr};
    const GlyphPoint first{1, 2, const_cast<GlyphPoint *>(&second)};
    std::unique_ptr<Norvane::Glyph> glyph(language.CreateGlyph(&first));
    // CreateGlyph copies the point list instead of keeping the caller's nodes.
    QVERIFY(glyph->GetPoints() != &first);
    QCOMPARE(glyph->GetPoints()->next->y, 4u);
    std::unique_ptr<Norvane::GlyphWord> word(language.CreateGlyphWord());
    QCOMPARE(word->GetLanguage(), &language);
    int position[2];
    // A new word has no position yet and reports -1.
    QCOMPARE(word->GetPosition(position)[0], -1);

    qLanguage unnamed(nullptr);
    QCOMPARE(unnamed.GetName(), "");
}

void tst_Language::pictures()
{
    qLanguage language("HieroGlyph");
    const SymbolId id = SymbolId::FromText("A1");
    auto *symbol = static_cast<qSymbol *>(language.GetSymbol(&id));
    QVERIFY(!symbol->GetPixmap(0));

    const QByteArray red = Png(4, 3, Qt::red);
    QCOMPARE(symbol->AddPixmapData(0, red.constData(), red.size()), 0);
    QCOMPARE(symbol->GetPixmap(0)->size(), QSize(4, 3));
    const QByteArray junk("no picture at all");
    // Data that does not decode gives 0x400 and leaves the existing picture in place, and so does
    // null data.
    QCOMPARE(symbol->AddPixmapData(0, junk.constData(), junk.size()), 0x400);
    QCOMPARE(symbol->AddPixmapData(0, nullptr, 0), 0x400);
    QCOMPARE(symbol->GetPixmap(0)->size(), QSize(4, 3));

    const QByteArray blue = Png(6, 5, Qt::blue);
    // Replacing a decoded picture gives 0x20000.
    QCOMPARE(symbol->AddPixmapData(0, blue.constData(), blue.size()), 0x20000);
    QCOMPARE(symbol->GetPixmap(0)->size(), QSize(6, 5));

    // Shipped pictures not asked for yet replace and are replaced like any other.
    const SymbolId otherId = SymbolId::FromText("A2");
    auto *pending = static_cast<qSymbol *>(language.GetSymbol(&otherId));
    QCOMPARE(AddShippedBytes(pending, 0), 0);
    QCOMPARE(pending->AddPixmapData(0, blue.constData(), blue.size()), 0x20000);
    QCOMPARE(pending->GetPixmap(0)->size(), QSize(6, 5));
    QCOMPARE(AddShippedBytes(pending, 1), 0);
    QCOMPARE(pending->AddPixmap(1, QPixmap(2, 2)), 0x20000);
    QCOMPARE(pending->GetPixmap(1)->size(), QSize(2, 2));
    QCOMPARE(AddShippedBytes(pending, 2), 0);
    // Junk bytes cannot displace an encoded shipped picture, which still decodes to 64x64 when it
    // is asked for.
    QCOMPARE(pending->AddPixmapData(2, junk.constData(), junk.size()), 0x400);
    QCOMPARE(pending->GetPixmap(2)->size(), QSize(64, 64));
    QCOMPARE(pending->AddPixmapData(3, red.constData(), red.size()), 0);
    // Shipped bytes can in turn replace a decoded picture, giving 0x20000.
    QCOMPARE(AddShippedBytes(pending, 3), 0x20000);
    QCOMPARE(pending->GetPixmap(3)->size(), QSize(64, 64));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.png"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(red);
    file.close();
    QCOMPARE(symbol->AddPixmapFile(7, path.toUtf8().constData()), 0);
    // A missing file gives 0x400 and adds no entry under that key.
    QCOMPARE(symbol->AddPixmapFile(8, "/no/such/file.png"), 0x400);
    QCOMPARE(symbol->GetPixmap(7)->size(), QSize(4, 3));
    QVERIFY(!symbol->GetPixmap(8));
    QCOMPARE(symbol->AddPixmap(7, QPixmap(2, 2)), 0x20000);
    QCOMPARE(symbol->GetPixmap(7)->size(), QSize(2, 2));
}

void tst_Language::pictureSources_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("result");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("lazy");

    const QByteArray valid = Png(4, 3, Qt::red);
    const QByteArray truncated = TruncatedPng();
    QTest::newRow("bytes of a picture") << int(Bytes) << valid << 0 << QSize(4, 3) << false;
    QTest::newRow("bytes of a truncated picture")
        << int(Bytes) << truncated << 0x400 << QSize() << false;
    // The first 33 bytes of a PNG are the 8-byte signature and the 25-byte IHDR chunk, so the size
    // can be read but there is no pixel data.
    QTest::newRow("bytes of a picture header only")
        << int(Bytes) << valid.left(33) << 0x400 << QSize() << false;
    QTest::newRow("bytes of no picture")
        << int(Bytes) << QByteArray("no picture at all") << 0x400 << QSize() << false;
    QTest::newRow("file of a picture") << int(File) << valid << 0 << QSize(4, 3) << false;
    QTest::newRow("file of a truncated picture")
        << int(File) << truncated << 0x400 << QSize() << false;
    QFile shipped(QString::fromLatin1(ShippedPicture));
    // Empty if the resource cannot be opened, which would make that row fail on size.
    const QByteArray copy = shipped.open(QIODevice::ReadOnly) ? shipped.readAll() : QByteArray();
    // A copy of the resource's bytes passed as plain data is decoded at once, unlike the resource
    // itself.
    QTest::newRow("copy of a shipped picture") << int(Bytes) << copy << 0 << QSize(64, 64) << false;
    QTest::newRow("shipped picture, its bytes")
        << int(ShippedBytes) << QByteArray() << 0 << QSize(64, 64) << true;
    QTest::newRow("shipped picture, its path")
        << int(ShippedPath) << QByteArray() << 0 << QSize(64, 64) << true;
}

// Pictures from outside the program are decoded whole when they are added, and refused when
// they do not decode; the program's own stay encoded until first shown.
void tst_Language::pictureSources()
{
    QFETCH(int, source);
    QFETCH(QByteArray, bytes);
    QFETCH(int, result);
    QFETCH(QSize, size);
    QFETCH(bool, lazy);

    qLanguage language("HieroGlyph");
    const SymbolId id = SymbolId::FromText("G1");
    auto *symbol = static_cast<qSymbol *>(language.GetSymbol(&id));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture.png"));
    switch (source) {
    case Bytes:
        QCOMPARE(symbol->AddPixmapData(0, bytes.constData(), bytes.size()), result);
        break;
    case File: {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        QCOMPARE(symbol->AddPixmapFile(0, path.toUtf8().constData()), result);
        break;
    }
    case ShippedBytes:
        QCOMPARE(AddShippedBytes(symbol, 0), result);
        break;
    case ShippedPath:
        QCOMPARE(symbol->AddPixmapFile(0, ShippedPicture), result);
        break;
    }
    // The bag holds decoded pictures only.
    QCOMPARE(symbol->Contains(0), result == 0 && !lazy);
    QPixmap *picture = symbol->GetPixmap(0);
    QCOMPARE(picture ? picture->size() : QSize(), size);
    QCOMPARE(symbol->Contains(0), result == 0);
}

void tst_Language::picturesOnTheGuiThreadOnly()
{
#ifndef QT_NO_DEBUG
    // A release build only logs warnings here, which this test expects.
    QSKIP("a debug build stops at the assertion instead");
#endif
    qLanguage language("HieroGlyph");
    const SymbolId id = SymbolId::FromText("G1");
    auto *symbol = static_cast<qSymbol *>(language.GetSymbol(&id));
    QCOMPARE(symbol->AddPixmapFile(0, ShippedPicture), 0);
    const SymbolId decodedId = SymbolId::FromText("A1");
    auto *decoded = static_cast<qSymbol *>(language.GetSymbol(&decodedId));
    QCOMPARE(decoded->AddPixmap(0, QPixmap(2, 2)), 0);

    // Another thread gets nothing, and changes nothing.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("GUI thread only.*G1")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("GUI thread only.*A1")));
    const auto elsewhere
        = RunOnThread([&] { return std::make_pair(symbol->GetPixmap(0), decoded->GetPixmap(0)); });
    QVERIFY(!elsewhere.first);
    QVERIFY(!elsewhere.second);
    // The refused call from the other thread did not decode the lazy picture.
    QVERIFY(!symbol->Contains(0));

    // Back on the test's own thread, both pictures are still there.
    QCOMPARE(symbol->GetPixmap(0)->size(), QSize(64, 64));
    QCOMPARE(decoded->GetPixmap(0)->size(), QSize(2, 2));
}

void tst_Language::fonts()
{
    qLanguage language("Ancient Greek");
    // Data that is not a font, and null data, give 0x400 and register no family.
    QCOMPARE(language.AddFont("not a font", 10), 0x400);
    QCOMPARE(language.AddFont(nullptr, 0), 0x400);
    QVERIFY(language.Fonts().isEmpty());

    // The font comes from a fixed system path, so the test is skipped when that file is not there.
    QFile font(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"));
    if (!font.open(QIODevice::ReadOnly))
        QSKIP("fonts-dejavu-core is not installed");
    const QByteArray data = font.readAll();
    QCOMPARE(language.AddFont(data.constData(), data.size()), 0);
    // The family name is read from the font data itself.
    QCOMPARE(language.Fonts(), QStringList{QStringLiteral("DejaVu Sans Mono")});
}

void tst_Language::reservedSymbols()
{
    // The reserved ids are checked for their text and for fixed numeric values.
    QCOMPARE(ImageSymbolId().Text(), std::string("0"));
    QCOMPARE(ImageSymbolId().Value(), quint64(0x30));
    QCOMPARE(NoSymbolId().Text(), std::string("-1"));
    QCOMPARE(NoSymbolId().Value(), quint64(0x312d));
    // NoSymbol returns the same object on every call, with a null id, no language and category 0.
    qSymbol *placeholder = NoSymbol();
    QVERIFY(placeholder);
    QVERIFY(placeholder->GetId()->IsNull());
    QVERIFY(!placeholder->GetLanguage());
    QCOMPARE(*placeholder->GetCategory(), 0);
    QCOMPARE(NoSymbol(), placeholder);
}

QTEST_MAIN(tst_Language)
#include "tst_language.moc"
