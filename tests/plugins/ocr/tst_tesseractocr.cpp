/*
 * Drives the Tesseract OCR plugin end to end against a fake glyph manager. Each test enters and
 * initialises the plugin in init() and destroys it in cleanup(), so the singleton returned by
 * Instance() is fresh every time. Language data comes from the installed system tessdata files,
 * either registered as bytes or handed out by the pack callbacks through the global pack, which
 * init() resets. Pages are drawn with Qt from installed fonts and recognised; the returned linked
 * lists of text blocks or glyphs are compared with what was drawn and then freed through
 * OcrResults. The choice-to-candidate conversion and the engine-mode choice are tested directly as
 * static helpers.
 */
#include "fakeglyphmanager.h"
#include "norvane/pluginentry.h"
#include "ocrresults.h"
#include "qglyph.h"
#include "tesseractocr.h"

#include <tesseract/publictypes.h>

#include <QFile>
#include <QFontDatabase>
#include <QPainter>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

namespace {

// initTestCase fails when the English or Ancient Greek data is missing from this folder.
const QString systemData = QStringLiteral("/usr/share/tesseract-ocr/5/tessdata/");

QByteArray SystemFile(const QString &name)
{
    QFile file(systemData + name);
    // A missing file reads as empty, which initTestCase checks for.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Data files handed out by the pack callbacks below, by language name.
struct Pack
{
    // Keyed by display name. PackOpen reads through operator[], which inserts an empty entry for
    // an unknown name, and an empty entry is served as a null pointer, so the engine searches the
    // tessdata folders.
    QMap<QByteArray, QByteArray> files;
    // Value that PackCheck returns for each language; value() gives 0 for a language with no
    // entry.
    QMap<QByteArray, int> checks;
    int opens = 0;
    int closes = 0;
} pack;

void PackOpen(const char *language, const char *, const char **data, int *size)
{
    ++pack.opens;
    const QByteArray &bytes = pack.files[language];
    *data = bytes.isEmpty() ? nullptr : bytes.constData();
    *size = bytes.size();
}

void PackClose(const char *, const char *)
{
    ++pack.closes;
}

// Passed as the check callback at registration; setLanguageFailures makes it return a nonzero code
// for Hindi, which SetLanguage then returns unchanged.
int PackCheck(const char *language)
{
    return pack.checks.value(language);
}

QFont LoadFont(const QString &file, int pixelSize)
{
    // If the font file cannot be added, the id yields no families and value(0) gives an empty
    // name, which initTestCase catches.
    const int id = QFontDatabase::addApplicationFont(file);
    QFont font(QFontDatabase::applicationFontFamilies(id).value(0));
    font.setPixelSize(pixelSize);
    return font;
}

// Lines of text drawn the way a scanned page looks to the engine: dark ink on white.
QImage RenderLines(const QStringList &lines, const QFont &font, QImage::Format format,
                   QColor ink = Qt::black, int width = 1201)
{
    const QFontMetrics metrics(font);
    // Lines sit one and a half line spacings apart, so an empty string leaves a gap wide enough to
    // split paragraphs.
    const int lineHeight = metrics.lineSpacing() * 3 / 2;
    // The page is drawn in ARGB32 whatever format is asked for and converted at the end, so the
    // conversion alone decides depth and row padding. With 40-pixel margins above and below, the
    // height is 80 plus one line height per line.
    QImage image(width, 40 + lineHeight * lines.size() + 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(ink);
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(40, 40 + metrics.ascent() + i * lineHeight, lines[i]);
    painter.end();
    return image.convertToFormat(format);
}

// The lines of every block, in list order.
QStringList BlockTexts(OcrTextBlock *blocks)
{
    QStringList texts;
    // A block holds its lines joined by newlines, so splitting each block and appending the parts
    // gives one flat list of lines across the whole chain.
    for (OcrTextBlock *b = blocks; b; b = b->next)
        texts += QString::fromUtf8(b->text, b->length).split('\n');
    return texts;
}

} // namespace

class tst_TesseractOcr : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void entryPoints();
    void recognizeText_data();
    void recognizeText();
    void blocksInReadingOrder_data();
    void blocksInReadingOrder();
    void recognizePolytonicGreek();
    void severalLanguages();
    void recognizeGlyphs();
    void choicesBecomeCandidates_data();
    void choicesBecomeCandidates();
    void engineModes_data();
    void engineModes();
    void legacyData();
    void setLanguageFailures_data();
    void setLanguageFailures();
    void sameNameKeepsLanguage();
    void pageErrors();
    void rectangle();

private:
    TesseractOcr *Ocr() { return TesseractOcr::Instance(); }
    void RegisterEnglish(const QString &source = QStringLiteral("pack"));
    void RegisterGreek();

    // Recreated for each test in init(); the plugin is entered with it and destroyed before it is
    // released.
    std::unique_ptr<FakeGlyphManager> m_manager;
    QByteArray m_eng, m_grc, m_osd;
    QFont m_latin, m_greek;
};

void tst_TesseractOcr::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    m_eng = SystemFile("eng.traineddata");
    m_grc = SystemFile("grc.traineddata");
    m_osd = SystemFile("osd.traineddata");
    QVERIFY(!m_eng.isEmpty());
    QVERIFY(!m_grc.isEmpty());
    m_latin = LoadFont("/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf", 40);
    m_greek = LoadFont("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", 44);
    QVERIFY(!m_latin.family().isEmpty());
    QVERIFY(!m_greek.family().isEmpty());
}

void tst_TesseractOcr::init()
{
    // The pack is global, so each test starts with no files, checks or counts.
    pack = Pack();
    m_manager = std::make_unique<FakeGlyphManager>();
    QCOMPARE(Tesseract_GlyphPluginEntry(m_manager.get()), 0);
    QCOMPARE(Tesseract_GlyphPluginInit(m_manager.get()), 0);
    // Instance() returns the plugin only after entry and init have both succeeded.
    QVERIFY(Ocr());
}

void tst_TesseractOcr::cleanup()
{
    QCOMPARE(Tesseract_GlyphPluginDestroy(m_manager.get()), 0);
    // The plugin is destroyed before the manager it was entered with goes away.
    m_manager.reset();
}

void tst_TesseractOcr::RegisterEnglish(const QString &source)
{
    if (source == "memory") {
        QCOMPARE(Ocr()->AddLanguageData("English", "eng", "traineddata", m_eng.constData(),
                                        m_eng.size()),
                 0);
    } else {
        // "disk": the pack has no bytes, so the tessdata folders are searched.
        if (source == "pack")
            pack.files["English"] = m_eng;
        // The "pack" and "disk" sources both register callbacks; they differ only in whether
        // pack.files holds the English bytes.
        QCOMPARE(
            Ocr()->AddLanguageFile("English", "eng", "traineddata", PackOpen, PackClose, PackCheck),
            0);
    }
}

void tst_TesseractOcr::RegisterGreek()
{
    pack.files["Ancient Greek"] = m_grc;
    QCOMPARE(Ocr()->AddLanguageFile("Ancient Greek", "grc", "traineddata", PackOpen, PackClose,
                                    PackCheck),
             0);
}

void tst_TesseractOcr::entryPoints()
{
    // A null manager is refused with a nonzero code.
    QCOMPARE(Tesseract_GlyphPluginEntry(nullptr), 0x50000);
    QCOMPARE(m_manager->ocrs.size(), std::size_t(1));
    QCOMPARE(m_manager->ocrs[0], static_cast<Norvane::GlyphOcr *>(Ocr()));
    QCOMPARE(Ocr()->GetName(), "Tesseract-3.2");
    QCOMPARE(m_manager->infos.size(), std::size_t(1));
    QCOMPARE(m_manager->infos[0]->name, "Tesseract OCR");
    QCOMPARE(m_manager->infos[0]->version, "3.4.0");
    // Entering the plugin also installs the file redirection.
    QVERIFY(FileRedirectionInstalled());

    TesseractOcr *first = Ocr();
    // A second entry returns a different code, registers no second OCR and keeps the same
    // instance.
    QCOMPARE(Tesseract_GlyphPluginEntry(m_manager.get()), 0x7000000);
    QCOMPARE(m_manager->ocrs.size(), std::size_t(1));
    QCOMPARE(Ocr(), first);

    QCOMPARE(Tesseract_GlyphPluginDestroy(m_manager.get()), 0);
    QVERIFY(!Ocr());
    // Destroying the plugin removes both the instance and the redirection.
    QVERIFY(!FileRedirectionInstalled());
    // The manager of this test is fresh again for cleanup().
    m_manager = std::make_unique<FakeGlyphManager>();
    QCOMPARE(Tesseract_GlyphPluginEntry(m_manager.get()), 0);
}

void tst_TesseractOcr::recognizeText_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("width");
    // budget is passed straight to Recognize; one row uses 40000 and the others 0.
    QTest::addColumn<int>("budget");

    QTest::newRow("registered bytes, 32-bit")
        << "memory" << int(QImage::Format_ARGB32) << 1200 << 0;
    // Rows of 24-bit and grey pictures are padded: the conversion to 32 bits must absorb it.
    QTest::newRow("pack callback, 24-bit, odd width")
        << "pack" << int(QImage::Format_RGB888) << 1201 << 40000;
    QTest::newRow("tessdata folder, grey, odd width")
        << "disk" << int(QImage::Format_Grayscale8) << 1203 << 0;
}

void tst_TesseractOcr::recognizeText()
{
    QFETCH(QString, source);
    QFETCH(int, format);
    QFETCH(int, width);
    QFETCH(int, budget);

    RegisterEnglish(source);
    // GetLanguages lists the registered names and ends with a null entry.
    QCOMPARE(Ocr()->GetLanguages()[0], "English");
    QVERIFY(!Ocr()->GetLanguages()[1]);
    QCOMPARE(Ocr()->SetLanguage("English", nullptr), 0);

    const QStringList lines = {"The quick brown fox jumps over", "the lazy dog near the river."};
    const QColor ink(20, 30, 160);
    const QImage page = RenderLines(lines, m_latin, QImage::Format(format), ink, width);
    QCOMPARE(Ocr()->SetImage(page), 0);
    // A rectangle covering the whole page.
    const OcrRect all{0, 0, unsigned(page.width()), unsigned(page.height())};
    Norvane::Glyph *glyphs = nullptr;
    OcrTextBlock *blocks = nullptr;
    QCOMPARE(Ocr()->Recognize(&all, &glyphs, &blocks, budget), 0);
    // For this language, recognition fills blocks and leaves glyphs null.
    QVERIFY(!glyphs);
    QVERIFY(blocks);
    QCOMPARE(BlockTexts(blocks), lines);

    QCOMPARE(blocks->family, "Arial"); // the LSTM engine names no fonts
    // Text is drawn from x = 40, with the first baseline at 40 plus the ascent, so the block's
    // corner must lie near those margins.
    QVERIFY(blocks->x >= 30 && blocks->x < 60);
    QVERIFY(blocks->y >= 30 && blocks->y < 70);
    QVERIFY(blocks->x + blocks->width < unsigned(page.width()));
    // boxWidth and boxHeight repeat the block's size as signed values.
    QCOMPARE(blocks->boxWidth, int(blocks->width));
    QCOMPARE(blocks->boxHeight, int(blocks->height));
    QVERIFY(blocks->pointSize > 0);
    QVERIFY(qAbs(blocks->angle) < 0.02f);
    // colour packs red, green, blue and alpha from the highest byte down.
    const QColor colour(blocks->colour >> 24, (blocks->colour >> 16) & 0xff,
                        (blocks->colour >> 8) & 0xff, blocks->colour & 0xff);
    QCOMPARE(colour.alpha(), 255);
    if (format == QImage::Format_Grayscale8) {
        // On a grey page the blue ink (20, 30, 160) turns into a dark grey with equal channels.
        QVERIFY2(colour.red() < 110 && colour.red() == colour.blue(), qPrintable(colour.name()));
    } else {
        // In colour, blue must clearly lead both other channels, as in the ink that was drawn.
        QVERIFY2(colour.blue() > colour.red() + 50 && colour.blue() > colour.green() + 50,
                 qPrintable(colour.name()));
    }
    // The caller owns the blocks and frees them through OcrResults.
    OcrResults::freeBlocks(blocks);
}

void tst_TesseractOcr::blocksInReadingOrder_data()
{
    // Lines drawn top to bottom; an empty line separates paragraphs.
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("paragraphs");
    QTest::newRow("three paragraphs")
        << QStringList{"Morning light over the hills", "and the fields below", "",
                       "Rain falls on the old roof",   "of the quiet farm",    "",
                       "Night comes to the harbour",   "with its small boats"}
        << 3;
    QTest::newRow("two paragraphs of two lines")
        << QStringList{"The first paragraph starts", "and ends on this line", "",
                       "A second paragraph follows", "with its own last line"}
        << 2;
}

void tst_TesseractOcr::blocksInReadingOrder()
{
    QFETCH(QStringList, lines);
    QFETCH(int, paragraphs);
    RegisterEnglish();
    QCOMPARE(Ocr()->SetLanguage("English", nullptr), 0);
    QCOMPARE(Ocr()->SetImage(RenderLines(lines, m_latin, QImage::Format_RGB32)), 0);
    OcrTextBlock *blocks = nullptr;
    // A null rectangle reads the whole page, and a null glyph pointer asks for no glyphs.
    QCOMPARE(Ocr()->Recognize(nullptr, nullptr, &blocks, 0), 0);
    int count = 0;
    for (OcrTextBlock *b = blocks; b; b = b->next) {
        ++count;
        if (b->next)
            QVERIFY2(b->next->y > b->y, b->text);
    }
    QCOMPARE(count, paragraphs);
    // Blank separator lines appear in no block's text.
    lines.removeAll(QString());
    QCOMPARE(BlockTexts(blocks), lines);
    OcrResults::freeBlocks(blocks);
}

void tst_TesseractOcr::recognizePolytonicGreek()
{
    RegisterGreek();
    QCOMPARE(Ocr()->SetLanguage("Ancient Greek", nullptr), 0);
    const QStringList lines
        = {QStringLiteral("ἐν ἀρχῇ ἦν ὁ λόγος"), QStringLiteral("καὶ ὁ λόγος ἦν πρὸς τὸν θεόν")};
    QCOMPARE(Ocr()->SetImage(RenderLines(lines, m_greek, QImage::Format_RGB32)), 0);
    Norvane::Glyph *glyphs = nullptr;
    OcrTextBlock *blocks = nullptr;
    QCOMPARE(Ocr()->Recognize(nullptr, &glyphs, &blocks, 0), 0);
    // The full lines must come back with every accent and breathing mark.
    QCOMPARE(BlockTexts(blocks), lines);
    OcrResults::freeBlocks(blocks);
}

void tst_TesseractOcr::severalLanguages()
{
    RegisterEnglish();
    RegisterGreek();
    QCOMPARE(Ocr()->SetLanguage("English+Ancient Greek", nullptr), 0);
    // Codes of the loaded data, in the order the names were joined with '+'.
    QCOMPARE(Ocr()->LoadedLanguages(), (std::vector<std::string>{"eng", "grc"}));
    // The first language named becomes the current one.
    QCOMPARE(Ocr()->CurrentLanguage(), m_manager->GetLanguage("English"));
    QCOMPARE(pack.opens, 2);
    // Each language's pack was opened and closed once.
    QCOMPARE(pack.closes, 2);

    QCOMPARE(Ocr()->SetLanguage("Ancient Greek", nullptr), 0);
    // Switching to a single language unloads the other.
    QCOMPARE(Ocr()->LoadedLanguages(), std::vector<std::string>{"grc"});
}

void tst_TesseractOcr::recognizeGlyphs()
{
    // A sign language: every recognised symbol becomes a glyph whose candidates are the
    // language's symbols.
    Norvane::Language *greek = m_manager->GetLanguage("Ancient Greek");
    greek->SetFlags(0);
    const QString letters = QStringLiteral("αβγδ");
    for (const QChar letter : letters) {
        const auto id = Norvane::Symbol::SymbolId::FromText(QString(letter).toUtf8().constData());
        greek->GetSymbol(&id);
    }
    RegisterGreek();
    QCOMPARE(Ocr()->SetLanguage("Ancient Greek", nullptr), 0);

    QFont font = m_greek;
    font.setPixelSize(64);
    // Wide letter spacing keeps the four letters apart, so each one becomes its own glyph.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 30);
    QCOMPARE(Ocr()->SetImage(RenderLines({letters}, font, QImage::Format_RGB32, Qt::black, 600)),
             0);
    Norvane::Glyph *glyphs = nullptr;
    OcrTextBlock *blocks = nullptr;
    QCOMPARE(Ocr()->Recognize(nullptr, &glyphs, &blocks, 0), 0);
    // A language with flags 0 yields glyphs and no text blocks.
    QVERIFY(!blocks);

    QString best;
    int count = 0;
    for (Norvane::Glyph *g = glyphs; g; g = g->GetNext(), ++count) {
        auto *glyph = static_cast<FakeGlyph *>(g);
        // Each glyph's outline has exactly four corners.
        QCOMPARE(glyph->points.size(), std::size_t(4));
        const GlyphPoint *p = glyph->points.data();
        // Top-left, top-right, bottom-right, bottom-left.
        QVERIFY(p[0].x < p[1].x && p[0].y == p[1].y);
        QVERIFY(p[1].x == p[2].x && p[1].y < p[2].y);
        QVERIFY(p[3].x == p[0].x && p[3].y == p[2].y);
        QVERIFY(!glyph->candidates.empty());
        // The first candidate is the best one; in order, the best candidates spell the drawn
        // letters.
        best += QString::fromStdString(glyph->candidates.front().first->GetId()->Text());
        for (const auto &candidate : glyph->candidates)
            QVERIFY(candidate.second > 0 && candidate.second <= 100);
    }
    QCOMPARE(count, 4);
    QCOMPARE(best, letters);
    // Glyphs are freed through OcrResults as well.
    OcrResults::freeGlyphs(glyphs);
}

void tst_TesseractOcr::choicesBecomeCandidates_data()
{
    // The library's choices of one symbol, best first, as "code:confidence".
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<QStringList>("candidates"); // "code:score", in the glyph's order

    // Scores are truncated, not rounded: 93.68 and 93.08 both give 93.
    QTest::newRow("scores truncate alike")
        << QStringList{"Z1:93.68", "Q3:93.08"} << QStringList{"Z1:93", "Q3:93"};
    QTest::newRow("three alike after a better one")
        << QStringList{"A1:97.2", "G17:80.9", "M17:80.5", "N35:80.0"}
        << QStringList{"A1:97", "G17:80", "M17:80", "N35:80"};
    QTest::newRow("distinct scores")
        << QStringList{"A1:90.5", "B1:70.1"} << QStringList{"A1:90", "B1:70"};
    // A repeated symbol is added once, keeping 88 and dropping the later 40.
    QTest::newRow("a symbol twice keeps its better score")
        << QStringList{"A1:88.9", "B1:60.0", "A1:40.0"} << QStringList{"A1:88", "B1:60"};
    // X99 is no symbol of the language, and 0.7 truncates to 0; both are dropped, which leaves
    // only B1.
    QTest::newRow("unknown symbol and zero score add nothing")
        << QStringList{"X99:95.0", "A1:0.7", "B1:50.0"} << QStringList{"B1:50"};
}

void tst_TesseractOcr::choicesBecomeCandidates()
{
    QFETCH(QStringList, choices);
    QFETCH(QStringList, candidates);
    FakeLanguage language("Signs");
    // Only these codes are symbols of the language; any other code in a choice is unknown.
    for (const char *code : {"A1", "B1", "G17", "M17", "N35", "Q3", "Z1"}) {
        const auto id = Norvane::Symbol::SymbolId::FromText(code);
        language.GetSymbol(&id);
    }
    std::vector<std::pair<std::string, float>> given;
    for (const QString &choice : choices)
        given.emplace_back(choice.section(':', 0, 0).toStdString(),
                           choice.section(':', 1).toFloat());
    qGlyph glyph;
    // Candidates keep the order of the choices they come from.
    TesseractOcr::AddChoices(&language, &glyph, given);
    QStringList got;
    for (GlyphCandidate *c = glyph.GetCandidates(); c; c = c->next)
        got << QString::fromStdString(c->symbol->GetId()->Text()) + ':' + QString::number(c->score);
    QCOMPARE(got, candidates);
}

void tst_TesseractOcr::engineModes_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("components");
    QTest::addColumn<int>("mode");

    const int legacy = OcrLanguageData::LegacyComponent;
    const int lstm = OcrLanguageData::LstmComponent;
    const int both = legacy | lstm;
    // In these rows, when the data holds one engine's components only, that engine is chosen
    // whatever the flags; with both, the flags decide; with neither, the result is -1.
    QTest::newRow("text, LSTM data") << 3 << lstm << int(tesseract::OEM_LSTM_ONLY);
    QTest::newRow("text, both") << 3 << both << int(tesseract::OEM_LSTM_ONLY);
    QTest::newRow("combined, both") << 15 << both << int(tesseract::OEM_TESSERACT_LSTM_COMBINED);
    QTest::newRow("combined, LSTM data") << 15 << lstm << int(tesseract::OEM_LSTM_ONLY);
    QTest::newRow("neural only, both") << 8 << both << int(tesseract::OEM_LSTM_ONLY);
    QTest::newRow("neural only, legacy data") << 8 << legacy << int(tesseract::OEM_TESSERACT_ONLY);
    QTest::newRow("signs, both") << 0 << both << int(tesseract::OEM_TESSERACT_ONLY);
    QTest::newRow("signs, legacy data") << 0 << legacy << int(tesseract::OEM_TESSERACT_ONLY);
    QTest::newRow("signs, LSTM data") << 0 << lstm << int(tesseract::OEM_LSTM_ONLY);
    QTest::newRow("no engine data") << 3 << 0 << -1;
}

void tst_TesseractOcr::engineModes()
{
    QFETCH(int, flags);
    QFETCH(int, components);
    QFETCH(int, mode);
    QCOMPARE(TesseractOcr::ChooseEngineMode(flags, components), mode);
}

void tst_TesseractOcr::legacyData()
{
    // Debian's script-detection data holds only legacy components: it loads with the legacy
    // engine, where the text data loads with the LSTM engine.
    QVERIFY(!m_osd.isEmpty());
    m_manager->GetLanguage("Orientation")->SetFlags(0);
    QCOMPARE(Ocr()->AddLanguageData("Orientation", "osd", "traineddata", m_osd.constData(),
                                    m_osd.size()),
             0);
    // English is registered as well so that the switch back to LSTM can be checked.
    RegisterEnglish();
    QCOMPARE(Ocr()->SetLanguage("Orientation", nullptr), 0);
    QCOMPARE(Ocr()->EngineMode(), int(tesseract::OEM_TESSERACT_ONLY));
    QCOMPARE(Ocr()->SetLanguage("English", nullptr), 0);
    QCOMPARE(Ocr()->EngineMode(), int(tesseract::OEM_LSTM_ONLY));
}

void tst_TesseractOcr::setLanguageFailures_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("code");

    QTest::newRow("no name") << QByteArray() << 0x10000;
    QTest::newRow("language the manager does not give") << QByteArray("Klingon") << 0x3000000;
    QTest::newRow("no data registered") << QByteArray("Latin") << 0x5000000;
    QTest::newRow("data to download") << QByteArray("Hindi") << 0xd000000;
    QTest::newRow("data nowhere") << QByteArray("Welsh") << 0x8000000;
    QTest::newRow("corrupt data") << QByteArray("Broken") << 0x8000000;
    QTest::newRow("second language without data") << QByteArray("English+Welsh") << 0x8000000;
    QTest::newRow("empty part") << QByteArray("English+") << 0x3000000;
}

void tst_TesseractOcr::setLanguageFailures()
{
    QFETCH(QByteArray, name);
    QFETCH(int, code);

    static const char junk[] = "not a traineddata file";
    RegisterEnglish();
    // Asking the manager for these names makes them languages it gives; Klingon is never asked
    // for.
    for (const char *language : {"Latin", "Hindi", "Welsh", "Broken"})
        m_manager->GetLanguage(language);
    // Hindi's pack has no bytes, and its check callback returns the code set below, which
    // SetLanguage returns as it is.
    QCOMPARE(Ocr()->AddLanguageFile("Hindi", "hin", "traineddata", PackOpen, PackClose, PackCheck),
             0);
    pack.checks["Hindi"] = 0xd000000;
    // The pack has no Welsh bytes, and no tessdata folder holds zzw.
    QCOMPARE(Ocr()->AddLanguageFile("Welsh", "zzw", "traineddata", PackOpen, PackClose, PackCheck),
             0);
    // sizeof junk keeps the terminating zero; these bytes are no traineddata, so loading them
    // fails.
    QCOMPARE(Ocr()->AddLanguageData("Broken", "brk", "traineddata", junk, int(sizeof junk)), 0);

    QCOMPARE(Ocr()->SetLanguage("English", nullptr), 0);
    const QImage page = RenderLines({"Some words"}, m_latin, QImage::Format_RGB32);
    QCOMPARE(Ocr()->SetImage(page), 0);
    m_manager->locked = true;

    const char *argument = name.isEmpty() ? nullptr : name.constData();
    // Failing twice in a row must fail twice: the old language is gone after the first.
    QCOMPARE(Ocr()->SetLanguage(argument, nullptr), code);
    QCOMPARE(Ocr()->SetLanguage(argument, nullptr), code);
    QVERIFY(!Ocr()->CurrentLanguage());
    OcrTextBlock *blocks = nullptr;
    // Recognize then fails in the same way as when no language was ever set.
    QCOMPARE(Ocr()->Recognize(nullptr, nullptr, &blocks, 0), 0x3000000);
    QVERIFY(!blocks);

    // The old language comes back with a full switch.
    QCOMPARE(Ocr()->SetLanguage("English", nullptr), 0);
    QCOMPARE(Ocr()->Recognize(nullptr, nullptr, &blocks, 0), 0);
    QCOMPARE(BlockTexts(blocks), QStringList{"Some words"});
    OcrResults::freeBlocks(blocks);
}

void tst_TesseractOcr::sameNameKeepsLanguage()
{
    RegisterEnglish();
    QCOMPARE(Ocr()->SetLanguage("English", nullptr), 0);
    QCOMPARE(pack.opens, 1);
    QCOMPARE(Ocr()->SetLanguage("English", nullptr), 0);
    QCOMPARE(pack.opens, 1);
    // The same language written differently loads again.
    QCOMPARE(Ocr()->SetLanguage("english", nullptr), 0);
    QCOMPARE(pack.opens, 2);
    // Each load that was opened has been closed, so the two counts stay equal.
    QCOMPARE(pack.closes, 2);
}

void tst_TesseractOcr::pageErrors()
{
    // Non-null starting values show that a failing Recognize sets both outputs to null.
    OcrTextBlock *blocks = reinterpret_cast<OcrTextBlock *>(1);
    Norvane::Glyph *glyphs = reinterpret_cast<Norvane::Glyph *>(1);
    const QImage page = RenderLines({"Some words"}, m_latin, QImage::Format_RGB32);

    QCOMPARE(Ocr()->SetImage(page), 0);
    QCOMPARE(Ocr()->Recognize(nullptr, &glyphs, &blocks, 0), 0x3000000); // no language
    QVERIFY(!blocks);
    QVERIFY(!glyphs);

    RegisterEnglish();
    QCOMPARE(Ocr()->SetLanguage("English", nullptr), 0);
    // A null pixel pointer is refused, and the page set before it is not used after that, so the
    // next Recognize fails as with no image.
    QCOMPARE(Ocr()->SetImage(nullptr, 10, 10, 4), 0x10000);
    QCOMPARE(Ocr()->Recognize(nullptr, &glyphs, &blocks, 0), 0x3000000); // no image
    // With no image there is nothing to sample, so the colour is 0.
    QCOMPARE(Ocr()->EstimateColour(0, 0, 10, 10), 0u);

    const QByteArray pixels(100 * 100 * 2, char(0xff));
    // SetImage accepts two bytes per pixel, but no picture can be made from them, so the failure
    // only shows in Recognize.
    QCOMPARE(Ocr()->SetImage(reinterpret_cast<const uchar *>(pixels.constData()), 100, 100, 2), 0);
    QCOMPARE(Ocr()->Recognize(nullptr, &glyphs, &blocks, 0), 0x1000); // 16-bit: no picture

    QCOMPARE(Ocr()->SetImage(page), 0);
    const OcrRect outside{unsigned(page.width()) + 5, 0, 50, 50};
    // A rectangle lying wholly outside the page, or one of zero width, succeeds with no blocks.
    QCOMPARE(Ocr()->Recognize(&outside, &glyphs, &blocks, 0), 0);
    QVERIFY(!blocks);
    const OcrRect empty{10, 10, 0, 40};
    QCOMPARE(Ocr()->Recognize(&empty, &glyphs, &blocks, 0), 0);
    QVERIFY(!blocks);
    // A rectangle reaching past the picture is cut at its edges.
    const OcrRect overhanging{0, 0, unsigned(page.width()) * 2, unsigned(page.height()) + 500};
    QCOMPARE(Ocr()->Recognize(&overhanging, &glyphs, &blocks, 0), 0);
    QCOMPARE(BlockTexts(blocks), QStringList{"Some words"});
    OcrResults::freeBlocks(blocks);

    // Boxes at the picture's edge are read inside it.
    QCOMPARE(Ocr()->EstimateColour(page.width() - 5, page.height() - 5, 50, 50), 0u);
}

void tst_TesseractOcr::rectangle()
{
    RegisterEnglish();
    QCOMPARE(Ocr()->SetLanguage("English", nullptr), 0);
    const QStringList lines = {"First line of the page", "Second line of the page"};
    const QImage page = RenderLines(lines, m_latin, QImage::Format_RGB32, QColor(170, 10, 10));
    QCOMPARE(Ocr()->SetImage(page), 0);

    // Only the second line, and its box in page pixels.
    const unsigned half = unsigned(page.height()) / 2;
    const OcrRect lower{0, half, unsigned(page.width()), unsigned(page.height()) - half};
    OcrTextBlock *blocks = nullptr;
    QCOMPARE(Ocr()->Recognize(&lower, nullptr, &blocks, 0), 0);
    QCOMPARE(BlockTexts(blocks), QStringList{lines[1]});
    // Block coordinates are in page pixels, not relative to the rectangle, so the block lies below
    // the halfway line.
    QVERIFY(blocks->y > half);
    // The colour is read where the block is, not at the rectangle's offset.
    const quint32 red = blocks->colour >> 24, green = (blocks->colour >> 16) & 0xff;
    // For the red ink (170, 10, 10), red must lead green by more than 60.
    QVERIFY2(red > 100 && red > green + 60, qPrintable(QString::number(blocks->colour, 16)));
    OcrResults::freeBlocks(blocks);

    // Text detection afterwards sees the whole page, not the part just read.
    int *boxes = nullptr;
    int count = 0;
    // Boxes come back as x, y, width, height quadruples in a new[] array that the caller deletes.
    QCOMPARE(Ocr()->DetectText(&boxes, &count, 20, 5000), 0);
    QVERIFY(boxes);
    int top = page.height(), bottom = 0;
    for (int i = 0; i < count; ++i) {
        top = qMin(top, boxes[4 * i + 1]);
        bottom = qMax(bottom, boxes[4 * i + 1] + boxes[4 * i + 3]);
    }
    delete[] boxes;
    // The boxes must reach from the first line, above a quarter of the page, to past its middle.
    QVERIFY2(top < int(half) / 2 && bottom > int(half),
             qPrintable(QString("%1 %2").arg(top).arg(bottom)));
}

QTEST_MAIN(tst_TesseractOcr)
#include "tst_tesseractocr.moc"
