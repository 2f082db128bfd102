/*
 * Runs the OCR plug-in and the five packs through the application's own glyph manager singleton
 * and reads rendered text back. initTestCase calls every entry, then every init, then finalizes
 * the manager, so each test sees one fully started set-up. cleanupTestCase destroys the plug-ins
 * in the same order before releasing the manager. The hieroglyph test draws signs with system
 * fonts and scores the recognised symbol ids against the drawn ones; the Greek test compares
 * recognised text word for word.
 */
#include "languagepack.h"
#include "ocrresults.h"
#include "qglyphmanager.h"
#include "stringproperty.h"
#include "tesseractocr.h"

#include "norvane/norvane.h"

#include <QElapsedTimer>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QtTest>

// The packs and the OCR plug-in together, as start-up wires them: pictures drawn here
// from fonts are read back through the pack data (the hieroglyph recogniser from the
// resources, Ancient Greek from Debian's data found through the pack's marker).

namespace {

// A sign's code as the pack names its symbol, and its Unicode code point.
struct Sign
{
    const char *code;
    char32_t cp;
};

// Every twentieth sign of the list and two variants: all categories but the hieratic
// one (which has no code point).
const Sign Signs[]
    = {{"A1", 0x13000},   {"A21", 0x13019},  {"A41", 0x1302F}, {"A61", 0x13046}, {"C7", 0x13063},
       {"D3", 0x13078},   {"D23", 0x1308D},  {"D43", 0x130A4}, {"D63", 0x130C5}, {"E16", 0x130E3},
       {"E37", 0x130FC},  {"F17", 0x13110},  {"F37", 0x13126}, {"G4", 0x13142},  {"G21", 0x13158},
       {"G40", 0x1316E},  {"H6", 0x13184},   {"I14", 0x13199}, {"M2", 0x131B0},  {"M21", 0x131D0},
       {"M41", 0x131EB},  {"N17", 0x131FF},  {"N34", 0x13214}, {"O7", 0x1325E},  {"O27", 0x13279},
       {"O47", 0x13294},  {"Q4", 0x132AB},   {"R17", 0x132C4}, {"S9", 0x132DB},  {"S29", 0x132F4},
       {"T3", 0x13309},   {"T21", 0x13321},  {"U5", 0x13337},  {"U25", 0x1334E}, {"V2", 0x1336C},
       {"V22", 0x13394},  {"W2", 0x133B0},   {"W19", 0x133C7}, {"Y5", 0x133E0},  {"Aa2", 0x1340E},
       {"Aa22", 0x13424}, {"G26A", 0x1315E}, {"N35A", 0x13217}};

// 43 signs at 11 per line give lines of 11, 11, 11 and 10 signs.
const int SignsPerLine = 11;

// addApplicationFont returns -1 when the file cannot be loaded; the family list is then empty and
// value(0) gives an empty name, which callers check.
QFont loadFont(const QString &file, int pixelSize)
{
    const int id = QFontDatabase::addApplicationFont(file);
    QFont font(QFontDatabase::applicationFontFamilies(id).value(0));
    font.setPixelSize(pixelSize);
    return font;
}

QImage renderLines(const QStringList &lines, const QFont &font)
{
    const QFontMetrics metrics(font);
    const int lineHeight = metrics.lineSpacing() * 3 / 2;
    int width = 0;
    for (const QString &line : lines)
        width = qMax(width, metrics.horizontalAdvance(line));
    QImage image(width + 80, 80 + lineHeight * lines.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(40, 40 + metrics.ascent() + i * lineHeight, lines[i]);
    return image;
}

// The bytes are copied with their full size, which adds a terminating zero, and reading back
// through constData stops at the first zero byte, so the text ends where the id's non-zero bytes
// do.
QByteArray idText(const Norvane::Symbol::SymbolId &id)
{
    return QByteArray(reinterpret_cast<const char *>(id.bytes), sizeof id.bytes).constData();
}

// Signs in the same order in both sequences (longest common subsequence): a missed or
// split sign costs only itself.
int matching(const QList<QByteArray> &want, const QList<QByteArray> &got)
{
    // n[i][j] holds the longest common subsequence of the first i wanted and first j read codes;
    // row and column 0 stay zero. For want A B C and got A X C the result is 2.
    QVector<QVector<int>> n(want.size() + 1, QVector<int>(got.size() + 1));
    for (int i = 1; i <= want.size(); ++i)
        for (int j = 1; j <= got.size(); ++j)
            n[i][j]
                = want[i - 1] == got[j - 1] ? n[i - 1][j - 1] + 1 : qMax(n[i - 1][j], n[i][j - 1]);
    return n[want.size()][got.size()];
}

typedef int (*EntryPoint)(Norvane::GlyphManager *);
// The three tables list the OCR plug-in and the five packs in the same order.
const EntryPoint Entries[]
    = {Tesseract_GlyphPluginEntry, Hieroglyph_GlyphPluginEntry, African_GlyphPluginEntry,
       Pacific_GlyphPluginEntry,   Asian_GlyphPluginEntry,      European_GlyphPluginEntry};
const EntryPoint Inits[]
    = {Tesseract_GlyphPluginInit, Hieroglyph_GlyphPluginInit, African_GlyphPluginInit,
       Pacific_GlyphPluginInit,   Asian_GlyphPluginInit,      European_GlyphPluginInit};
const EntryPoint Destroys[]
    = {Tesseract_GlyphPluginDestroy, Hieroglyph_GlyphPluginDestroy, African_GlyphPluginDestroy,
       Pacific_GlyphPluginDestroy,   Asian_GlyphPluginDestroy,      European_GlyphPluginDestroy};

} // namespace

class tst_PackRecognition : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void languagesAfterStartUp();
    void hieroglyphs_data();
    void hieroglyphs();
    void ancientGreek();

private:
    // The singleton shared by every test; it is released only in cleanupTestCase.
    qGlyphManager *m_manager = nullptr;
};

void tst_PackRecognition::initTestCase()
{
    // Test mode goes on before the manager is created so any standard paths it reads point into
    // test locations.
    QStandardPaths::setTestModeEnabled(true);
    m_manager = qGlyphManager::Instance();
    QElapsedTimer timer;
    timer.start();
    // All entries run before any init, and Finalize only after both.
    for (EntryPoint entry : Entries)
        QCOMPARE(entry(m_manager), 0);
    for (EntryPoint init : Inits)
        QCOMPARE(init(m_manager), 0);
    qInfo("entries and inits of the OCR and the five packs: %lld ms", timer.elapsed());
    QCOMPARE(qGlyphManager::Finalize(), 0);
    QVERIFY(TesseractOcr::Instance());
}

void tst_PackRecognition::cleanupTestCase()
{
    // Destroys in the same order as start-up, then releases the singleton.
    for (EntryPoint destroy : Destroys)
        QCOMPARE(destroy(m_manager), 0);
    qGlyphManager::Release();
}

void tst_PackRecognition::languagesAfterStartUp()
{
    Norvane::Language *hiero = m_manager->GetLanguage("HieroGlyph");
    QVERIFY(hiero);
    QCOMPARE(hiero->GetFlags(), 0);
    QCOMPARE(hiero->GetCode(), "egy");
    int categories = 0;
    // Counts categories by probing indices from 0 until one is missing, so this relies on indices
    // without gaps.
    for (int i = 0; hiero->FindCategory(&i); ++i)
        ++categories;
    QCOMPARE(categories, 27);
    int symbols = 0;
    // Walks the symbol list through Next, which must end in nullptr.
    for (Norvane::Symbol *s = hiero->FirstSymbol(); s; s = s->Next())
        ++symbols;
    QCOMPARE(symbols, 820);

    Norvane::Language *greek = m_manager->GetLanguage("Ancient Greek");
    QVERIFY(greek);
    QCOMPARE(greek->GetFlags(), 3);
    QCOMPARE(greek->GetCode(), "grc");
    // Six infos: the OCR and the five packs.
    QCOMPARE(m_manager->PluginInfos().size(), 6);
    // One maker stands behind every plug-in: the OCR and the packs name the same author.
    for (const auto *info : m_manager->PluginInfos())
        QCOMPARE(info->Value("AUTHOR"), m_manager->PluginInfos().front()->Value("AUTHOR"));

    // Languages whose data is neither installed nor downloaded are reported at the switch.
    if (!QFile::exists(QStringLiteral("/usr/share/tesseract-ocr/5/tessdata/swa.traineddata")))
        QCOMPARE(TesseractOcr::Instance()->SetLanguage("Swahili", nullptr), 0xd000000);
}

// Each row names a system font file and a pixel size; the font must be installed or the test fails
// at loading.
void tst_PackRecognition::hieroglyphs_data()
{
    QTest::addColumn<QString>("fontFile");
    QTest::addColumn<int>("pixelSize");
    const QString gardiner
        = QStringLiteral("/usr/share/fonts/truetype/ancient-scripts/Gardiner_hint.ttf");
    QTest::newRow("Gardiner 64 px") << gardiner << 64;
    QTest::newRow("Gardiner 96 px") << gardiner << 96;
    QTest::newRow("Aegyptus 64 px")
        << QStringLiteral("/usr/share/fonts/truetype/ancient-scripts/AegyptusR_hint.ttf") << 64;
    QTest::newRow("Gardiner 40 px") << gardiner << 40;
}

void tst_PackRecognition::hieroglyphs()
{
    QFETCH(QString, fontFile);
    QFETCH(int, pixelSize);
    const QFont font = loadFont(fontFile, pixelSize);
    QVERIFY(!font.family().isEmpty());

    QStringList lines;
    QList<QByteArray> want;
    // Signs are joined by single spaces and a new line starts every SignsPerLine signs; want keeps
    // the codes in drawing order.
    for (int i = 0; i < int(std::size(Signs)); ++i) {
        if (i % SignsPerLine == 0)
            lines << QString();
        else
            lines.last() += QLatin1Char(' ');
        lines.last() += QString::fromUcs4(&Signs[i].cp, 1);
        want << Signs[i].code;
    }

    TesseractOcr *ocr = TesseractOcr::Instance();
    Norvane::Language *hiero = m_manager->GetLanguage("HieroGlyph");
    // The language object is passed along so candidates can be that language's own symbols.
    QCOMPARE(ocr->SetLanguage("HieroGlyph", hiero), 0);
    QCOMPARE(ocr->SetImage(renderLines(lines, font)), 0);
    Norvane::Glyph *glyphs = nullptr;
    OcrTextBlock *blocks = nullptr;
    QCOMPARE(ocr->Recognize(nullptr, &glyphs, &blocks, 0), 0);
    // Hieroglyphs come back as glyphs only, with no text blocks.
    QVERIFY(!blocks);

    QList<QByteArray> got;
    int withOutline = 0;
    while (glyphs) {
        // The next pointer is read before the glyph is deleted, since the chain is freed as it is
        // walked.
        Norvane::Glyph *next = glyphs->GetNext();
        // Only glyphs with a candidate add to got, and the first candidate counts as the reading.
        if (GlyphCandidate *best = glyphs->GetCandidates()) {
            // The candidates are the language's own symbols, pictures and all.
            QCOMPARE(best->symbol->GetLanguage(), hiero);
            got << idText(*best->symbol->GetId());
        }
        // Counts glyphs whose outline has at least two points.
        if (GlyphPoint *p = glyphs->GetPoints(); p && p->next)
            ++withOutline;
        delete glyphs;
        glyphs = next;
    }
    // Scored by common subsequence, so one missed or extra glyph costs one match: 39 of 43 gives
    // 90.7% and passes, 38 gives 88.4% and fails.
    const int right = matching(want, got);
    const double accuracy = double(right) / want.size();
    qInfo("%s: %d of %d signs read right (%.1f%%), %d glyphs", QTest::currentDataTag(), right,
          int(want.size()), 100 * accuracy, int(got.size()));
    // Every read glyph should carry an outline.
    QVERIFY(withOutline >= got.size());
    QVERIFY2(accuracy >= 0.9,
             qPrintable(QStringLiteral("read: ") + QString::fromLatin1(got.join(' '))));
}

// Ancient Greek comes back as text blocks with no glyphs.
void tst_PackRecognition::ancientGreek()
{
    const QFont font
        = loadFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"), 44);
    const QStringList lines = {QStringLiteral("Μῆνιν ἄειδε θεὰ Πηληϊάδεω Ἀχιλῆος"),
                               QStringLiteral("οὐλομένην, ἣ μυρί᾽ Ἀχαιοῖς ἄλγε᾽ ἔθηκε")};
    TesseractOcr *ocr = TesseractOcr::Instance();
    QCOMPARE(ocr->SetLanguage("Ancient Greek", m_manager->GetLanguage("Ancient Greek")), 0);
    QCOMPARE(ocr->SetImage(renderLines(lines, font)), 0);
    Norvane::Glyph *glyphs = nullptr;
    OcrTextBlock *blocks = nullptr;
    QCOMPARE(ocr->Recognize(nullptr, &glyphs, &blocks, 0), 0);
    QVERIFY(!glyphs);
    QString text;
    // Each block goes in front of the text read so far, so the list's last block ends up first.
    for (const OcrTextBlock *b = blocks; b; b = b->next)
        text.prepend(QString::fromUtf8(b->text, b->length) + QLatin1Char(' '));
    OcrResults::freeBlocks(blocks);
    // Compare words; the apostrophe of elision comes back as any of its look-alikes.
    auto words = [](QString s) {
        s.replace(QChar(0x1FBD), QLatin1Char('\'')).replace(QChar(0x2019), QLatin1Char('\''));
        s.replace(QChar(0x02BC), QLatin1Char('\''));
        // NFC and whitespace simplification make composed and decomposed accents and line breaks
        // compare equal.
        return s.normalized(QString::NormalizationForm_C).simplified();
    };
    QCOMPARE(words(text), words(lines.join(QLatin1Char(' '))));
}

QTEST_MAIN(tst_PackRecognition)
#include "tst_packrecognition.moc"
