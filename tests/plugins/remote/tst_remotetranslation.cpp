// The remote translator inside the application's glyph manager, against a scripted server:
// discovery at start-up, then a glyph translation and a look-up that give real words.
#include "redisserver.h"

#include "glyphtranslator.h"
#include "logintoken.h"
#include "remoteplugin.h"

#include "qglyph.h"
#include "qglyphmanager.h"
#include "qglyphword.h"

#include "norvane/language.h"

#include <QtTest>

#include <memory>

class TestRemoteTranslation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void translateAndLookUp();
};

void TestRemoteTranslation::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestRemoteTranslation::cleanupTestCase()
{
    // Runs before Release because Destroy is handed the manager instance.
    Remote_GlyphPluginDestroy(qGlyphManager::Instance());
    qGlyphManager::Release();
}

void TestRemoteTranslation::translateAndLookUp()
{
    ScriptedRespServer server;
    // Three scripted replies, one per expected request. The discovery hash pairs HieroGlyph and
    // Greek each with English. The translation reply holds one element: glyph index 0, code N35,
    // confidence 80 and meaning "water". The look-up reply holds confidence 70, meaning "water"
    // and code N35.
    server.script
        = {{{"*4\r\n$10\r\nHieroGlyph\r\n$7\r\nEnglish\r\n$5\r\nGreek\r\n$7\r\nEnglish\r\n"}, true},
           {{"*1\r\n*4\r\n:0\r\n$3\r\nN35\r\n:80\r\n$5\r\nwater\r\n"}, true},
           {{"*1\r\n*3\r\n:70\r\n$5\r\nwater\r\n$3\r\nN35\r\n"}, true}};
    QVERIFY(server.listen());
    // These must be set before the plugin starts, because they are what points it at the scripted
    // server's port.
    qputenv("QUILLORA_TRANSLATOR_HOST", "127.0.0.1");
    qputenv("QUILLORA_TRANSLATOR_PORT", QByteArray::number(server.port));

    qGlyphManager *manager = qGlyphManager::Instance();
    QCOMPARE(Remote_GlyphPluginEntry(manager), 0);
    QCOMPARE(Remote_GlyphPluginInit(manager), 0);
    // Polls for up to 3 s while running events, since the translator may be registered only after
    // Init has returned.
    QTRY_VERIFY_WITH_TIMEOUT(manager->FindTranslatorByName("RemoteTranslator"), 3000);
    Norvane::Translator *translator = manager->FindTranslatorByName("RemoteTranslator");
    // The first pair of the discovery reply routes HieroGlyph to English through this same
    // translator.
    QCOMPARE(manager->FindTranslator("HieroGlyph", "English"), translator);

    Norvane::Language *hiero = manager->GetLanguage("HieroGlyph");
    Norvane::Language *english = manager->GetLanguage("English");
    QVERIFY(hiero && english);
    // Each glyph is a two-point stroke: a1 at x 8 links to a2 at x 12, both at y 10. On the wire
    // that glyph goes out as x 10, y 10.
    const GlyphPoint a2 = {12, 10, nullptr}, a1 = {8, 10, const_cast<GlyphPoint *>(&a2)};
    const GlyphPoint b2 = {22, 10, nullptr}, b1 = {18, 10, const_cast<GlyphPoint *>(&b2)};
    std::unique_ptr<Norvane::Glyph> first(hiero->CreateGlyph(&a1));
    std::unique_ptr<Norvane::Glyph> second(hiero->CreateGlyph(&b1));
    const auto n35 = Norvane::Symbol::SymbolId::FromText("N35");
    const auto g17 = Norvane::Symbol::SymbolId::FromText("G17");
    first->AddCandidate(hiero->GetSymbol(&n35), 150);
    // A sign of a language the server does not pair stays out of the request.
    Norvane::Language *coptic = manager->GetLanguage("Coptic");
    second->AddCandidate(coptic->GetSymbol(&g17), 120);
    first->SetNext(second.get());

    RemotePlugin::Token()->Set("tok");
    Norvane::GlyphWord **words = nullptr;
    // Only the N35 candidate of the first glyph is sent, with its score 150, so the request holds
    // one glyph.
    QCOMPARE(translator->TranslateGlyphs(first.get(), nullptr, &words), 0);
    QVERIFY(words && words[0] && !words[1]);
    auto *word = static_cast<qGlyphWord *>(words[0]);
    QCOMPARE(word->GetLanguage(), hiero);
    QCOMPARE(word->GlyphCount(), 1);
    QCOMPARE(word->Glyphs()[0].glyph, first.get());
    QCOMPARE(word->Glyphs()[0].symbol, n35);
    QCOMPARE(QByteArray(word->GetMeaning(english)->text), QByteArray("water"));
    QCOMPARE(word->GetMeaning(english)->confidence, 80);
    // The caller owns the result: each word is deleted, then the null-terminated array with
    // delete[].
    delete word;
    delete[] words;

    words = nullptr;
    QCOMPARE(translator->LookupWords(english, "water", hiero, &words), 0);
    QVERIFY(words && words[0] && !words[1]);
    word = static_cast<qGlyphWord *>(words[0]);
    QCOMPARE(word->GlyphCount(), 1);
    // A look-up word carries only the symbol code, with no glyph of the chain attached.
    QVERIFY(!word->Glyphs()[0].glyph);
    QCOMPARE(word->Glyphs()[0].symbol, n35);
    QCOMPARE(QByteArray(word->GetMeaning(english)->text), QByteArray("water"));
    delete word;
    delete[] words;
    // Waits for the script to finish so the recorded requests are complete.
    server.wait();

    const QList<QByteArray> requests = server.requests();
    QCOMPARE(requests.size(), 3);
    QCOMPARE(requests[0], QByteArray("*2\r\n$7\r\nhgetall\r\n$10\r\nTRANSLATOR\r\n"));
    QCOMPARE(requests[1], QByteArray("*11\r\n$9\r\nTRANSLATE\r\n$3\r\ntok\r\n$10\r\nHieroGlyph\r\n"
                                     "$1\r\n1\r\n$1\r\n0\r\n$2\r\n10\r\n$2\r\n10\r\n$1\r\n1\r\n"
                                     "$3\r\nN35\r\n$3\r\n150\r\n$1\r\n0\r\n"));
    // The look-up names the source language in lower case, unlike TRANSLATE, which sends
    // "HieroGlyph" as registered.
    QCOMPARE(requests[2], QByteArray("*4\r\n$10\r\nLOOKUPWORD\r\n$3\r\ntok\r\n$10\r\nhieroglyph\r\n"
                                     "$5\r\nwater\r\n"));
}

QTEST_GUILESS_MAIN(TestRemoteTranslation)
#include "tst_remotetranslation.moc"
