// The OCR plug-in entered through its entry points into the application's glyph manager.

#include "norvane/glyph.h"
#include "norvane/pluginentry.h"
#include "qglyphmanager.h"
#include "stringproperty.h"
#include "tesseractocr.h"

#include <QFile>
#include <QFontDatabase>
#include <QPainter>
#include <QStandardPaths>
#include <QtTest>

class tst_TesseractPlugin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void registration();
    void glyphsOfTheManagersLanguage();

private:
    qGlyphManager *m_manager = nullptr;
    QByteArray m_grc;
};

void tst_TesseractPlugin::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QFile file("/usr/share/tesseract-ocr/5/tessdata/grc.traineddata");
    QVERIFY(file.open(QIODevice::ReadOnly));
    m_grc = file.readAll();
    // Unlike the erase tests, the plug-in is entered and initialised once on the application's own
    // manager singleton, so languages added in one test remain for the next.
    m_manager = qGlyphManager::Instance();
    QVERIFY(m_manager);
    QCOMPARE(Tesseract_GlyphPluginEntry(m_manager), 0);
    QCOMPARE(Tesseract_GlyphPluginInit(m_manager), 0);
}

void tst_TesseractPlugin::cleanupTestCase()
{
    // Destroy must clear the plug-in instance; the manager singleton is released last and must
    // return 0.
    QCOMPARE(Tesseract_GlyphPluginDestroy(m_manager), 0);
    QVERIFY(!TesseractOcr::Instance());
    QCOMPARE(qGlyphManager::Release(), 0);
}

void tst_TesseractPlugin::registration()
{
    // Looked up by engine name with no language, it must be the very object the plug-in exposes as
    // its instance.
    Norvane::GlyphOcr *ocr = m_manager->FindOcr("tesseract", nullptr);
    QVERIFY(ocr);
    QCOMPARE(ocr, static_cast<Norvane::GlyphOcr *>(TesseractOcr::Instance()));
    // A second entry on the same manager is refused with this code and adds no second plugin info.
    QCOMPARE(Tesseract_GlyphPluginEntry(m_manager), 0x7000000);
    QCOMPARE(m_manager->PluginInfos().size(), 1);
    QCOMPARE(m_manager->PluginInfos()[0]->Value("NAME"), "Tesseract OCR");

    // The engine finds the OCR by a language once data is registered for it.
    QVERIFY(!m_manager->FindOcr(nullptr, "Ancient Greek"));
    // glyphsOfTheManagersLanguage runs after this test and relies on the Greek data registered
    // here.
    QCOMPARE(ocr->AddLanguageData("Ancient Greek", "grc", "traineddata", m_grc.constData(),
                                  m_grc.size()),
             0);
    QCOMPARE(m_manager->FindOcr(nullptr, "Ancient Greek"), ocr);
}

void tst_TesseractPlugin::glyphsOfTheManagersLanguage()
{
    // A sign language of the manager: glyphs whose candidates are its symbols, best first.
    Norvane::Language *greek = m_manager->GetLanguage("Ancient Greek");
    greek->SetFlags(0);
    const QString letters = QStringLiteral("λόγος");
    // Creates a symbol in the manager's language for each letter, including both plain and
    // accented omicron, so every letter of the painted word has a symbol it can match.
    for (const QChar letter : QStringLiteral("λογοςό")) {
        const QByteArray text = QString(letter).toUtf8();
        const auto id = Norvane::Symbol::SymbolId::FromText(text.constData());
        greek->GetSymbol(&id);
    }
    Norvane::GlyphOcr *ocr = m_manager->FindOcr(nullptr, "Ancient Greek");
    QVERIFY(ocr);
    QCOMPARE(ocr->SetLanguage("Ancient Greek", greek), 0);

    const int id
        = QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
    QFont font(QFontDatabase::applicationFontFamilies(id).value(0));
    font.setPixelSize(64);
    // A fixed 30 px spacing keeps the painted letters apart.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 30);
    QImage page(600, 160, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(40, 100, letters);
    painter.end();
    QCOMPARE(static_cast<TesseractOcr *>(ocr)->SetImage(page), 0);

    Norvane::Glyph *glyphs = nullptr;
    OcrTextBlock *blocks = nullptr;
    const OcrRect all{0, 0, 600, 160};
    // Recognition fills the glyph chain; the test expects no text blocks back.
    QCOMPARE(ocr->Recognize(&all, &glyphs, &blocks, 40000), 0);
    QVERIFY(!blocks);
    QString best;
    while (glyphs) {
        const GlyphCandidate *first = glyphs->GetCandidates();
        QVERIFY(first);
        // Candidates are linked best first, so each score must be at least the next one's.
        for (const GlyphCandidate *c = first; c->next; c = c->next)
            QVERIFY(c->score >= c->next->score);
        best += QString::fromStdString(first->symbol->GetId()->Text());
        // The next glyph is read before the current one is deleted, since the test owns each glyph
        // in the chain.
        Norvane::Glyph *next = glyphs->GetNext();
        delete glyphs;
        glyphs = next;
    }
    // The best candidates, read in order, must spell the painted word.
    QCOMPARE(best, letters);
}

QTEST_MAIN(tst_TesseractPlugin)
#include "tst_tesseractplugin.moc"
