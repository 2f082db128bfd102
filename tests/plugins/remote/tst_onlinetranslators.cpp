// The Google and Microsoft translators against a loopback HTTPS peer with canned answers,
// inside the application's glyph manager, with an account that hands out the keys.
#include "loopbackserver.h"

#include "bingtranslator.h"
#include "googletranslator.h"
#include "reststream.h"

#include "norvane/language.h"
#include "norvane/norvaneaccount.h"
#include "qglyphmanager.h"
#include "qglyphtranslation.h"
#include "qglyphword.h"

#include <QtTest>

#include <cstring>
#include <map>
#include <memory>

namespace {

// Answers the translators' pseudo keys (0xFF01 Google key, 0xFF02/0xFF03 Microsoft id and
// secret) like the application's account does from the settings.
class KeyAccount : public Norvane::NorvaneAccount
{
public:
    const char *GetName() override { return "KeyAccount"; }
    int Login(const char *, const char *) override { return 0x50000; }
    int Logout() override { return 0x50000; }
    // The key pointer is never read as text: its address is cast to an int and looked up in keys,
    // so callers pass the pseudo key numbers as pointers. On a hit the value is copied with its
    // terminating NUL into a new[] buffer, and the length counts that NUL, e.g. "gkey" gives 5. On
    // a miss out stays null, outLength 0, and 0x30000 is returned.
    int GetData(const char *key, void **out, int *outLength) override
    {
        *out = nullptr;
        *outLength = 0;
        const auto it = keys.find(int(reinterpret_cast<quintptr>(key)));
        if (it == keys.end())
            return 0x30000;
        char *copy = new char[size_t(it->second.size()) + 1];
        std::memcpy(copy, it->second.constData(), size_t(it->second.size()) + 1);
        *out = copy;
        *outLength = it->second.size() + 1;
        return 0;
    }
    // Pseudo key number to value; tests clear or change it to model missing or new credentials,
    // and init puts back the three defaults.
    std::map<int, QByteArray> keys;
};

// The parameter names of a query or form body, in wire order.
QByteArrayList Names(const QByteArray &query)
{
    QByteArrayList names;
    // A pair without '=' gives indexOf -1 and left(-1) keeps the whole pair, so "a=1&b" yields
    // {"a","b"}.
    for (const QByteArray &pair : query.split('&'))
        names << pair.left(pair.indexOf('='));
    return names;
}

// Returns the percent-decoded value of the first pair that begins with name and '=', so "to" does
// not match a "token=" pair; a missing name gives "<absent>" so it shows in the comparison.
QByteArray Value(const QByteArray &query, const QByteArray &name)
{
    for (const QByteArray &pair : query.split('&')) {
        if (pair.startsWith(name + '='))
            return QByteArray::fromPercentEncoding(pair.mid(name.size() + 1));
    }
    return QByteArray("<absent>");
}

LoopbackReply Json(int status, const QByteArray &body)
{
    return LoopbackReply::Text(status, body, "application/json");
}

// The text is spliced into the JSON without escaping, so callers pass it already escaped: the row
// whose answer holds a backslash-n escape expects a real newline to be stored.
LoopbackReply GoogleAnswer(const QByteArray &text)
{
    return Json(200, "{\"data\":{\"translations\":[{\"translatedText\":\"" + text + "\"}]}}");
}

LoopbackReply BingAnswer(const QByteArray &text)
{
    return LoopbackReply::Text(
        200,
        "<string xmlns=\"http://schemas.microsoft.com/2003/10/Serialization/\">" + text
            + "</string>",
        "application/xml");
}

// expires_in is sent as a quoted number of seconds; the token test uses 600 to trace when a new
// token is fetched.
LoopbackReply TokenAnswer(const QByteArray &token, int lifetime)
{
    return Json(200, "{\"token_type\":\"bearer\",\"access_token\":\"" + token
                         + "\",\"expires_in\":\"" + QByteArray::number(lifetime) + "\"}");
}

} // namespace

class TestOnlineTranslators : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void languageTables_data();
    void languageTables();
    void googleRequests_data();
    void googleRequests();
    void bingRequests();
    void tokenReusedUntilShortlyBeforeExpiry();
    void failures_data();
    void failures();

private:
    Norvane::Language *Language(const char *name) { return m_manager->GetLanguage(name); }
    // A translation holding the given texts, the last one current.
    std::unique_ptr<qGlyphTranslation>
    Translation(const QList<QPair<QByteArray, QByteArray>> &texts)
    {
        std::unique_ptr<qGlyphTranslation> translation(new qGlyphTranslation);
        for (const auto &t : texts) {
            // Zero-initialised so every field not set below starts cleared.
            TranslationText text{};
            text.language = Language(t.first.constData());
            // text points into the caller's QByteArray, which stays alive in texts for the whole
            // call.
            text.text = const_cast<char *>(t.second.constData());
            text.length = t.second.size();
            // This font, size and colour are the look googleRequests expects to find copied onto
            // the translated text.
            std::strcpy(text.family, "Arial");
            text.pixelSize = 17;
            text.colour = 0x11223344;
            translation->SetText(&text);
            // Making each text current in turn leaves the last pair's language current, so
            // googleRequests can check that an earlier English text is sent even though French,
            // added last, is current.
            translation->SetCurrentText(text.language);
        }
        return translation;
    }
    QByteArray TextIn(qGlyphTranslation *translation, const char *language)
    {
        TranslationText *t = translation->GetText(Language(language));
        return t && t->language == Language(language) ? QByteArray(t->text, t->length)
                                                      : QByteArray("<none>");
    }

    // Certificates for the loopback HTTPS peer; initTestCase adds its CA to RestStream's trusted
    // set.
    TestPki m_pki;
    std::unique_ptr<LoopbackServer> m_server;
    qGlyphManager *m_manager = nullptr;
    KeyAccount m_account;
    std::unique_ptr<BingTranslator> m_bing;
    std::unique_ptr<GoogleTranslator> m_google;
    // Milliseconds handed to the Microsoft translator by its clock; e.g. 5000000 + 541 * 1000
    // places a request 541 s after the token test's start.
    qint64 m_now = 0;
};

void TestOnlineTranslators::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY2(TestPki::Make(&m_pki), qPrintable(m_pki.error));
    // Trusting the test CA lets RestStream accept the loopback peer's certificate.
    RestStream::AddTrustedCertificates({m_pki.ca});
    RestStream::SetTimeout(2000);
    m_server.reset(new LoopbackServer(m_pki));
    // The service URLs go into the environment before either translator is built; failures()
    // rewrites the same variables.
    qputenv("QUILLORA_GOOGLE_URL", m_server->Url("/language/translate/v2").toUtf8());
    qputenv("QUILLORA_BING_URL", m_server->Url("/v2/Http.svc/Translate").toUtf8());
    qputenv("QUILLORA_BING_TOKEN_URL", m_server->Url("/v2/OAuth2-13").toUtf8());

    // The manager is a process-wide instance; cleanupTestCase releases it only after both
    // translators are destroyed.
    m_manager = qGlyphManager::Instance();
    // As the packs leave them: Hebrew with its code, Bengali among the Asian languages.
    Norvane::Language *hebrew = m_manager->GetLanguageInGroup("Hebrew", "African Languages");
    hebrew->SetCode("he");
    QVERIFY(m_manager->GetLanguageInGroup("Bengali", "Asian Languages"));
    // Klingon gets no code from either service; googleRequests uses it to check that the source
    // parameter is dropped.
    QVERIFY(m_manager->GetLanguageInGroup("Klingon", "Other Languages"));
    m_account.keys = {{0xFF01, "gkey"}, {0xFF02, "client"}, {0xFF03, "secret"}};
    QCOMPARE(m_manager->RegisterAccount(&m_account), 0);
    // Registered in the order the plug-in does it.
    m_bing.reset(new BingTranslator(m_manager));
    m_google.reset(new GoogleTranslator(m_manager));
    // Only the Microsoft translator's clock is replaced; reading m_now through the lambda lets
    // each test move time without rebuilding the translator.
    m_bing->SetClock([this] { return m_now; });
}

void TestOnlineTranslators::cleanupTestCase()
{
    // Translators go before the manager they were built with is released, and the server last.
    m_bing.reset();
    m_google.reset();
    qGlyphManager::Release();
    m_server.reset();
}

void TestOnlineTranslators::init()
{
    // Each test starts with nothing recorded or queued and the full key set, since failures()
    // clears the keys and the token test changes the secret.
    m_server->Clear();
    m_account.keys = {{0xFF01, "gkey"}, {0xFF02, "client"}, {0xFF03, "secret"}};
}

void TestOnlineTranslators::languageTables_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QByteArray>("code");     // the language's own code afterwards
    QTest::addColumn<QByteArray>("bingCode"); // what each service is sent
    QTest::addColumn<QByteArray>("googleCode");
    QTest::newRow("pack's code wins")
        << "Hebrew" << QByteArray("he") << QByteArray("he") << QByteArray("iw");
    QTest::newRow("first translator's code")
        << "Persian" << QByteArray("fa") << QByteArray("fa") << QByteArray("fa");
    QTest::newRow("Google only") << "Latin" << QByteArray("la") << QByteArray() << QByteArray("la");
    QTest::newRow("Yiddish") << "Yiddish" << QByteArray("yi") << QByteArray() << QByteArray("yi");
    QTest::newRow("Chinese") << "Chinese" << QByteArray("zh-CHS") << QByteArray("zh-CHS")
                             << QByteArray("zh-CN");
    // Bengali, set up under Asian Languages, has no code of its own and none from either
    // translator.
    QTest::newRow("in another group") << "Bengali" << QByteArray() << QByteArray() << QByteArray();
}

void TestOnlineTranslators::languageTables()
{
    QFETCH(QString, language);
    QFETCH(QByteArray, code);
    QFETCH(QByteArray, bingCode);
    QFETCH(QByteArray, googleCode);
    const QByteArray name = language.toUtf8();
    QCOMPARE(QByteArray(Language(name)->GetCode()), code);
    QCOMPARE(m_bing->CodeOf(name), bingCode);
    QCOMPARE(m_google->CodeOf(name), googleCode);

    // The lists hold exactly the rows taken: all of Microsoft's, Google's less Bengali.
    for (OnlineTranslator *translator : {static_cast<OnlineTranslator *>(m_bing.get()),
                                         static_cast<OnlineTranslator *>(m_google.get())}) {
        int count = -1;
        // The returned array of names is freed here with delete[] through the array form of
        // unique_ptr.
        std::unique_ptr<const char *[]> names(translator->GetSourceLanguages(&count));
        QCOMPARE(count, translator == m_bing.get() ? 42 : 61);
        QStringList listed;
        for (int i = 0; i < count; ++i)
            listed << QString::fromUtf8(names[i]);
        // A language is listed exactly when the translator has a code for it, so an empty code
        // column also means absence from that list.
        QCOMPARE(listed.contains(language), !translator->CodeOf(name).isEmpty());
    }
}

void TestOnlineTranslators::googleRequests_data()
{
    QTest::addColumn<QString>("current"); // the translation's current text's language
    QTest::addColumn<QByteArray>("text"); // its text
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("query");  // as sent
    QTest::addColumn<QByteArray>("stored"); // the German text afterwards
    QTest::newRow("English sent though French is current")
        << "French" << QByteArray("Bonjour") << QByteArray("Hallo")
        << QByteArray("q=Hello&source=en&target=de&key=gkey&format=text") << QByteArray("Hallo");
    // The newline goes out percent-encoded as %0A and the tilde as it is.
    QTest::newRow("two lines and a tilde travel as they are")
        << "Italian" << QByteArray("a~b\nc") << QByteArray("x~y\\nz")
        << QByteArray("q=a~b%0Ac&source=it&target=de&key=gkey&format=text") << QByteArray("x~y\nz");
    QTest::newRow("a source the service does not know is left out")
        << "Klingon" << QByteArray("Qapla") << QByteArray("Erfolg")
        << QByteArray("q=Qapla&target=de&key=gkey&format=text") << QByteArray("Erfolg");
}

void TestOnlineTranslators::googleRequests()
{
    QFETCH(QString, current);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, query);
    QFETCH(QByteArray, stored);
    QList<QPair<QByteArray, QByteArray>> texts;
    // Only the French row adds an English text first; it is the text expected in the query, not
    // the current French one.
    if (current == QLatin1String("French"))
        texts << qMakePair(QByteArray("English"), QByteArray("Hello"));
    texts << qMakePair(current.toUtf8(), text);
    auto translation = Translation(texts);
    m_server->Enqueue(GoogleAnswer(answer));
    Norvane::Language *targets[] = {Language("German")};
    QCOMPARE(m_google->TranslateTranslation(translation.get(), targets, 1), 0);

    QCOMPARE(m_server->RequestCount(), 1);
    const LoopbackRequest sent = m_server->Requests().at(0);
    QVERIFY(sent.tls);
    QCOMPARE(sent.method, QByteArray("GET"));
    QCOMPARE(sent.path, QByteArray("/language/translate/v2"));
    // The whole query is compared, so parameter order and encoding matter as well as the values.
    QCOMPARE(sent.query, query);
    QCOMPARE(TextIn(translation.get(), "German"), stored);
    // The new text takes the source text's look.
    TranslationText *german = translation->GetText(Language("German"));
    QCOMPARE(QByteArray(german->family), QByteArray("Arial"));
    QCOMPARE(german->pixelSize, 17);
    QCOMPARE(german->colour, 0x11223344u);
}

void TestOnlineTranslators::bingRequests()
{
    m_now = 1000000;
    auto translation = Translation({{"English", "Good day"}});
    // Answers are queued in request order: the token first, then the one translation.
    m_server->Enqueue(TokenAnswer("tok1", 600));
    m_server->Enqueue(BingAnswer("Bonjour"));
    // Latin has no code at Microsoft: only French is asked for.
    Norvane::Language *targets[] = {Language("Latin"), Language("French")};
    QCOMPARE(m_bing->TranslateTranslation(translation.get(), targets, 2), 0);
    QCOMPARE(TextIn(translation.get(), "French"), QByteArray("Bonjour"));
    QCOMPARE(TextIn(translation.get(), "Latin"), QByteArray("<none>"));

    qGlyphWord word(Language("HieroGlyph"));
    // The English meaning carries confidence 77, which the new French meaning must keep; 3 is the
    // length of "sun".
    WordMeaning meaning{Language("English"), const_cast<char *>("sun"), 3, 77, 0};
    word.AddMeaning(&meaning);
    m_server->Enqueue(BingAnswer("soleil"));
    Norvane::Language *french[] = {Language("French")};
    QCOMPARE(m_bing->TranslateWord(&word, french, 1), 0);
    WordMeaning *got = word.GetMeaning(Language("French"));
    QVERIFY(got);
    QCOMPARE(QByteArray(got->text, got->length), QByteArray("soleil"));
    QCOMPARE(got->confidence, 77);

    const QList<LoopbackRequest> sent = m_server->Requests();
    // Three requests: one token, one for the translation and one for the word; no second token
    // request, since the clock never moved.
    QCOMPARE(sent.size(), 3);
    const LoopbackRequest &token = sent.at(0);
    QCOMPARE(token.method, QByteArray("POST"));
    QCOMPARE(token.path, QByteArray("/v2/OAuth2-13"));
    QCOMPARE(Names(token.body),
             (QByteArrayList{"client_secret", "client_id", "scope", "grant_type"}));
    QCOMPARE(Value(token.body, "client_id"), QByteArray("client"));
    QCOMPARE(Value(token.body, "grant_type"), QByteArray("client_credentials"));
    for (int i = 1; i < 3; ++i) {
        QVERIFY(sent.at(i).tls); // the bearer token never travels in clear
        QCOMPARE(sent.at(i).method, QByteArray("GET"));
        QCOMPARE(sent.at(i).path, QByteArray("/v2/Http.svc/Translate"));
        QCOMPARE(sent.at(i).Header("Authorization"), QByteArray("Bearer tok1"));
    }
    // TranslateTranslation and TranslateWord send different parameter sets in different orders, so
    // each request is checked on its own.
    QCOMPARE(Names(sent.at(1).query), (QByteArrayList{"text", "from", "to"}));
    QCOMPARE(Value(sent.at(1).query, "to"), QByteArray("fr"));
    QCOMPARE(Names(sent.at(2).query),
             (QByteArrayList{"appId", "contentType", "from", "to", "text"}));
    QCOMPARE(Value(sent.at(2).query, "contentType"), QByteArray("text/plain"));
}

void TestOnlineTranslators::tokenReusedUntilShortlyBeforeExpiry()
{
    m_now = 5000000;
    // The handler answers every request in place of queued replies: token requests get t1, t2 and
    // so on from the lambda's static counter, and any other request gets "ok".
    m_server->SetHandler([](const LoopbackRequest &r) {
        static int tokens = 0;
        return r.path.endsWith("OAuth2-13") ? TokenAnswer("t" + QByteArray::number(++tokens), 600)
                                            : BingAnswer("ok");
    });
    auto translation = Translation({{"English", "one"}});
    Norvane::Language *targets[] = {Language("German")};
    auto tokenRequests = [this] {
        int n = 0;
        for (const LoopbackRequest &r : m_server->Requests())
            n += r.path.endsWith("OAuth2-13");
        return n;
    };
    struct Step
    {
        qint64 atSeconds;
        int tokensSoFar;
    };
    // Asked at 0 with 600 s of life: used while more than 60 s remain.
    const Step steps[] = {{0, 1}, {300, 1}, {539, 1}, {541, 2}, {600, 2}, {1082, 3}};
    for (const Step &step : steps) {
        m_now = 5000000 + step.atSeconds * 1000;
        QCOMPARE(m_bing->TranslateTranslation(translation.get(), targets, 1), 0);
        QCOMPARE(tokenRequests(), step.tokensSoFar);
    }
    // Other credentials: a new token at once.
    m_account.keys[0xFF03] = "other secret";
    // The clock has not moved since the last step, so the fourth token request can only come from
    // the changed secret.
    QCOMPARE(m_bing->TranslateTranslation(translation.get(), targets, 1), 0);
    QCOMPARE(tokenRequests(), 4);
    QCOMPARE(Value(m_server->Requests().constLast().query, "text"), QByteArray("one"));
    // With the handler cleared, the server falls back to queued and default replies for later
    // tests.
    m_server->SetHandler(nullptr);
}

void TestOnlineTranslators::failures_data()
{
    QTest::addColumn<bool>("google");
    QTest::addColumn<int>("status");    // every translate answer; 0: the peer is unreachable
    QTest::addColumn<int>("keysGiven"); // 0 none, 1 all
    QTest::addColumn<int>("result");
    // 403, 401 and missing keys all expect one code, while 500 and unreachable peers expect
    // another; no row expects 0.
    QTest::newRow("Google, all targets refused") << true << 403 << 1 << 0x5e000000;
    QTest::newRow("Google, all targets fail") << true << 500 << 1 << 0xa000000;
    QTest::newRow("Google, unreachable") << true << 0 << 1 << 0xa000000;
    QTest::newRow("Google, no key") << true << 200 << 0 << 0x5e000000;
    QTest::newRow("Microsoft, token refused") << false << 401 << 1 << 0x5e000000;
    QTest::newRow("Microsoft, token service unreachable") << false << 0 << 1 << 0xa000000;
    QTest::newRow("Microsoft, no credentials") << false << 200 << 0 << 0x5e000000;
}

void TestOnlineTranslators::failures()
{
    QFETCH(bool, google);
    QFETCH(int, status);
    QFETCH(int, keysGiven);
    QFETCH(int, result);
    if (!keysGiven)
        m_account.keys.clear();
    // A server is started only to learn a port and destroyed at once, leaving a URL on which
    // nothing listens.
    std::unique_ptr<LoopbackServer> closed;
    std::unique_ptr<OnlineTranslator> translator;
    if (status == 0) {
        // A port nobody listens on any more.
        closed.reset(new LoopbackServer(m_pki));
        const QByteArray gone = closed->Url("/x").toUtf8();
        closed.reset();
        // For Microsoft the token URL is the one made unreachable, so the token request is the one
        // that cannot connect.
        qputenv(google ? "QUILLORA_GOOGLE_URL" : "QUILLORA_BING_TOKEN_URL", gone);
    }
    // A fresh translator is built while the environment holds the row's URLs; the shared URLs are
    // restored right after, so the closed port reaches only this translator.
    if (google)
        translator.reset(new GoogleTranslator(m_manager));
    else
        translator.reset(new BingTranslator(m_manager));
    qputenv("QUILLORA_GOOGLE_URL", m_server->Url("/language/translate/v2").toUtf8());
    qputenv("QUILLORA_BING_TOKEN_URL", m_server->Url("/v2/OAuth2-13").toUtf8());
    // Every request without a queued reply gets the row's status, 200 for the unreachable rows,
    // with an empty JSON object.
    m_server->SetDefaultReply(Json(status ? status : 200, "{}"));

    auto translation = Translation({{"English", "Good day"}});
    Norvane::Language *targets[] = {Language("French"), Language("German")};
    QCOMPARE(translator->TranslateTranslation(translation.get(), targets, 2), result);
    QCOMPARE(TextIn(translation.get(), "French"), QByteArray("<none>"));

    // One target answered is a success; the other simply stays missing.
    if (google && status == 403) {
        // Only the first request, for French, gets a real answer; German still gets the 403
        // default.
        m_server->Enqueue(GoogleAnswer("Bonjour"));
        QCOMPARE(translator->TranslateTranslation(translation.get(), targets, 2), 0);
        QCOMPARE(TextIn(translation.get(), "French"), QByteArray("Bonjour"));
        QCOMPARE(TextIn(translation.get(), "German"), QByteArray("<none>"));
    }
    // The default reply is reset so later rows and tests do not inherit this row's status.
    m_server->SetDefaultReply(LoopbackReply::Text(404, QByteArray()));
}

QTEST_MAIN(TestOnlineTranslators)
#include "tst_onlinetranslators.moc"
