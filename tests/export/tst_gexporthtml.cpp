/*
 * Drives the HTML page exporter against an in-memory page and checks the markup it writes.
 * PageDocument hands the exporter a fixed white picture. FakePageView answers the exporter's area
 * queries with every object of that page, which the exporter reads back through ReadItem, the item
 * reader init installs. Each case fills the page with glyphs, words, translations or image areas,
 * then runs Export or a registered template engine, and pulls single attributes or data fields out
 * of the written file with Attribute and Field. init builds a fresh folder, page, view, SEO data
 * and template before every case, and cleanup drops the view before the page and restores the
 * default glyph style.
 */
#include "exportfixtures.h"
#include "gexporthtml.h"
#include "gglyphimageviewer.h"
#include "glyphdocument.h"
#include "image.h"
#include "kindtab.h"
#include "qglyph.h"
#include "qglyphtranslation.h"
#include "qglyphword.h"
#include "qimagearea.h"
#include "qlanguage.h"
#include "qsymbol.h"
#include "settings.h"
#include "styleregistry.h"

#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace {

// A page document whose picture is held in memory and whose export area stays as given.
class PageDocument : public GlyphDocument
{
public:
    explicit PageDocument(const QPixmap &picture)
        : GlyphDocument("page.png", "page", nullptr)
        , picture(picture)
    {
    }
    // Replaces only an empty area with the whole picture, so a caller that passes a non-empty
    // export area keeps it. Page is always 0 and zoom always 1, so document coordinates reach the
    // exporter unscaled. Null out-pointers are skipped.
    QPixmap GetPixmap(QRectF *area, int *page, float *zoom) override
    {
        if (area && area->isEmpty())
            *area = QRectF(QPointF(0, 0), picture.size());
        if (page)
            *page = 0;
        if (zoom)
            *zoom = 1.0f;
        return picture;
    }
    // Returns itself only when TypeMatches accepts "page"; any other type query gets null.
    Document *IsA(const char *type) override { return TypeMatches(type, "page") ? this : nullptr; }

    QPixmap picture;
};

// A scene item of the fake page view: the model object it shows.
struct FakeItem
{
    // Untyped pointer to the qGlyph, qGlyphWord, qGlyphTranslation or qImageArea this item stands
    // for; ReadItem hands it back unchanged.
    void *object;
};

// Item reader that init installs. The GGraphicsItem pointers FakePageView hands out are really
// FakeItem addresses, so casting back recovers the model object. The int argument is ignored.
void *ReadItem(GGraphicsItem *item, int)
{
    return reinterpret_cast<FakeItem *>(item)->object;
}

// A test-only stand-in for the document view, for pages whose export area does not start
// at the page's origin (an image document always exports its whole picture): answers the area
// queries with every object of the document, in document order, whatever the area.
class FakePageView : public KindTab
{
public:
    explicit FakePageView(GlyphDocument *document)
        : KindTab(TabImageDocument, document)
        , page(document)
    {
    }
    // Rebuilds items on every query, so the pointers handed out by the previous call die here. The
    // area argument is ignored, which means any shift of coordinates towards the export area's
    // origin, as idsAndCoordinates expects, comes from the exporter and not from this filter.
    void GetItemsInArea(const QRectF &, int kind, std::list<GGraphicsItem *> &out) override
    {
        out.clear();
        items.clear();
        // Kind 1 gives glyphs, 2 words, 3 translations and 6 image areas, each in document order;
        // any other kind leaves the list empty.
        if (kind == 1)
            for (qGlyph *glyph : page->Glyphs())
                items.push_back({glyph});
        if (kind == 2)
            for (qGlyphWord *word : page->Words())
                items.push_back({word});
        if (kind == 3)
            for (qGlyphTranslation *translation : page->Translations())
                items.push_back({translation});
        if (kind == 6)
            for (qImageArea *area : page->ImageAreas())
                items.push_back({area});
        // items is a std::list, so each FakeItem keeps its address while more are pushed, and the
        // pointers stay valid until the next call clears the list.
        for (FakeItem &item : items)
            out.push_back(reinterpret_cast<GGraphicsItem *>(&item));
    }

    GlyphDocument *page;
    // Storage behind the last answer of GetItemsInArea; it lives as long as the view, which init
    // and cleanup drop before the page.
    std::list<FakeItem> items;
};

QPixmap Filled(int width, int height, const QColor &colour)
{
    QPixmap picture(width, height);
    picture.fill(colour);
    return picture;
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    // An unreadable or missing file yields an empty array, so a failed write shows up as a
    // comparison failure instead of an error here.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The value of one field of the data attribute of the element with that id.
QString Field(const QString &page, const QString &id, const QString &field)
{
    // Takes the rest of the first line holding id="<id>", then the first "field":"value" pair on
    // that line. Returns an empty string when the element or the field is missing. A value is cut
    // at its first double quote, because the capture stops there.
    const QRegularExpression element(QStringLiteral("id=\"%1\"[^\\n]*").arg(id));
    const QString line = element.match(page).captured(0);
    const QRegularExpression value(QStringLiteral("\"%1\":\"([^\"]*)\"").arg(field));
    return value.match(line).captured(1);
}

QString Attribute(const QString &page, const QString &id, const QString &attribute)
{
    // Same line lookup as Field, then the first attribute written as a space, the name and ="…".
    // The leading space stops a shorter name from matching the tail of a longer one.
    const QRegularExpression element(QStringLiteral("id=\"%1\"[^\\n]*").arg(id));
    const QString line = element.match(page).captured(0);
    const QRegularExpression value(QStringLiteral(" %1=\"([^\"]*)\"").arg(attribute));
    return value.match(line).captured(1);
}

} // namespace

class tst_GExportHTML : public QObject
{
    Q_OBJECT

public:
    // Codes "en" and "de" give the language selector and the lang attributes their values. The
    // languages are members, so the pointers that descriptions and keywords keep stay valid for
    // every case.
    tst_GExportHTML()
        : en("English")
        , de("German")
    {
        en.SetCode("en");
        de.SetCode("de");
    }

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void everyFlagOff();
    void glyphColours_data();
    void glyphColours();
    void idsAndCoordinates();
    void textBlocks();
    void injection_data();
    void injection();
    void storedGlyphLinks_data();
    void storedGlyphLinks();
    void defaultTemplatePage();
    void dottedNamesKeepTheirSheets();
    void unsavableSheetFailsTheExport();
    void registration();
    void realPageView();

private:
    // Exports the page with a template of the body and script keys only.
    QString Export(const QString &name = QStringLiteral("page.png"), bool glyphs = true,
                   bool words = true, bool translations = true, bool areas = true,
                   double scale = 1.0, const QRectF &area = QRectF());

    // Built once for the whole run; init stores pointers to these in the SEO texts.
    qLanguage en;
    qLanguage de;
    // Fresh in every case; the view holds a raw pointer to it, so the view must always be released
    // first.
    std::unique_ptr<PageDocument> page;
    std::unique_ptr<FakePageView> view;
    GSeoEngine::Metadata metadata;
    GSeoEngine::LanguageTexts descriptions;
    GSeoEngine::LanguageTexts keywords;
    // Held by pointer so init can give every case a new empty folder.
    std::unique_ptr<QTemporaryDir> dir;
    // Holds the settings file for the whole run and is removed with the test object.
    QTemporaryDir settingsDir;
    // Path of the template that holds only the body and script keys, written by init.
    QString bodyTemplate;
    // Set by Export before Generate runs, so it names the page even when the export fails.
    QString lastPage;
    // Updated only after a successful Generate, so after a failure it still names the previous
    // case's sheet or is empty.
    QString lastSpritePath;
};

void tst_GExportHTML::initTestCase()
{
    // Test mode moves the standard paths into a test location. The style registry must exist
    // before any case sets the glyph style. Settings go into a temporary folder so the run writes
    // nothing into the user's settings.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(StyleRegistry::Instance());
    QVERIFY(settingsDir.isValid());
    Settings::SetFilePath(settingsDir.filePath(QStringLiteral("settings.xml")));
    // Templates left by an interrupted run would register before the registration test.
    QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/templates")).removeRecursively();
}

void tst_GExportHTML::init()
{
    // A real page view installs its own reader; the stand-in's items need this one.
    GlyphDocument::SetItemObjectReader(ReadItem);
    // A new folder per case, so scripts, sheets and pages written by one case never satisfy
    // another case's file checks.
    dir = std::make_unique<QTemporaryDir>();
    // The old view goes first because it points at the page that the next line replaces.
    view.reset();
    page = std::make_unique<PageDocument>(Filled(200, 100, Qt::white));
    view = std::make_unique<FakePageView>(page.get());
    metadata.Clear();
    descriptions.Clear();
    keywords.Clear();
    // English description and German keywords. everyFlagOff expects the English description as the
    // picture's alt text and both languages in the selector.
    descriptions.Set(&en, QStringLiteral("An English page"));
    keywords.Set(&de, QStringLiteral("Seite"));
    bodyTemplate = dir->filePath(QStringLiteral("body.tpl"));
    QFile tpl(bodyTemplate);
    QVERIFY(tpl.open(QIODevice::WriteOnly));
    // With only these two keys the written page is exactly the body, a newline and the script
    // part. That is why everyFlagOff's expected text has an empty line between </DIV> and the
    // first SCRIPT tag.
    tpl.write("%%body%%\n%%script%%");
}

void tst_GExportHTML::cleanup()
{
    view.reset();
    page.reset();
    // glyphColours changes the shared style registry, so every case ends by putting back a default
    // GGlyphItemProp.
    StyleRegistry::Instance()->Set(StyleKey::gGlyphSettings, QVariant::fromValue(GGlyphItemProp()));
}

QString tst_GExportHTML::Export(const QString &name, bool glyphs, bool words, bool translations,
                                bool areas, double scale, const QRectF &area)
{
    GExportHTML engine(bodyTemplate);
    engine.SetOptions(dir->filePath(name), page.get(), &en, area, scale, glyphs, words,
                      translations, areas);
    engine.SetSeoData(&metadata, &descriptions, &keywords);
    lastPage = dir->filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".html"));
    if (!engine.Generate(lastPage))
        return QStringLiteral("<failed>");
    lastSpritePath = engine.SpritePath();
    return QString::fromUtf8(ReadAll(lastPage));
}

void tst_GExportHTML::everyFlagOff()
{
    // A glyph and a translation exist, but with every layer off neither may appear. The map stays
    // empty and no sprite sheet is made, yet the language selector, the picture and both script
    // tags are still written.
    page->AddGlyphs(new qGlyph(QStringLiteral(" 1 1 5 1 5 5")));
    auto *translation = new qGlyphTranslation;
    AddText(translation, &en, "hello");
    page->AddTranslation(translation);

    const QString html = Export(QStringLiteral("page.png"), false, false, false, false);
    QCOMPARE(html,
             QStringLiteral(
                 "<DIV style=\"position:relative;margin-left:auto; margin-right:auto; "
                 "max-width:200px; max-height:100px;\">\n"
                 "<IMG class=\"quillsight\" src=\"page.png\" width=\"200px\" height=\"100px\" "
                 "data-quillsight='{\"tr\":\"en\"}' usemap=\"#glyphs\" alt=\"An English page\" >\n"
                 "<MAP name=\"glyphs\">\n"
                 "</MAP>\n"
                 "<select class=\"glyphlang\">\n"
                 "<option value=\"de\">German</option>\n"
                 "<option selected=\"selected\" value=\"en\">English</option>\n"
                 "</select>\n"
                 "</DIV>\n"
                 "\n"
                 "<SCRIPT type=\"text/javascript\" src=\"scripts/jquery.js\"></SCRIPT>\n"
                 "<SCRIPT type=\"text/javascript\" src=\"scripts/quillora2.js\"></SCRIPT>\n"));
    // No layer needed a sheet, so the engine names no sprite path.
    QVERIFY(lastSpritePath.isEmpty());
    // The script is copied beside the page even with every layer off.
    QVERIFY(QFile::exists(dir->filePath(QStringLiteral("scripts/quillora2.js"))));
}

void tst_GExportHTML::glyphColours_data()
{
    // Each row sets the glyph's own colours or a style with a number of colours, and an optional
    // candidate score. The fill is the hex colour the g0 data must show.
    QTest::addColumn<bool>("ownColours");
    QTest::addColumn<int>("styleColours");
    QTest::addColumn<int>("score"); // 0: no candidate
    QTest::addColumn<QString>("fill");

    // With its own colours (1,1,1), (2,2,2) and (3,3,3), a glyph fills with the first below score
    // 50 and with the second from 50 upward. The third colour is the stroke, and having no
    // candidate counts as the low case.
    QTest::newRow("own, 49") << true << 3 << 49 << "010101";
    QTest::newRow("own, 50") << true << 3 << 50 << "020202";
    QTest::newRow("own, 255") << true << 3 << 255 << "020202";
    QTest::newRow("own, no candidate") << true << 3 << 0 << "010101";
    // Style colours 0a0000 to 0d0000 are colours 0 to 3. Scores 24 and 25 mark the step from the
    // first to the second colour, 74 and 75 the step from the third to the fourth, and no
    // candidate picks the first.
    QTest::newRow("style of 4, 24") << false << 4 << 24 << "0a0000";
    QTest::newRow("style of 4, 25") << false << 4 << 25 << "0b0000";
    QTest::newRow("style of 4, 74") << false << 4 << 74 << "0c0000";
    QTest::newRow("style of 4, 75") << false << 4 << 75 << "0d0000";
    QTest::newRow("style of 4, 255") << false << 4 << 255 << "0d0000";
    QTest::newRow("style of 4, no candidate") << false << 4 << 0 << "0a0000";
}

void tst_GExportHTML::glyphColours()
{
    QFETCH(bool, ownColours);
    QFETCH(int, styleColours);
    QFETCH(int, score);
    QFETCH(QString, fill);

    GGlyphItemProp style;
    style.colorCount = styleColours;
    // Colour i is (10 + i, 0, 0), so fill 0a0000 means colour 0 and 0d0000 means colour 3.
    for (int i = 0; i < styleColours; ++i)
        style.colors[i] = QColor(10 + i, 0, 0);
    // The style's pen supplies the stroke 000099 for glyphs without their own colours.
    style.pen = QPen(QColor(0, 0, 0x99));
    StyleRegistry::Instance()->Set(StyleKey::gGlyphSettings, QVariant::fromValue(style));

    auto *glyph = new qGlyph(QStringLiteral(" 1 1 5 1 5 5"));
    if (ownColours)
        glyph->SetColors(QColor(1, 1, 1), QColor(2, 2, 2), QColor(3, 3, 3));
    const auto id = Norvane::Symbol::SymbolId::FromText("A1");
    if (score > 0)
        QCOMPARE(glyph->AddCandidate(en.GetSymbol(&id), static_cast<unsigned char>(score)), 0);
    page->AddGlyphs(glyph);

    const QString html = Export();
    QCOMPARE(Field(html, QStringLiteral("g0"), QStringLiteral("fillColor")), fill);
    QCOMPARE(Field(html, QStringLiteral("g0"), QStringLiteral("strokeColor")),
             ownColours ? QStringLiteral("030303") : QStringLiteral("000099"));
}

void tst_GExportHTML::idsAndCoordinates()
{
    // Glyph: one point 3 px left of the export area.
    page->AddGlyphs(new qGlyph(QStringLiteral(" 7 20 30 20 30 40")));
    // The image areas come out as e1 and e2, while the glyph, word and translation are numbered
    // from 0.
    page->AddImageArea(
        new qImageArea(QStringLiteral(" 10 10 20 10 20 20"), Filled(10, 10, Qt::red)));
    page->AddImageArea(
        new qImageArea(QStringLiteral(" 40 40 50 40 50 50"), Filled(10, 10, Qt::blue)));
    auto *word = new qGlyphWord(&en);
    AddMeaning(word, &en, "word");
    word->SetPosition(60, 30);
    qGlyphWord *words[] = {word, nullptr};
    page->AddWords(words);
    auto *translation = new qGlyphTranslation;
    AddText(translation, &en, "hi", 33, 20);
    translation->SetPosition(20, 20);
    page->AddTranslation(translation);

    // Export area (10, 10, 100, 60) moves every point by (-10, -10). For example, glyph point (7,
    // 20) becomes (-3, 10), and the first image area's corner (10, 10) becomes (0, 0).
    QString html
        = Export(QStringLiteral("page.png"), true, true, true, true, 1.0, QRectF(10, 10, 100, 60));
    QCOMPARE(Attribute(html, QStringLiteral("g0"), QStringLiteral("coords")),
             QStringLiteral("-3,10,20,10,20,30"));
    QCOMPARE(Attribute(html, QStringLiteral("e1"), QStringLiteral("coords")),
             QStringLiteral("0,0,10,0,10,10"));
    QCOMPARE(Attribute(html, QStringLiteral("e2"), QStringLiteral("coords")),
             QStringLiteral("30,30,40,30,40,40"));
    // The second area is written with its own picture data in spriteData.
    QVERIFY(!Field(html, QStringLiteral("e2"), QStringLiteral("spriteData")).isEmpty());
    // The word at (60, 30) starts at (50, 20) after the shift. The rest of its shape depends on
    // its drawn text, so only the start is checked.
    QVERIFY(Attribute(html, QStringLiteral("w0"), QStringLiteral("coords")).startsWith("50,20,"));
    // The translation at (20, 20), sized 33 x 20 by AddText, gives the rectangle 10,10 to 43,30
    // after the shift.
    QCOMPARE(Attribute(html, QStringLiteral("t0"), QStringLiteral("coords")),
             QStringLiteral("10,10,43,30"));

    // Scale 0.75 at the page's origin: 33 x 20 at (10, 10) -> 8,8,32.75,23.
    translation->SetPosition(10, 10);
    // Only translations are on, and with an empty area the whole page is used. The expected
    // numbers fit a left-top of 7.5 rounded to 8, plus the scaled size 24.75 x 15 added unrounded.
    html = Export(QStringLiteral("page.png"), false, false, true, false, 0.75);
    QCOMPARE(Attribute(html, QStringLiteral("t0"), QStringLiteral("coords")),
             QStringLiteral("8,8,32.75,23"));
}

// Builds a word tied to a glyph and a translation whose text links to the word. The exported text
// blocks must carry these ties as "linked" ids.
void tst_GExportHTML::textBlocks()
{
    auto *glyph = new qGlyph(QStringLiteral(" 1 1 5 1 5 5"));
    page->AddGlyphs(glyph);
    auto *word = new qGlyphWord(&en);
    AddMeaning(word, &en, "water");
    AddMeaning(word, &de, "Wasser");
    const auto id = Norvane::Symbol::SymbolId::FromText("N35");
    word->AddGlyph(glyph, &id);
    qGlyphWord *words[] = {word, nullptr};
    page->AddWords(words);
    auto *translation = new qGlyphTranslation;
    // The newline in the text must come out as %0A inside the block.
    AddText(translation, &en, "the water\nflows");
    // Characters 4 to 9 of "the water\nflows" cover "water": "the " is 0 to 3, and 9 is the
    // position of the newline.
    TranslationLink link{word, &en, 4, 9, nullptr};
    QCOMPARE(translation->AddLink(&en, &link), 0);
    page->AddTranslation(translation);

    const QString html = Export();
    // The data attribute is single-quoted, and the font family's double quotes appear as \&quot;
    // inside it. The field names are compared exactly as the exporter writes them.
    QVERIFY2(
        html.contains(QStringLiteral(
            "<div class=\"glyphtran\" lang=\"en\" xml:lang=\"en\" data-quillsight='{\"areeaid\": "
            "\"#t0\", \"color\": \"000000\", \"font\": \"12px \\&quot;Arial\\&quot;\", "
            "\"fontOver\": \"12px \\&quot;Arial\\&quot;\", \"linked\": \"#w0\"}'>the "
            "water%0Aflows</div>\n")),
        qPrintable(html));
    // One block with a lang attribute per meaning language (en and de), besides the block that
    // ties the word to its glyph.
    QCOMPARE(html.count(QStringLiteral("<div class=\"glyphword\" lang=")), 2);
    QVERIFY(html.contains(QStringLiteral(
        "<div class=\"glyphword\" data-quillsight='{\"areeaid\": \"#w0\", \"linked\": \"#g0\"}'>"
        "</div>\n")));
}

void tst_GExportHTML::injection_data()
{
    // Each row puts one hostile value in one place and names a substring that must not appear in
    // the written page. The default template is used so that head fields such as the title and the
    // alt text are written too.
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("forbidden");

    const QString closing = QStringLiteral("</div><script>alert(1)</script>");
    QTest::newRow("translation text") << "translation" << closing << "<script>";
    QTest::newRow("word meaning") << "meaning" << closing << "<script>";
    // The description is written as the picture's alt attribute, so a double quote there could
    // open a new attribute.
    QTest::newRow("description as alt") << "description"
                                        << "\" onerror=\"alert(1)"
                                        << "\" onerror";
    QTest::newRow("language name") << "language" << closing << "<script>";
    // A quote inside a link could end the href attribute; a javascript: link must not be written
    // at all.
    QTest::newRow("quote in a link") << "link"
                                     << "http://x.org/a\"onmouseover=\"alert(1)"
                                     << "\"onmouseover";
    QTest::newRow("script link") << "link"
                                 << "javascript:alert(1)"
                                 << "javascript:";
    QTest::newRow("title") << "title"
                           << "</TITLE><script>alert(1)</script>"
                           << "<script>";
    // Font names go inside the single-quoted data attribute, so a raw single quote would end it.
    QTest::newRow("single quote in a font") << "font"
                                            << "Ar'ial\"}"
                                            << "Ar'ial";
}

void tst_GExportHTML::injection()
{
    QFETCH(QString, where);
    QFETCH(QString, value);
    QFETCH(QString, forbidden);
    const QByteArray utf8 = value.toUtf8();

    // The language's name is the hostile value only in the "language" row; its code zz gives it a
    // separate entry.
    qLanguage odd(where == QLatin1String("language") ? utf8.constData() : "Odd");
    odd.SetCode("zz");
    auto *glyph = new qGlyph(QStringLiteral(" 1 1 5 1 5 5"));
    // An external link makes the glyph's area carry an href, which the "link" rows test.
    glyph->SetExternalLink(true);
    glyph->SetLink(where == QLatin1String("link") ? value : QStringLiteral("https://example.org/"));
    page->AddGlyphs(glyph);
    auto *word = new qGlyphWord(&en);
    AddMeaning(word, &en, where == QLatin1String("meaning") ? utf8 : QByteArray("word"));
    // The font row gives the word that family for both of its fonts, so the family reaches the
    // data attribute.
    if (where == QLatin1String("font")) {
        QFont font(value);
        font.setPixelSize(10);
        word->SetFonts(font, font);
    }
    qGlyphWord *words[] = {word, nullptr};
    page->AddWords(words);
    auto *translation = new qGlyphTranslation;
    AddText(translation, &odd, where == QLatin1String("translation") ? utf8 : QByteArray("text"));
    page->AddTranslation(translation);
    if (where == QLatin1String("description"))
        descriptions.Set(&en, value);
    if (where == QLatin1String("title"))
        metadata.Set("title", value);
    keywords.Set(&odd, QStringLiteral("odd"));

    // Makes "Default Template" available to GSeoEngine::Create.
    RegisterHtmlTemplates();
    std::unique_ptr<GSeoEngine> engine(GSeoEngine::Create("Default Template"));
    QVERIFY(engine);
    engine->SetOptions(dir->filePath(QStringLiteral("page.png")), page.get(), &en, QRectF(), 1.0,
                       true, true, true, true);
    engine->SetSeoData(&metadata, &descriptions, &keywords);
    const QString path = dir->filePath(QStringLiteral("page.html"));
    QVERIFY(engine->Generate(path));
    const QString html = QString::fromUtf8(ReadAll(path));
    // The message prints the whole page when the forbidden text is found.
    QVERIFY2(!html.contains(forbidden), qPrintable(html));
    // An empty result from LintErrors means the fixture's check found nothing wrong in the page,
    // even with the hostile value in it.
    QCOMPARE(LintErrors(path), QString());
}

// Links as project files may hold them: completed as the glyph form now stores them.
void tst_GExportHTML::storedGlyphLinks_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("href");
    QTest::newRow("without a scheme") << "www.example.com"
                                      << "http://www.example.com";
    QTest::newRow("web address") << "https://example.org/a b"
                                 << "https://example.org/a%20b";
    QTest::newRow("untouched row") << "http://" << QString();
    QTest::newRow("script") << "javascript:alert(1)" << QString();
}

void tst_GExportHTML::storedGlyphLinks()
{
    QFETCH(QString, link);
    QFETCH(QString, href);
    auto *glyph = new qGlyph(QStringLiteral(" 1 1 5 1 5 5"));
    glyph->SetExternalLink(true);
    glyph->SetLink(link);
    page->AddGlyphs(glyph);
    const QString html = Export();
    QCOMPARE(Attribute(html, QStringLiteral("g0"), QStringLiteral("href")), href);
    // Also rules out a refused link showing up in any other element.
    QCOMPARE(html.contains(QStringLiteral(" href=")), !href.isEmpty());
}

void tst_GExportHTML::defaultTemplatePage()
{
    auto *glyph = new qGlyph(QStringLiteral(" 1 1 5 1 5 5"));
    glyph->SetExternalLink(true);
    glyph->SetLink(QStringLiteral("https://example.org/sign?a=1&b=2"));
    page->AddGlyphs(glyph);
    metadata.Set("title", QStringLiteral("A page"));
    metadata.Set("author_url", QStringLiteral("https://example.org/me"));

    RegisterHtmlTemplates();
    // Two fresh engines export the same page, and byte-identical output shows that nothing varies
    // between runs.
    QByteArray pages[2];
    for (QByteArray &bytes : pages) {
        std::unique_ptr<GSeoEngine> engine(GSeoEngine::Create("Default Template"));
        QVERIFY(engine);
        // The picture lies in a subfolder of the page's folder, so the page must refer to it by
        // the relative path pictures/page.png.
        engine->SetOptions(dir->filePath(QStringLiteral("pictures/page.png")), page.get(), &en,
                           QRectF(), 1.0, true, true, true, true);
        engine->SetSeoData(&metadata, &descriptions, &keywords);
        QVERIFY(engine->Generate(dir->filePath(QStringLiteral("page.html"))));
        bytes = ReadAll(dir->filePath(QStringLiteral("page.html")));
    }
    QCOMPARE(pages[0], pages[1]);
    const QString html = QString::fromUtf8(pages[0]);
    // An empty BASE href keeps the relative picture and script paths resolving against the page
    // itself.
    QVERIFY(html.contains(QStringLiteral("<BASE href=\"\">")));
    QVERIFY(html.contains(QStringLiteral("src=\"pictures/page.png\"")));
    // The & of the query string is written as &amp; inside the attribute.
    QVERIFY(html.contains(QStringLiteral("href=\"https://example.org/sign?a=1&amp;b=2\"")));
    QVERIFY(
        html.contains(QStringLiteral("<LINK rel=\"author\" href=\"https://example.org/me\"/>")));
    // Languages in code order: German (de) before English (en), in the head and the selector.
    QVERIFY(html.indexOf(QStringLiteral("lang=\"de\""))
            > html.indexOf(QStringLiteral("lang=\"en\"")));
    QVERIFY(html.indexOf(QStringLiteral("value=\"de\""))
            < html.indexOf(QStringLiteral("value=\"en\"")));
    // No local folder leaks into a published page.
    QVERIFY(!html.contains(dir->path()));
    QVERIFY(!html.contains(QCoreApplication::applicationDirPath()));
    // The default template uses all three script files, and each must be copied beside the page.
    for (const char *file : {"scripts/quillora2.js", "scripts/quillora2.css", "scripts/jquery.js"})
        QVERIFY2(QFile::exists(dir->filePath(QString::fromLatin1(file))), file);
    QCOMPARE(LintErrors(dir->filePath(QStringLiteral("page.html"))), QString());
}

// Two pages whose names differ only after a dot must get different sheets. The sheet name is the
// picture's complete base name plus "sprite.png", so page.1.png gives page.1sprite.png and neither
// export overwrites the other's.
void tst_GExportHTML::dottedNamesKeepTheirSheets()
{
    const QString custom = dir->filePath(QStringLiteral("custom.png"));
    QVERIFY(Filled(8, 8, Qt::green).save(custom));
    // A glyph that shows its own picture must be packed into the sprite sheet, so each export
    // writes one.
    auto *glyph = new qGlyph(QStringLiteral(" 1 1 9 1 9 9 1 9"));
    glyph->SetImagePath(custom);
    glyph->SetDisplayImage(true);
    page->AddGlyphs(glyph);

    const QString first = Export(QStringLiteral("page.1.png"));
    const QString firstSheet = lastSpritePath;
    const QString second = Export(QStringLiteral("page.2.png"));
    QCOMPARE(firstSheet, dir->filePath(QStringLiteral("page.1sprite.png")));
    QCOMPARE(lastSpritePath, dir->filePath(QStringLiteral("page.2sprite.png")));
    QVERIFY(first.contains(QStringLiteral("\"spriteSrc\":\"page.1sprite.png\"")));
    QVERIFY(second.contains(QStringLiteral("\"spriteSrc\":\"page.2sprite.png\"")));
    QVERIFY(!QImage(firstSheet).isNull());
    QVERIFY(!QImage(lastSpritePath).isNull());
    QVERIFY(!Field(first, QStringLiteral("g0"), QStringLiteral("spriteData")).isEmpty());
}

// A folder in the sheet's place makes saving the sheet fail. The export must then report failure
// and leave the earlier page.html as it was.
void tst_GExportHTML::unsavableSheetFailsTheExport()
{
    // An image area makes the export need the sheet pagesprite.png.
    page->AddImageArea(
        new qImageArea(QStringLiteral(" 10 10 20 10 20 20"), Filled(10, 10, Qt::red)));
    QFile old(dir->filePath(QStringLiteral("page.html")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("previous");
    old.close();
    // A folder where the sheet should go.
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("pagesprite.png")));

    QCOMPARE(Export(), QStringLiteral("<failed>"));
    // The old page is untouched, so the page file is not replaced when the sheet cannot be saved.
    QCOMPARE(ReadAll(dir->filePath(QStringLiteral("page.html"))), QByteArray("previous"));
}

void tst_GExportHTML::registration()
{
    // The templates folder beside the test binary. Only the regular .html files A.html and b.html
    // may be registered. The file named like the built-in template, the file of 1 MiB plus one
    // byte, the link c.html and the folder d.html must all be left out.
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/templates");
    QDir(folder).removeRecursively();
    QVERIFY(QDir().mkpath(folder));
    auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(folder + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(QStringLiteral("b.html"), "b");
    // The literal goes through QByteArray's const char* constructor, which stops at the zero byte,
    // so the file holds only "%%title%% from A".
    write(QStringLiteral("A.html"), "%%title%% from A\0ignored after a zero byte");
    write(QStringLiteral("Default Template"), "not the built-in one");
    // One byte over 1 MiB, just above the size the test expects to be allowed.
    write(QStringLiteral("big.html"), QByteArray(1024 * 1024 + 1, 'x'));
    QVERIFY(QFile::link(folder + QStringLiteral("/b.html"), folder + QStringLiteral("/c.html")));
    QVERIFY(QDir(folder).mkdir(QStringLiteral("d.html")));

    RegisterHtmlTemplates();
    RegisterHtmlTemplates(); // a second call registers nothing twice
    // The files are deleted before the checks, so the names below must have been kept at
    // registration.
    QDir(folder).removeRecursively();

    // The built-in template comes first and keeps its name despite the file of the same name.
    QCOMPARE(GSeoEngine::TemplateNames(), QStringList({"Default Template", "A.html", "b.html"}));
    QVERIFY(!GSeoEngine::Create("c.html"));
    QVERIFY(!GSeoEngine::Create("big.html"));

    std::unique_ptr<GSeoEngine> engine(GSeoEngine::Create("Default Template"));
    QString text;
    QVERIFY(engine && engine->LoadTemplate(text));
    // The built-in text is loaded, not the file's "not the built-in one".
    QVERIFY(text.startsWith(QStringLiteral("<!DOCTYPE HTML PUBLIC")));
}

void tst_GExportHTML::realPageView()
{
    // The areas come from the scene of the page view that shows an image document.
    const QString picture = dir->filePath(QStringLiteral("scan.png"));
    QVERIFY(Filled(400, 300, Qt::white).toImage().save(picture));
    std::unique_ptr<Image> image(Image::Create(nullptr));
    image->Set("FILE_PATH", picture.toUtf8().constData());
    auto *glyph = new qGlyph(QStringLiteral(" 10 10 30 10 30 30 10 30"));
    image->AddGlyphs(glyph);
    auto *word = new qGlyphWord(&en);
    AddMeaning(word, &en, "reed");
    const auto id = Norvane::Symbol::SymbolId::FromText("M17");
    word->AddGlyph(glyph, &id);
    word->SetPosition(10, 40);
    qGlyphWord *words[] = {word, nullptr};
    image->AddWords(words);
    auto *translation = new qGlyphTranslation;
    AddText(translation, &en, "a reed", 60, 20);
    translation->SetPosition(100, 100);
    image->AddTranslation(translation);
    image->AddImageArea(new qImageArea(QStringLiteral(" 200 200 240 200 240 240 200 240"),
                                       Filled(40, 40, Qt::gray)));

    // A real viewer on the image document. It must exist and be active while Generate runs, and
    // because the area is empty and the scale is 1, the coordinates come out exactly as stored in
    // the document.
    GGlyphImageViewer viewer(nullptr, image.get());
    viewer.resize(400, 300);
    viewer.SetActive(true);

    GExportHTML engine(bodyTemplate);
    engine.SetOptions(picture, image.get(), &en, QRectF(), 1.0, true, true, true, true);
    engine.SetSeoData(&metadata, &descriptions, &keywords);
    const QString path = dir->filePath(QStringLiteral("scan.html"));
    QVERIFY(engine.Generate(path));
    const QString html = QString::fromUtf8(ReadAll(path));
    QCOMPARE(Attribute(html, QStringLiteral("g0"), QStringLiteral("coords")),
             QStringLiteral("10,10,30,10,30,30,10,30"));
    QCOMPARE(Attribute(html, QStringLiteral("e1"), QStringLiteral("coords")),
             QStringLiteral("200,200,240,200,240,240,200,240"));
    QCOMPARE(Attribute(html, QStringLiteral("t0"), QStringLiteral("coords")),
             QStringLiteral("100,100,160,120"));
    QVERIFY(Attribute(html, QStringLiteral("w0"), QStringLiteral("coords")).startsWith("10,40,"));
    // The image area makes a sheet, named after the picture scan.png.
    QCOMPARE(engine.SpritePath(), dir->filePath(QStringLiteral("scansprite.png")));
    // An empty area exports the whole 400 x 300 picture.
    QVERIFY(html.contains(QStringLiteral("src=\"scan.png\" width=\"400px\" height=\"300px\"")));
}

QTEST_MAIN(tst_GExportHTML)
#include "tst_gexporthtml.moc"
