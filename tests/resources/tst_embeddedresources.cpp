/*
 * Checks that the embedded resource trees hold what the application reads from them, opening ":/"
 * paths through the same Qt classes the program uses. Most tests come in pairs: a _data function
 * adds one named row per resource, and the test function fetches that row's columns and loads the
 * resource. Pictures must decode to at least 16x16, OCR marker files must exist and be empty, and
 * fonts must register with at least one family. Each Gardiner category folder must hold exactly
 * its listed number of correctly named, decodable signs. initTestCase runs before all of them.
 */
#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

// The resource trees are linked in whole and registered before main: these tests open
// them exactly as the application does, through ":/" paths.
class tst_EmbeddedResources : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before any test; test mode makes QStandardPaths hand out test locations, so
    // nothing here touches the user's own standard directories.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void applicationPictures_data();
    void applicationPictures();
    void markers_data();
    void markers();
    void gardinerCategories_data();
    void gardinerCategories();
    void gardinerTotals();
    void fonts_data();
    void fonts();
    void recogniserDataIsMappable();
    void exportTemplate();
};

void tst_EmbeddedResources::applicationPictures_data()
{
    QTest::addColumn<QString>("path");
    // Each name is both the row tag and the file stem under :/images, e.g. "add" gives the path
    // ":/images/add.png".
    const char *images[] = {"add",
                            "add_image",
                            "advertise",
                            "application_pdf",
                            "arrow_right1",
                            "attach",
                            "bing_translate",
                            "change_font",
                            "clear",
                            "clearHover",
                            "create_text",
                            "edit",
                            "editdelete",
                            "eyera",
                            "fill_color",
                            "folder",
                            "folder_home",
                            "format_font_size_more",
                            "glyph_add",
                            "glyph_button",
                            "glyph_image",
                            "glyphsnew",
                            "go_next_rtl",
                            "go_previous_rtl",
                            "google-translate",
                            "hmtl5_export",
                            "html5",
                            "image",
                            "irregular10",
                            "kwordquiz",
                            "lineedit-bg-focus",
                            "lineedit-bg",
                            "listline",
                            "nosymbol",
                            "ocr_button",
                            "ocr_download",
                            "online_display",
                            "project_new",
                            "right113",
                            "search",
                            "selection7",
                            "seo11",
                            "show_menu",
                            "splash",
                            "straight15",
                            "system_software_update",
                            "tab",
                            "tran_button",
                            "tran_edit",
                            "trans_hiero",
                            "user",
                            "user_offline",
                            "wizzard"};
    // These rows get a "menu/" prefix in their tags because "image" and "system_software_update"
    // also appear in the first list, and the tags must stay distinct.
    const char *menu[] = {"account_settings",
                          "archive_insert",
                          "archive_remove",
                          "autotranslatemenu",
                          "bingmenu",
                          "draw_text",
                          "erasemenu",
                          "fileclose",
                          "filenew",
                          "fileopen",
                          "filesave",
                          "glyphmenu",
                          "googlemenu",
                          "hieromenu",
                          "html",
                          "image",
                          "locatemenu",
                          "pdfmenu",
                          "publishmenu",
                          "recognizemenu",
                          "system_software_update",
                          "translatemenu"};
    for (const char *name : images)
        QTest::newRow(name) << QStringLiteral(":/images/%1.png").arg(QLatin1String(name));
    for (const char *name : menu)
        QTest::newRow(qPrintable(QStringLiteral("menu/") + QLatin1String(name)))
            << QStringLiteral(":/images/menu/%1.png").arg(QLatin1String(name));
    // The one row that is not a .png: QImage must still decode the .ico file, so the ICO image
    // reader has to be available at test time.
    QTest::newRow("window icon") << QStringLiteral(":/images/app_icon/Lower/256x256_1.ico");
}

void tst_EmbeddedResources::applicationPictures()
{
    QFETCH(QString, path);
    QImage picture(path);
    QVERIFY2(!picture.isNull(), qPrintable(path));
    // 16 pixels is the floor for every row, the icon included; a picture that decodes but is
    // smaller still fails.
    QVERIFY(picture.width() >= 16 && picture.height() >= 16);
}

void tst_EmbeddedResources::markers_data()
{
    QTest::addColumn<QString>("path");
    // Each row samples a different resource tree (eu, asia, africa, pacific, ancient), so a tree
    // that is not linked in shows up as a missing marker.
    QTest::newRow("English") << ":/tessdata_eu/ocr/English/eng.traineddata.local";
    QTest::newRow("Chinese") << ":/tessdata_asia/ocr/Chinese/chi_sim.traineddata.local";
    QTest::newRow("Swahili") << ":/tessdata_africa/ocr/Swahili/swa.traineddata.local";
    QTest::newRow("Tagalog") << ":/tessdata_pacific/ocr/Tagalog/tgl.traineddata.local";
    QTest::newRow("Ancient Greek") << ":/tessdata_ancient/ocr/Ancient Greek/grc.traineddata.local";
}

void tst_EmbeddedResources::markers()
{
    QFETCH(QString, path);
    QFile marker(path);
    QVERIFY2(marker.exists(), qPrintable(path));
    // Markers carry no content and only their presence counts, so a single byte in one fails the
    // comparison.
    QCOMPARE(marker.size(), qint64(0));
}

void tst_EmbeddedResources::gardinerCategories_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("letters");
    QTest::addColumn<int>("count");
    // Each row ties a folder name under :/Gardiner to its sign-code letters and the exact number
    // of pictures it holds. The 27 counts add up to 820 (65 + 9 + 24 + ... + 32), matching the
    // totals checked in gardinerTotals.
    const struct
    {
        const char *category, *letters;
        int count;
    } rows[] = {{"Man and his occupations", "A", 65},
                {"Women and her occupations", "B", 9},
                {"Anthropomorphic Dieties", "C", 24},
                {"Parts of the human body", "D", 67},
                {"Mammals", "E", 37},
                {"Parts of Mammals", "F", 55},
                {"Hieratic signs, Gardiner, JEA 15", "Ff", 9},
                {"Birds", "G", 58},
                {"Parts of Birds", "H", 9},
                {"Amphibious animals, reptiles ...", "I", 18},
                {"Fishes and parts of fishes", "K", 8},
                {"Invertebrata and lesser animals", "L", 7},
                {"Trees and plants", "M", 47},
                {"Sky, earth, water", "N", 46},
                {"Buildings, parts of buildings ...", "O", 55},
                {"Ships and parts of ships", "P", 12},
                {"Domestic and funerary furniture", "Q", 7},
                {"Temple furniture and sacred emblems", "R", 27},
                {"Crown, Dress, Staves ...", "S", 47},
                {"Warfare, hunting, butchery", "T", 38},
                {"Agriculture, crafts and professions", "U", 41},
                {"Ropes, Fibres, baskets, bags ...", "V", 42},
                {"Vessels of stone earthenware", "W", 28},
                {"Loaves and cakes", "X", 8},
                {"Writings, games, music", "Y", 9},
                {"Strokes", "Z", 15},
                {"Unclassified (J)", "Aa", 32}};
    // Rows are tagged by their letters, which are short and unique, rather than by the long
    // category names.
    for (const auto &row : rows)
        QTest::newRow(row.letters)
            << QString::fromLatin1(row.category) << QString::fromLatin1(row.letters) << row.count;
}

void tst_EmbeddedResources::gardinerCategories()
{
    QFETCH(QString, category);
    QFETCH(QString, letters);
    QFETCH(int, count);
    // Every picture is named by its sign code: the category's letters and a number,
    // with an optional variant suffix ("G26A").
    const QRegularExpression code(QStringLiteral("^%1[1-9][0-9]*[A-Z]*\\.png$").arg(letters));
    // Category names with spaces and commas go into the path verbatim. The letters are matched as
    // a prefix followed by a digit from 1 to 9. So in category A, "A12.png" passes, but "Aa1.png"
    // fails because "a" is not a digit, and "A0.png" fails because numbers cannot start with zero.
    QDirIterator it(QStringLiteral(":/Gardiner/%1/symbols").arg(category));
    int found = 0;
    while (it.hasNext()) {
        it.next();
        // The name is checked before decoding, so a misnamed file is reported by its name even if
        // it would decode.
        QVERIFY2(code.match(it.fileName()).hasMatch(), qPrintable(it.fileName()));
        QImage picture(it.filePath());
        QVERIFY2(!picture.isNull(), qPrintable(it.filePath()));
        ++found;
    }
    // A misspelled or missing folder iterates nothing, leaving found at 0, which then fails
    // against the row's count.
    QCOMPARE(found, count);
}

void tst_EmbeddedResources::gardinerTotals()
{
    // Probes one known sign first, so a Gardiner tree that is not registered at all fails here
    // before any counting.
    QVERIFY(!QImage(QStringLiteral(":/Gardiner/Birds/symbols/G1.png")).isNull());
    QDirIterator categories(QStringLiteral(":/Gardiner"), QDir::Dirs | QDir::NoDotAndDotDot);
    int nCategories = 0, nPictures = 0;
    while (categories.hasNext()) {
        // categories.next() returns the category's full path; its pictures are listed from the
        // symbols subfolder, and only files are counted there.
        QDirIterator pictures(categories.next() + QStringLiteral("/symbols"), QDir::Files);
        ++nCategories;
        while (pictures.hasNext()) {
            pictures.next();
            ++nPictures;
        }
    }
    // 27 and 820 equal the row count and the summed counts of gardinerCategories_data, so an extra
    // folder or stray file anywhere under :/Gardiner fails here even when every category passes.
    QCOMPARE(nCategories, 27);
    QCOMPARE(nPictures, 820);
}

void tst_EmbeddedResources::fonts_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("Open Sans") << ":/scripts/OpenSans-Regular.ttf";
    QTest::newRow("handwriting") << ":/scripts/ShadowsIntoLight.ttf";
    QTest::newRow("Malay") << ":/tessdata_pacific/ocr/Malay/LiberationSans-Regular.ttf";
    // The tag marks this resource as compressed; it is still read through QFile like every other
    // row.
    QTest::newRow("Tagalog (compressed)")
        << ":/tessdata_pacific/ocr/Tagalog/NotoSansTagalog-Regular.ttf";
    QTest::newRow("Bengali") << ":/tessdata_asia/ocr/Bengali/Lohit-Bengali.ttf";
    QTest::newRow("Hindi") << ":/tessdata_asia/ocr/Hindi/Lohit-Devanagari.ttf";
    QTest::newRow("Kannada") << ":/tessdata_asia/ocr/Kannada/Lohit-Kannada.ttf";
    QTest::newRow("Tamil") << ":/tessdata_asia/ocr/Tamil/Lohit-Tamil.ttf";
    QTest::newRow("Telugu") << ":/tessdata_asia/ocr/Telugu/Lohit-Telugu.ttf";
}

void tst_EmbeddedResources::fonts()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    // The font is registered from the bytes read out of the resource rather than by path, so a
    // pass shows those bytes form a font; Qt returns -1 when it rejects the data.
    const int id = QFontDatabase::addApplicationFontFromData(file.readAll());
    QVERIFY2(id >= 0, qPrintable(path));
    // A font can register and still report no family, which would leave the application nothing to
    // select by name.
    QVERIFY(!QFontDatabase::applicationFontFamilies(id).isEmpty());
}

void tst_EmbeddedResources::recogniserDataIsMappable()
{
    // The OCR reads the data in place: the resource must be stored uncompressed.
    QFile data(QStringLiteral(":/tessdata_ancient/ocr/HieroGlyph/hie.traineddata"));
    QVERIFY(data.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    // The size floor keeps an empty or tiny entry from passing the mapping check.
    QVERIFY(data.size() > 100000);
    // Maps the whole file from offset 0; a null pointer means its bytes cannot be handed out in
    // place.
    QVERIFY(data.map(0, data.size()) != nullptr);
}

void tst_EmbeddedResources::exportTemplate()
{
    QFile page(QStringLiteral(":/scripts/template.html"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    // Splitting on '\n' yields one more element than there are line feeds: 37 terminated lines
    // give 38 elements, the last one empty.
    const QList<QByteArray> lines = page.readAll().split('\n');
    QCOMPARE(lines.size(), 38); // 37 lines, each ending in a line feed
    // The fifth line must be exactly the BASE element carrying the %%base_url%% token, with no
    // stray carriage return; index 36 is the last text line, just before the empty trailing
    // element.
    QCOMPARE(lines.at(4), QByteArray("<BASE href=\"%%base_url%%\">"));
    QCOMPARE(lines.at(36), QByteArray("</HTML>"));
    // The stylesheet next to the template is only checked for existence, not for content.
    QVERIFY(QFile::exists(QStringLiteral(":/scripts/webkit.css")));
}

// Generates main, which builds the application object, runs the private slots in declaration order
// and returns non-zero when any test fails.
QTEST_MAIN(tst_EmbeddedResources)
#include "tst_embeddedresources.moc"
