/*
 * Tests how translation services are found and spoken to over the Redis wire protocol. Some tests
 * run against a real redis-server; others use a ScriptedRespServer that records requests and plays
 * back canned reply bytes. FakeManager supplies languages, glyphs and words.
 * TranslatorLocator::Locate sends "hgetall TRANSLATOR" and, from a usable reply, builds a
 * TranslatorService holding the hash's source/target pairs. Execute with mode 0 sends the glyphs
 * of each source language as a TRANSLATE request, and mode 1 sends a LOOKUPWORD request for a
 * text; both leave a null-terminated word array in request.words, which freeWords releases. The
 * server and the manager are shared by all tests, so a test that changes either puts it back.
 */
#include "fakemodel.h"
#include "redisserver.h"

#include "rediscommand.h"
#include "redisreply.h"
#include "redisstream.h"
#include "translatorlocator.h"
#include "translatorservice.h"

#include <QtTest>

#include <memory>

namespace {

using Pairs = std::vector<TranslatorService::LanguagePair>;

// Words of a request, one line each: "meaning/confidence/language glyph:code,...".
QList<QByteArray> describe(Norvane::GlyphWord **words, const GlyphChain *chain = nullptr)
{
    // Meaning text is read by its length, not to a terminator. A glyph shows as its chain position
    // found among the first 64, or -1 if not found there; a record without a glyph, as look-ups
    // make, prints "-".
    QList<QByteArray> out;
    for (int i = 0; words && words[i]; ++i) {
        auto *w = static_cast<FakeWord *>(words[i]);
        QByteArray line;
        for (const Norvane::WordMeaning &m : w->meanings)
            line += QByteArray(m.text, m.length) + '/' + QByteArray::number(m.confidence) + '/'
                    + QByteArray(m.language ? m.language->GetName() : "-");
        for (const WordRecord &g : w->glyphs) {
            int index = -1;
            for (int j = 0; chain && j < 64 && g.glyph; ++j) {
                if (chain->at(j) == g.glyph) {
                    index = j;
                    break;
                }
            }
            line += ' ' + (g.glyph ? QByteArray::number(index) : QByteArray("-")) + ':'
                    + QByteArray(g.code.constData());
        }
        out << line;
    }
    return out;
}

// A translation of the chain from `glyphs` into `target`.
Translation glyphRequest(Norvane::Glyph *glyphs, Norvane::Language *target,
                         const char *token = nullptr)
{
    // A null token is the not-logged-in case, in which the service sends nothing.
    Translation request;
    request.token = token;
    request.glyphs = glyphs;
    request.commandLanguage = target;
    return request;
}

// A Greek glyph then a hieroglyph on one line: two source languages in one chain.
void addGreekAndHieroglyph(GlyphChain &chain, FakeManager &manager)
{
    // Greek at x 40 comes first in the chain and the hieroglyph at x 50 second, both at y 40, so
    // chain position 0 is the Greek glyph.
    chain.add(40, 40, static_cast<FakeLanguage *>(manager.GetLanguage("Greek"))->symbol("alpha"));
    chain.add(50, 40,
              static_cast<FakeLanguage *>(manager.GetLanguage("HieroGlyph"))->symbol("G17"));
}

// Deletes each word, then the array; a null array or one whose first entry is null is handled.
void freeWords(Norvane::GlyphWord **words)
{
    for (int i = 0; words && words[i]; ++i)
        delete words[i];
    delete[] words;
}

} // namespace

class TestTranslatorService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void locateAgainstRealHash();
    void locateReplyShapes_data();
    void locateReplyShapes();
    void translateExchange();
    void translateMalformedReplies_data();
    void translateMalformedReplies();
    void translateWithoutToken();
    void twoSourcesOfOneTarget();
    void lateReplyAnswersNoOtherRequest();
    void translateRepliesFromRealServer();
    void lookupExchange_data();
    void lookupExchange();
    void lookupFailures();

private:
    RedisServer m_redis;
    // Languages are fetched from it by name in every test, so state set on one, like refuseWords,
    // must be reset afterwards.
    FakeManager m_manager;
};

void TestTranslatorService::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // A failure here stops the whole run, as several tests need the real server.
    QVERIFY2(m_redis.start(), "redis-server did not start");
}

void TestTranslatorService::locateAgainstRealHash()
{
    // The two HSET calls give the hash two fields; the service keeps them as pairs, HieroGlyph
    // first.
    redisCommand(m_redis.port, {"HSET", "TRANSLATOR", "HieroGlyph", "English"});
    redisCommand(m_redis.port, {"HSET", "TRANSLATOR", "Greek", "English"});
    const Endpoint endpoint{"127.0.0.1", m_redis.port};
    TranslatorLocator locator(&m_manager, endpoint.host, endpoint.port);
    std::unique_ptr<TranslatorService> service(locator.Locate(&endpoint));
    QVERIFY(service);
    QCOMPARE(int(service->Pairs().size()), 2);
    QCOMPARE(service->Pairs()[0], TranslatorService::LanguagePair("HieroGlyph", "English"));
    QCOMPARE(service->Pairs()[1], TranslatorService::LanguagePair("Greek", "English"));
    QCOMPARE(QByteArray(service->GetEndpoint()->host), QByteArray("127.0.0.1"));
    QCOMPARE(service->GetEndpoint()->port, int(m_redis.port));
    // Removes the hash so the shared server holds no discovery data afterwards.
    redisCommand(m_redis.port, {"DEL", "TRANSLATOR"});

    // Nobody listening: no service, and quickly (a refused loopback connection).
    const Endpoint nowhere{"127.0.0.1", freeLoopbackPort()};
    TranslatorLocator none(&m_manager, nowhere.host, nowhere.port);
    QVERIFY(!none.Locate(&nowhere));
}

void TestTranslatorService::locateReplyShapes_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("pairs"); // -1: no service
    // A hash reply must have an even count; three entries give no service at all.
    QTest::newRow("odd count") << QByteArray("*3\r\n$1\r\na\r\n$1\r\nb\r\n$1\r\nc\r\n") << -1;
    // Entries are read two at a time, and a pair is kept only when both are bulk strings. Two
    // integers give a service with no pairs; in the mixed row ("a", 2) is dropped while ("b", "c")
    // is kept.
    QTest::newRow("only non-bulk") << QByteArray("*2\r\n:1\r\n:2\r\n") << 0;
    QTest::newRow("mixed pairs") << QByteArray("*4\r\n$1\r\na\r\n:2\r\n$1\r\nb\r\n$1\r\nc\r\n")
                                 << 1;
    // An empty hash still makes a service, with no pairs; the null, non-array, error and
    // unparsable replies make none.
    QTest::newRow("empty hash") << QByteArray("*0\r\n") << 0;
    QTest::newRow("null array") << QByteArray("*-1\r\n") << -1;
    QTest::newRow("null bulk") << QByteArray("$-1\r\n") << -1;
    QTest::newRow("not an array") << QByteArray("+OK\r\n") << -1;
    QTest::newRow("error") << QByteArray("-ERR no\r\n") << -1;
    QTest::newRow("protocol error") << QByteArray("?\r\n") << -1;
}

void TestTranslatorService::locateReplyShapes()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, pairs);
    ScriptedRespServer server;
    server.script = {{{reply}, true}};
    QVERIFY(server.listen());
    const Endpoint endpoint{"127.0.0.1", server.port};
    std::unique_ptr<TranslatorService> service(
        TranslatorLocator(&m_manager, endpoint.host, endpoint.port).Locate(&endpoint));
    server.wait();
    QCOMPARE(server.requests().value(0),
             QByteArray("*2\r\n$7\r\nhgetall\r\n$10\r\nTRANSLATOR\r\n"));
    QCOMPARE(service ? int(service->Pairs().size()) : -1, pairs);
    if (pairs == 1)
        QCOMPARE(service->Pairs()[0], TranslatorService::LanguagePair("b", "c"));
}

void TestTranslatorService::translateExchange()
{
    ScriptedRespServer server;
    // The reply arrives in two pieces that split the bulk "water" after "wa", so the service must
    // join a value spread over two reads. Each element is zero or more index/code pairs, then a
    // confidence and a meaning: [0, "A1", 300, "water"] ties "water" to chain glyph 0, and [7,
    // "sole"] is a word with no glyph.
    server.script
        = {{{"*2\r\n*4\r\n:0\r\n$2\r\nA1\r\n:300\r\n$5\r\nwa", "ter\r\n*2\r\n:7\r\n$4\r\nsole\r\n"},
            true}};
    QVERIFY(server.listen());
    // Greek to German does not target English, so it adds no request here.
    TranslatorService service(&m_manager, "127.0.0.1", server.port, "TRANSLATE", "LOOKUPWORD",
                              Pairs{{"HieroGlyph", "English"}, {"Greek", "German"}});
    Norvane::Language *hiero = m_manager.GetLanguage("HieroGlyph");
    Norvane::Language *english = m_manager.GetLanguage("English");
    GlyphChain chain;
    // The last argument is the candidate score, which goes out as 200 after the code A1.
    FakeGlyph *glyph = chain.add(100, 50, static_cast<FakeLanguage *>(hiero)->symbol("A1"), 200);
    Q_UNUSED(glyph);

    Translation request = glyphRequest(chain.first(), english, "tok");
    QCOMPARE(service.Execute(&request, 0), 0);
    server.wait();
    // After the token and the source language name come the glyph at x 100, y 50 and its single
    // candidate A1 with score 200.
    QCOMPARE(server.requests().value(0),
             QByteArray("*11\r\n$9\r\nTRANSLATE\r\n$3\r\ntok\r\n$10\r\nHieroGlyph\r\n$1\r\n1\r\n"
                        "$1\r\n0\r\n$3\r\n100\r\n$2\r\n50\r\n$1\r\n1\r\n$2\r\nA1\r\n$3\r\n200\r\n"
                        "$1\r\n0\r\n"));
    // The confidence 300 comes back as 44 (300 − 256), and "sole" has no glyph record.
    QCOMPARE(describe(request.words, &chain),
             (QList<QByteArray>{"water/44/English 0:A1", "sole/7/English"}));
    // A translated word belongs to the source language, not to the target English.
    QCOMPARE(request.words[0]->GetLanguage(), hiero);
    freeWords(request.words);
}

void TestTranslatorService::translateMalformedReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QList<QByteArray>>("words");
    const QByteArray good = "*2\r\n:5\r\n$2\r\nok\r\n";
    // With one glyph in the chain only index 0 is valid, so index 1 here and -1 below are
    // rejected.
    QTest::newRow("index equal to glyph count")
        << "*2\r\n" + good + "*4\r\n:1\r\n$2\r\nA1\r\n:1\r\n$1\r\nx\r\n"
        << QList<QByteArray>{"ok/5/English"};
    QTest::newRow("negative index")
        << "*2\r\n" + good + "*4\r\n:-1\r\n$2\r\nA1\r\n:1\r\n$1\r\nx\r\n"
        << QList<QByteArray>{"ok/5/English"};
    // 4294967296 is 2^32; cut to 32 bits it would read as the valid index 0, yet the element is
    // rejected and no word remains.
    QTest::newRow("index past 32 bits")
        << QByteArray("*1\r\n*4\r\n:4294967296\r\n$2\r\nA1\r\n:1\r\n$1\r\nx\r\n")
        << QList<QByteArray>{};
    // Three items cannot split into index/code pairs plus a confidence and a meaning.
    QTest::newRow("odd element") << "*2\r\n" + good + "*3\r\n:0\r\n$2\r\nA1\r\n:1\r\n"
                                 << QList<QByteArray>{"ok/5/English"};
    QTest::newRow("null meaning") << "*2\r\n" + good + "*2\r\n:1\r\n$-1\r\n"
                                  << QList<QByteArray>{"ok/5/English"};
    QTest::newRow("element not an array") << "*2\r\n" + good + ":1\r\n"
                                          << QList<QByteArray>{"ok/5/English"};
    // A reply that is not an array yields no words, but Execute still returns 0.
    QTest::newRow("reply not an array") << QByteArray("-ERR no\r\n") << QList<QByteArray>{};
    // A code longer than eight bytes keeps its first eight: "Aa12345678" becomes "Aa123456".
    QTest::newRow("eight-byte code") << QByteArray("*1\r\n*4\r\n:0\r\n$10\r\nAa12345678\r\n"
                                                   ":2\r\n$1\r\nm\r\n")
                                     << QList<QByteArray>{"m/2/English 0:Aa123456"};
}

void TestTranslatorService::translateMalformedReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(QList<QByteArray>, words);
    ScriptedRespServer server;
    server.script = {{{reply}, true}};
    QVERIFY(server.listen());
    TranslatorService service(&m_manager, "127.0.0.1", server.port, "TRANSLATE", "LOOKUPWORD",
                              Pairs{{"HieroGlyph", "English"}});
    auto *hiero = static_cast<FakeLanguage *>(m_manager.GetLanguage("HieroGlyph"));
    GlyphChain chain;
    chain.add(100, 50, hiero->symbol("A1"));
    Translation request = glyphRequest(chain.first(), m_manager.GetLanguage("English"), "tok");
    // A malformed reply costs its cluster only: the request itself succeeds.
    QCOMPARE(service.Execute(&request, 0), 0);
    server.wait();
    QCOMPARE(describe(request.words, &chain), words);
    freeWords(request.words);
}

void TestTranslatorService::translateWithoutToken()
{
    // With no token the service sends nothing, leaves no words and still returns 0.
    ScriptedRespServer server; // expects nothing
    QVERIFY(server.listen());
    TranslatorService service(&m_manager, "127.0.0.1", server.port, "TRANSLATE", "LOOKUPWORD",
                              Pairs{{"HieroGlyph", "English"}});
    auto *hiero = static_cast<FakeLanguage *>(m_manager.GetLanguage("HieroGlyph"));
    GlyphChain chain;
    chain.add(100, 50, hiero->symbol("A1"));
    Translation request = glyphRequest(chain.first(), m_manager.GetLanguage("English"));
    QCOMPARE(service.Execute(&request, 0), 0);
    QVERIFY(!request.words);
    server.wait();
    QVERIFY(server.requests().isEmpty());

    // No language of the target: nothing to ask either.
    request.token = "tok";
    // No pair targets this language, so again nothing is sent and no words are made.
    request.commandLanguage = m_manager.GetLanguage("Klingon");
    QCOMPARE(service.Execute(&request, 0), 0);
    QVERIFY(!request.words);
}

void TestTranslatorService::twoSourcesOfOneTarget()
{
    ScriptedRespServer server;
    // The first exchange answers the HieroGlyph request and the second the Greek one; the
    // hieroglyph reply [1, "from"] carries a word with no glyph.
    server.script = {{{"*1\r\n*2\r\n:1\r\n$4\r\nfrom\r\n"}, false},
                     {{"*1\r\n*4\r\n:0\r\n$5\r\nalpha\r\n:2\r\n$5\r\nwater\r\n"}, true}};
    QVERIFY(server.listen());
    // The Greek pair names its target "ENGLISH" and still serves English, so targets match without
    // regard to case.
    TranslatorService service(&m_manager, "127.0.0.1", server.port, "TRANSLATE", "LOOKUPWORD",
                              Pairs{{"HieroGlyph", "English"}, {"Greek", "ENGLISH"}});
    GlyphChain chain;
    addGreekAndHieroglyph(chain, m_manager);
    Translation request = glyphRequest(chain.first(), m_manager.GetLanguage("English"), "tok");
    QCOMPARE(service.Execute(&request, 0), 0);
    server.wait();
    const QList<QByteArray> requests = server.requests();
    QCOMPARE(requests.size(), 2);
    // The HieroGlyph request goes first, although the Greek glyph leads the chain.
    QVERIFY(requests[0].contains("$10\r\nHieroGlyph\r\n"));
    // The Greek request carries the glyph at x 40.
    QVERIFY(requests[1].contains("$5\r\nGreek\r\n$1\r\n1\r\n$1\r\n0\r\n$2\r\n40\r\n"));
    // Words of both replies, in reply order; the Greek word's glyph is the Greek glyph.
    QCOMPARE(describe(request.words, &chain),
             (QList<QByteArray>{"from/1/English", "water/2/English 0:alpha"}));
    // The second word takes its language from the Greek request it answers.
    QCOMPARE(request.words[1]->GetLanguage(), m_manager.GetLanguage("Greek"));
    freeWords(request.words);
}

void TestTranslatorService::lateReplyAnswersNoOtherRequest()
{
    // The first cluster's reply comes after the receive gave up; the second cluster must get
    // its own reply, on a new connection, and never the late one.
    ScriptedRespServer server;
    // The third field holds this reply back for 1500 ms; the receive gives up sooner, so the
    // hieroglyph request ends with no words.
    ScriptedRespServer::Exchange late{{"*1\r\n*2\r\n:1\r\n$4\r\nfrom\r\n"}, true, 1500};
    server.script = {late, {{"*1\r\n*4\r\n:0\r\n$5\r\nalpha\r\n:2\r\n$5\r\nwater\r\n"}, true}};
    QVERIFY(server.listen());
    TranslatorService service(&m_manager, "127.0.0.1", server.port, "TRANSLATE", "LOOKUPWORD",
                              Pairs{{"HieroGlyph", "English"}, {"Greek", "English"}});
    GlyphChain chain;
    addGreekAndHieroglyph(chain, m_manager);
    Translation request = glyphRequest(chain.first(), m_manager.GetLanguage("English"), "tok");
    QCOMPARE(service.Execute(&request, 0), 0);
    server.wait();
    const QList<QByteArray> requests = server.requests();
    QCOMPARE(requests.size(), 2);
    QVERIFY(requests[0].contains("$10\r\nHieroGlyph\r\n"));
    QVERIFY(requests[1].contains("$5\r\nGreek\r\n"));
    // Only the Greek reply's word remains, and its glyph index 0 is the Greek glyph.
    QCOMPARE(describe(request.words, &chain), QList<QByteArray>{"water/2/English 0:alpha"});
    QCOMPARE(request.words[0]->GetLanguage(), m_manager.GetLanguage("Greek"));
    freeWords(request.words);
}

void TestTranslatorService::translateRepliesFromRealServer()
{
    // The server's scripting answers in the shape of a translation: the service is pointed at
    // "EVAL" with the script as token and a source language named "0" as the key count, so the
    // whole request path runs against a real peer.
    auto *zero = static_cast<FakeLanguage *>(m_manager.GetLanguage("0"));
    GlyphChain chain;
    chain.add(10, 10, zero->symbol("A1"));
    Translation request = glyphRequest(chain.first(), m_manager.GetLanguage("English"));

    // Both command names are EVAL, so translate and look-up requests alike run the token as a
    // script.
    TranslatorService eval(&m_manager, "127.0.0.1", m_redis.port, "EVAL", "EVAL",
                           Pairs{{"0", "English"}});
    // About 60 KB: several receive buffers, many segments.
    request.token = "local t={} for i=1,1500 do t[i]={0,'S'..i,i,string.rep('m',20)} end "
                    "return t";
    QCOMPARE(eval.Execute(&request, 0), 0);
    const QList<QByteArray> words = describe(request.words, &chain);
    QCOMPARE(words.size(), 1500);
    // Each element is [0, "S"..i, i, twenty 'm'], so the last word has code S1500 and confidence
    // 1500, which comes back as 220 (1500 − 5 × 256), as 300 became 44 above.
    QCOMPARE(words.last(), QByteArray(20, 'm') + "/220/English 0:S1500");
    freeWords(request.words);

    // Nested arrays with nulls (false becomes a null bulk): malformed, so no words.
    request.token = "return {{0,'A1',5,'ok'},{0,false,5,'x'}}";
    // Only the second element is malformed; the first still gives its word.
    QCOMPARE(eval.Execute(&request, 0), 0);
    QCOMPARE(describe(request.words, &chain), QList<QByteArray>{"ok/5/English 0:A1"});
    freeWords(request.words);

    // The real server does not know the command: an error reply, handled as malformed.
    TranslatorService real(&m_manager, "127.0.0.1", m_redis.port, "TRANSLATE", "LOOKUPWORD",
                           Pairs{{"0", "English"}});
    request.token = "tok";
    // A real Redis does not know TRANSLATE: the error reply leaves no words, Execute still returns
    // 0, and the same holds for the look-up below.
    QCOMPARE(real.Execute(&request, 0), 0);
    QVERIFY(!request.words);
    Translation lookup;
    lookup.token = "tok";
    lookup.text = "water";
    lookup.commandLanguage = zero;
    lookup.meaningLanguage = request.commandLanguage;
    QCOMPARE(real.Execute(&lookup, 1), 0);
    QVERIFY(!lookup.words);
}

void TestTranslatorService::lookupExchange_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("request");
    // Words are split at spaces and punctuation, and only the first ten of twelve are sent.
    QTest::newRow("twelve words, ten sent")
        << QByteArray("one two, three; four five six seven eight nine ten eleven twelve")
        << QByteArray("*13\r\n$10\r\nLOOKUPWORD\r\n$3\r\ntok\r\n$10\r\nhieroglyph\r\n"
                      "$3\r\none\r\n$3\r\ntwo\r\n$5\r\nthree\r\n$4\r\nfour\r\n$4\r\nfive\r\n"
                      "$3\r\nsix\r\n$5\r\nseven\r\n$5\r\neight\r\n$4\r\nnine\r\n$3\r\nten\r\n");
    // Text without word characters still sends the request, with nothing after the language name.
    QTest::newRow("no word characters") << QByteArray(" ,;- ")
                                        << QByteArray("*3\r\n$10\r\nLOOKUPWORD\r\n$3\r\ntok\r\n"
                                                      "$10\r\nhieroglyph\r\n");
    // Letters outside ASCII count as word characters; "ὕδωρ" is sent as its 9 UTF-8 bytes.
    QTest::newRow("letters beyond ASCII")
        << QByteArray("ὕδωρ, Wasser!")
        << QByteArray("*5\r\n$10\r\nLOOKUPWORD\r\n$3\r\ntok\r\n$10\r\nhieroglyph\r\n"
                      "$9\r\nὕδωρ\r\n$6\r\nWasser\r\n");
}

void TestTranslatorService::lookupExchange()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, request);
    ScriptedRespServer server;
    // Look-up elements are a confidence, a meaning, then codes: [90, "water", "N35", "Aa123456"]
    // gives a word with two codes, [300, "sea"] gives confidence 44, and [5] has no meaning.
    server.script = {{{"*3\r\n*4\r\n:90\r\n$5\r\nwater\r\n$3\r\nN35\r\n$8\r\nAa123456\r\n"
                       "*2\r\n:300\r\n$3\r\nsea\r\n"
                       "*1\r\n:5\r\n"},
                      true}};
    QVERIFY(server.listen());
    TranslatorService service(&m_manager, "127.0.0.1", server.port, "TRANSLATE", "LOOKUPWORD",
                              Pairs{{"HieroGlyph", "English"}});
    Translation lookup;
    lookup.token = "tok";
    lookup.text = text.constData();
    lookup.commandLanguage = m_manager.GetLanguage("HieroGlyph");
    lookup.meaningLanguage = m_manager.GetLanguage("English");
    QCOMPARE(service.Execute(&lookup, 1), 0);
    server.wait();
    // The language name goes out in lower case, "hieroglyph".
    QCOMPARE(server.requests().value(0), request);
    // The third element is out of shape: reading ends there, the first two stay.
    QCOMPARE(describe(lookup.words),
             (QList<QByteArray>{"water/90/English -:N35 -:Aa123456", "sea/44/English"}));
    // A looked-up word belongs to the language searched, here HieroGlyph.
    QCOMPARE(lookup.words[0]->GetLanguage(), lookup.commandLanguage);
    freeWords(lookup.words);
}

void TestTranslatorService::lookupFailures()
{
    TranslatorService service(&m_manager, "127.0.0.1", freeLoopbackPort(), "TRANSLATE",
                              "LOOKUPWORD", Pairs{{"HieroGlyph", "English"}});
    Translation lookup;
    lookup.text = "water";
    lookup.commandLanguage = m_manager.GetLanguage("HieroGlyph");
    lookup.meaningLanguage = m_manager.GetLanguage("English");
    QCOMPARE(service.Execute(&lookup, 1), 0x10000); // not logged in
    lookup.token = "tok";
    lookup.text = nullptr;
    // A null text and a null language are refused with the same 0x10000 as a missing token.
    QCOMPARE(service.Execute(&lookup, 1), 0x10000);
    lookup.text = "water";
    lookup.commandLanguage = nullptr;
    QCOMPARE(service.Execute(&lookup, 1), 0x10000);
    // Unreachable server: no words, no error.
    lookup.commandLanguage = m_manager.GetLanguage("HieroGlyph");
    // With all inputs present, an unreachable server is no error: Execute returns 0 and leaves no
    // words.
    QCOMPARE(service.Execute(&lookup, 1), 0);
    QVERIFY(!lookup.words);

    // A word the language cannot make leaves no hole in the array.
    ScriptedRespServer server;
    server.script = {{{"*2\r\n*2\r\n:1\r\n$1\r\na\r\n*2\r\n:2\r\n$1\r\nb\r\n"}, true}};
    QVERIFY(server.listen());
    TranslatorService refusing(&m_manager, "127.0.0.1", server.port, "TRANSLATE", "LOOKUPWORD",
                               Pairs{{"HieroGlyph", "English"}});
    auto *hiero = static_cast<FakeLanguage *>(lookup.commandLanguage);
    // The language refuses to create words, so both reply elements are dropped. The flag is
    // cleared at once because the manager is shared.
    hiero->refuseWords = true;
    QCOMPARE(refusing.Execute(&lookup, 1), 0);
    hiero->refuseWords = false;
    server.wait();
    // The array is still allocated, its first entry the terminating null, so only delete[] is
    // needed.
    QVERIFY(lookup.words && !lookup.words[0]);
    delete[] lookup.words;
}

QTEST_GUILESS_MAIN(TestTranslatorService)
#include "tst_translatorservice.moc"
