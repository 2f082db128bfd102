/*
 * Tests GSeoEngine through TextEngine, a subclass that supplies the template from memory and
 * writes fixed markers from its three hooks, so each generated page shows exactly how markers
 * expand, how values are escaped and in which order languages come. init resets the shared
 * metadata, descriptions and keywords before every test function. Generate runs one engine over
 * that data and reads the written page back from a temporary folder. Further cases cover the free
 * helper functions, the link rules, the template registry, and that a failed generation leaves an
 * existing page unchanged.
 */
#include "gseoengine.h"
#include "qlanguage.h"

#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// An engine over a template held in memory; its three hooks write markers.
class TextEngine : public GSeoEngine
{
public:
    // Template handed out by LoadTemplate; the registry test also reads it to tell which factory
    // built an engine.
    QString text;
    // When false, LoadTemplate reports failure and leaves out untouched, which stands for an
    // unreadable template.
    bool readable = true;

    bool LoadTemplate(QString &out) override
    {
        if (readable)
            out = text;
        return readable;
    }
    // Each hook writes a fixed marker through the base class Write, so the hooks row can check
    // that the three markers are replaced in template order.
    bool WriteStylesheet() override { return Write(QByteArray("[css]")); }
    bool WriteBody() override { return Write(QByteArray("[body]")); }
    bool WriteScript() override { return Write(QByteArray("[js]")); }
};

// The two factories differ only in template text, so the registry test can tell which one Create
// used for a name registered twice; the argument is ignored.
GSeoEngine *MakeFirst(const char *)
{
    auto *engine = new TextEngine;
    engine->text = QStringLiteral("first");
    return engine;
}

GSeoEngine *MakeSecond(const char *)
{
    auto *engine = new TextEngine;
    engine->text = QStringLiteral("second");
    return engine;
}

// Returns the text <missing> rather than an empty array when the file cannot be opened, so an
// absent page never matches an expected empty result.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class tst_GSeoEngine : public QObject
{
    Q_OBJECT

public:
    // These codes are what %%language%% prints, and the loop orders languages other than the
    // default by them.
    tst_GSeoEngine()
        : en("English")
        , de("German")
        , fr("French")
    {
        en.SetCode("en");
        de.SetCode("de");
        fr.SetCode("fr");
    }

private Q_SLOTS:
    void init();
    void keys_data();
    void keys();
    void escaping_data();
    void escaping();
    void helpers_data();
    void helpers();
    void webLinks_data();
    void webLinks();
    void registry();
    void failuresKeepThePreviousPage_data();
    void failuresKeepThePreviousPage();
    void failedWriteKeepsThePreviousPage();

private:
    QString Generate(const QString &templateText, bool withDefault = true);

    qLanguage en;
    qLanguage de;
    qLanguage fr;
    GSeoEngine::Metadata metadata;
    GSeoEngine::LanguageTexts descriptions;
    GSeoEngine::LanguageTexts keywords;
    // One folder for the whole test object; every Generate call overwrites the same page one.html
    // in it.
    QTemporaryDir dir;
};

// Runs before each test function, so a value set by one escaping row cannot leak into the next;
// afterwards only English and German have descriptions and only French has keywords.
void tst_GSeoEngine::init()
{
    metadata.Clear();
    descriptions.Clear();
    keywords.Clear();
    metadata.Set("title", QStringLiteral("T"));
    metadata.Set("author", QStringLiteral("A"));
    descriptions.Set(&en, QStringLiteral("D-en"));
    descriptions.Set(&de, QStringLiteral("D-de"));
    keywords.Set(&fr, QStringLiteral("K-fr"));
}

// The page name has a space and the image sits in a subfolder with a space in its name, which
// drives the relative, percent-encoded url and image_url values; withDefault false passes no
// default language, and the other options stay fixed.
QString tst_GSeoEngine::Generate(const QString &templateText, bool withDefault)
{
    TextEngine engine;
    engine.text = templateText;
    engine.SetOptions(dir.filePath(QStringLiteral("img/p 1.png")), nullptr,
                      withDefault ? &en : nullptr, QRectF(), 1.0, false, false, false, false);
    engine.SetSeoData(&metadata, &descriptions, &keywords);
    const QString page = dir.filePath(QStringLiteral("page one.html"));
    // The text <failed> cannot come out of any template used here, so a failed run shows plainly
    // in the comparison.
    if (!engine.Generate(page))
        return QStringLiteral("<failed>");
    return QString::fromUtf8(ReadAll(page));
}

// A key is matched in any letter case; an unknown word keeps its text but loses the percent signs,
// and an empty pair vanishes.
void tst_GSeoEngine::keys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("withDefault");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no marker") << "plain <b>text</b>" << true << "plain <b>text</b>";
    QTest::newRow("any case") << "%%TITLE%%|%%Title%%|%%title%%" << true << "T|T|T";
    QTest::newRow("unknown word") << "a%%nokey%%b" << true << "anokeyb";
    QTest::newRow("empty pair") << "a%%%%b" << true << "ab";
    // Only the first pair forms a marker; the unmatched trailing %% is dropped and the word after
    // it stays as plain text, giving aTbtitle.
    QTest::newRow("odd marker count") << "a%%title%%b%%title" << true << "aTbtitle";
    QTest::newRow("plain text equal to a key") << "title %%title%%" << true << "title T";
    QTest::newRow("missing value") << "[%%copyright%%][%%fb_userid%%]" << true << "[][]";
    QTest::newRow("language") << "%%language%%" << true << "en";
    // Without a default language both the code and the description expand to nothing.
    QTest::newRow("no default language") << "[%%language%%][%%description%%]" << false << "[][]";
    // The default English comes first, then de before fr by code; French has no description, so
    // its entry is empty, and after the loop %%language%% is the default again.
    QTest::newRow("loop, default first then by code")
        << "%%foreach_lang%%[%%language%%:%%description%%]%%endfor%%|%%language%%" << true
        << "[en:D-en][de:D-de][fr:]|en";
    // The output has one closing parenthesis per outer pass, so the inner foreach_lang does not
    // repeat its body for each language inside a pass.
    QTest::newRow("nested loop")
        << "%%foreach_lang%%(%%language%%%%foreach_lang%%)%%endfor%%%%endfor%%." << true
        << "(en)(de)(fr).";
    // A loop without endfor runs to the end of the template for each language.
    QTest::newRow("loop never closed")
        << "%%foreach_lang%%<%%language%%>" << true << "<en><de><fr>";
    QTest::newRow("endfor without loop") << "x%%endfor%%y" << true << "xy";
    QTest::newRow("hooks") << "%%stylesheet%%%%body%%%%script%%" << true << "[css][body][js]";
    QTest::newRow("base url names no folder")
        << "<BASE href=\"%%base_url%%\">" << true << "<BASE href=\"\">";
    // Both paths are relative to the page folder, with spaces encoded as %20.
    QTest::newRow("paths relative to the page")
        << "%%url%% %%image_url%%" << true << "page%20one.html img/p%201.png";
}

void tst_GSeoEngine::keys()
{
    QFETCH(QString, text);
    QFETCH(bool, withDefault);
    QFETCH(QString, expected);
    QCOMPARE(Generate(text, withDefault), expected);
}

void tst_GSeoEngine::escaping_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("less than") << "title"
                               << "a</TITLE><script>"
                               << "a&lt;/TITLE&gt;&lt;script&gt;";
    QTest::newRow("double quote") << "author"
                                  << "x\" onload=\"y"
                                  << "x&quot; onload=&quot;y";
    // An entity already present is escaped again, so &amp; becomes &amp;amp; and nothing is
    // decoded first.
    QTest::newRow("ampersand") << "copyright"
                               << "R&D &amp;"
                               << "R&amp;D &amp;amp;";
    QTest::newRow("single quote") << "title"
                                  << "it's"
                                  << "it&#39;s";
    QTest::newRow("script url") << "author_url"
                                << "javascript:alert(1)"
                                << "";
    QTest::newRow("relative url") << "publisher_url"
                                  << "/etc/passwd"
                                  << "";
    QTest::newRow("web url") << "author_url"
                             << "https://example.org/?a=1&b=2"
                             << "https://example.org/?a=1&amp;b=2";
    QTest::newRow("url without a scheme") << "publisher_url"
                                          << "www.example.org/about"
                                          << "http://www.example.org/about";
}

// Overrides one metadata value set by init and expands a template holding only that key, so the
// page is the escaped value alone.
void tst_GSeoEngine::escaping()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    metadata.Set(key.toStdString(), value);
    QCOMPARE(Generate(QStringLiteral("%%") + key + QStringLiteral("%%")), expected);
}

void tst_GSeoEngine::helpers_data()
{
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("expected");

    // Six lowercase hex digits, each channel padded to two; an HSV colour is converted to RGB
    // first.
    QTest::newRow("rgb") << ColorToHex(QColor(10, 0, 255)) << "0a00ff";
    QTest::newRow("hsv") << ColorToHex(QColor::fromHsv(0, 255, 255)) << "ff0000";
    QTest::newRow("newlines") << EscapeNewlines(QStringLiteral("a\r\nb")) << "a%0D%0Ab";
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(20);
    arial.setWeight(QFont::Bold);
    // The pixel size is scaled by the factor, so 20 times 0.5 gives 10px.
    QTest::newRow("bold half") << FontToCss(arial, 0.5) << "bold 10px \"Arial\"";
    QFont times(QStringLiteral("Times"));
    times.setPixelSize(15);
    times.setWeight(75);
    times.setItalic(true);
    // 15 times 1.5 is 22.5, written as 22, and weight 75 counts as bold.
    QTest::newRow("bold italic truncated") << FontToCss(times, 1.5) << "bold italic 22px \"Times\"";
    QFont evil(QStringLiteral("Evil\"Font\\"));
    evil.setPixelSize(13);
    // A double quote and a backslash inside the family name are each escaped with a backslash.
    QTest::newRow("family escaped") << FontToCss(evil, 1) << "13px \"Evil\\\"Font\\\\\"";
    // JSON escaping comes first and HTML escaping of its output second, so the quote becomes
    // backslash plus &quot; and the newline becomes backslash-n.
    QTest::newRow("json in attribute") << EscapeJsonAttribute(QStringLiteral("a\"b\\</div>'\n"))
                                       << "a\\&quot;b\\\\&lt;/div&gt;&#39;\\n";
    // A quote and a space inside an accepted link are percent-encoded.
    QTest::newRow("web link") << SafeWebUrl(QStringLiteral("http://x.org/a\"b c"))
                              << "http://x.org/a%22b%20c";
    // Leading space and mixed letter case do not let a script scheme through.
    QTest::newRow("script link") << SafeWebUrl(QStringLiteral(" JavaScript:alert(1)")) << "";
    QTest::newRow("file link") << SafeWebUrl(QStringLiteral("file:///etc/passwd")) << "";
}

void tst_GSeoEngine::helpers()
{
    QFETCH(QString, result);
    QFETCH(QString, expected);
    QCOMPARE(result, expected);
}

// One rule for what a typed or stored link becomes, shared by the glyph form and the export.
void tst_GSeoEngine::webLinks_data()
{
    // completed is what CompleteWebUrl returns and safe is what SafeWebUrl returns; an empty value
    // means refused or nothing to link.
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("completed");
    QTest::addColumn<QString>("safe");

    QTest::newRow("without a scheme") << "www.example.com"
                                      << "http://www.example.com"
                                      << "http://www.example.com";
    QTest::newRow("host and port") << "example.org:8080/a"
                                   << "http://example.org:8080/a"
                                   << "http://example.org:8080/a";
    // A scheme with nothing after it, even padded or in capitals, counts as no link at all.
    QTest::newRow("bare http") << " http:// " << QString() << QString();
    QTest::newRow("bare https") << "HTTPS://" << QString() << QString();
    QTest::newRow("empty") << "" << QString() << QString();
    QTest::newRow("blank") << "   " << QString() << QString();
    QTest::newRow("script") << "javascript:alert(1)"
                            << "javascript:alert(1)" << QString();
    QTest::newRow("script with a number") << "javascript:1"
                                          << "http://javascript:1" << QString();
    QTest::newRow("data") << "data:text/html,<b>x</b>"
                          << "data:text/html,<b>x</b>" << QString();
    QTest::newRow("good https") << "https://example.org/a?b=1"
                                << "https://example.org/a?b=1"
                                << "https://example.org/a?b=1";
    // Surrounding spaces are trimmed; a space in the path is encoded in the safe form only.
    QTest::newRow("spaces around") << "  www.example.com/a b  "
                                   << "http://www.example.com/a b"
                                   << "http://www.example.com/a%20b";
    QTest::newRow("space in the host") << "www.exa mple.com"
                                       << "http://www.exa mple.com" << QString();
    // A single word gets a scheme but is not accepted as an address, nor is a local path or a host
    // with a space.
    QTest::newRow("a word is no address") << "notes"
                                          << "http://notes" << QString();
    QTest::newRow("local path") << "/etc/passwd"
                                << "http:///etc/passwd" << QString();
}

void tst_GSeoEngine::webLinks()
{
    QFETCH(QString, link);
    QFETCH(QString, completed);
    QFETCH(QString, safe);
    QCOMPARE(CompleteWebUrl(link), completed);
    QCOMPARE(SafeWebUrl(link), safe);
    // Meant as a link yet refused: the case that must be told, never dropped silently.
    QCOMPARE(IsUnsafeWebUrl(link), !completed.isEmpty() && safe.isEmpty());
}

// Registration keeps every entry, duplicates and a null factory included, in call order.
void tst_GSeoEngine::registry()
{
    GSeoEngine::Register(QStringLiteral("Twice"), MakeFirst);
    GSeoEngine::Register(QStringLiteral("Twice"), MakeSecond);
    GSeoEngine::Register(QStringLiteral("Null"), nullptr);
    // The expected list holds only these entries, so no other test may register templates first.
    QCOMPARE(GSeoEngine::TemplateNames(), QStringList({"Twice", "Twice", "Null"}));

    std::unique_ptr<GSeoEngine> engine(GSeoEngine::Create("Twice"));
    QVERIFY(engine);
    // Both factories build TextEngine objects, so the cast exposes the text and shows that the
    // first registration under a name wins.
    QCOMPARE(static_cast<TextEngine *>(engine.get())->text, QStringLiteral("first"));
    // Lookup is case-sensitive, and a null factory or a null name yields no engine.
    QVERIFY(!GSeoEngine::Create("twice"));
    QVERIFY(!GSeoEngine::Create("Null"));
    QVERIFY(!GSeoEngine::Create(nullptr));
}

void tst_GSeoEngine::failuresKeepThePreviousPage_data()
{
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QString>("page");
    QTest::newRow("unreadable template") << false << "old.html";
    // Here the template loads but the page folder does not exist, while old.html sits in the
    // folder root.
    QTest::newRow("missing folder") << true << "nowhere/old.html";
}

// Both rows write old.html first and then check that the failed run left it as it was and recorded
// no sprite path.
void tst_GSeoEngine::failuresKeepThePreviousPage()
{
    QFETCH(bool, readable);
    QFETCH(QString, page);
    const QString path = dir.filePath(page);
    QFile old(dir.filePath(QStringLiteral("old.html")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("previous");
    old.close();

    TextEngine engine;
    engine.text = QStringLiteral("new");
    engine.readable = readable;
    QVERIFY(!engine.Generate(path));
    QCOMPARE(ReadAll(dir.filePath(QStringLiteral("old.html"))), QByteArray("previous"));
    QVERIFY(engine.SpritePath().isEmpty());
}

void tst_GSeoEngine::failedWriteKeepsThePreviousPage()
{
    const QString path = dir.filePath(QStringLiteral("big.html"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("previous");
    old.close();

    // A file size limit makes the write fail as a full disk would.
    rlimit saved{};
    // The current limit is saved so it can be restored before any check can end the function.
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Exceeding the file size limit raises SIGXFSZ, which would end the process by default;
    // ignoring it makes the write fail with an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit low = saved;
    // 4096 bytes is far below the 100000-character template, so the page cannot be written in
    // full.
    low.rlim_cur = 4096;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &low), 0);

    TextEngine engine;
    engine.text = QString(100000, QLatin1Char('x'));
    const bool written = engine.Generate(path);

    // Restored before the checks, because a failing QVERIFY returns at once and would leave the
    // limit and the handler in place.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(!written);
    // The target file existed before the run, and its previous content must survive the failed
    // write.
    QCOMPARE(ReadAll(path), QByteArray("previous"));
}

QTEST_GUILESS_MAIN(tst_GSeoEngine)
#include "tst_gseoengine.moc"
