// The glyphs of a real page become words through the remote-services plug-in, the engine
// and a translation server on loopback: the whole road a "translate glyphs" request takes.
#include "redisserver.h"

#include "gglyphimageviewer.h"
#include "glyphtranslatearea.h"
#include "logintoken.h"
#include "qglyphengine.h"
#include "qglyphmanager.h"
#include "qglyphword.h"
#include "remoteplugin.h"
#include "styleregistry.h"
#include "viewfixture.h"

#include "norvane/language.h"

#include <QtTest>

class TestPageRemoteTranslation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void glyphsBecomeWordsThroughTheServer()
    {
        QStandardPaths::setTestModeEnabled(true);
        QTemporaryDir dir;
        Settings::SetFilePath(dir.filePath(QStringLiteral("settings.xml")));
        QVERIFY(StyleRegistry::Instance());

        ScriptedRespServer server;
        // The list of pairs, then one word for each request (the two signs are clustered
        // apart, so each goes alone).
        const QByteArray word = "*1\r\n*4\r\n:0\r\n$3\r\nN35\r\n:80\r\n$4\r\nsign\r\n";
        // Each word reply carries the text "sign", which is why both words made below must read
        // "sign". The first reply names HieroGlyph with English, and that is what lets the
        // HieroGlyph translator be found.
        server.script = {{{"*2\r\n$10\r\nHieroGlyph\r\n$7\r\nEnglish\r\n"}, true},
                         {{word}, false}, // one connection for the whole request
                         {{word}, true}};
        QVERIFY(server.listen());
        // These are set before the plug-in is initialised, pointing it at the scripted server on
        // loopback.
        qputenv("QUILLORA_TRANSLATOR_HOST", "127.0.0.1");
        qputenv("QUILLORA_TRANSLATOR_PORT", QByteArray::number(server.port));

        qGlyphEngine::Register();
        qGlyphManager *manager = qGlyphManager::Instance();
        Norvane::Language *hiero = manager->GetLanguage("HieroGlyph");
        Norvane::Language *english = manager->GetLanguage("English");
        // The entry and the init each must return 0. The translator shows up later, so the test
        // polls for it for up to 5 seconds.
        QCOMPARE(Remote_GlyphPluginEntry(manager), 0);
        QCOMPARE(Remote_GlyphPluginInit(manager), 0);
        QTRY_VERIFY_WITH_TIMEOUT(manager->FindTranslator("HieroGlyph", nullptr), 5000);
        // The token "tok" travels in the translate request, as the check on the server's second
        // request confirms.
        RemotePlugin::Token()->Set("tok");

        std::unique_ptr<Image> document(PageDocument(WhitePage(dir, QSize(400, 300))));
        {
            GGlyphImageViewer viewer(nullptr, document.get());
            viewer.resize(400, 300);
            viewer.SetActive(true);
            // Only actions sent by the engine reach the viewer, so the viewer handles the engine's
            // results and nothing else of these kinds.
            ActionRecorder results({ActionAddWords, ActionRemoveArea, ActionTranslationDone});
            results.SetForward([&](const Action &a) {
                if (qobject_cast<qGlyphEngine *>(a.sender))
                    viewer.HandleAction(a);
            });
            // Two signs side by side, as recognition leaves them.
            const auto n35 = Norvane::Symbol::SymbolId::FromText("N35");
            const auto d21 = Norvane::Symbol::SymbolId::FromText("D21");
            qGlyph *water = Glyph(QRect(20, 20, 20, 20));
            water->AddCandidate(hiero->GetSymbol(&n35), 150);
            qGlyph *mouth = Glyph(QRect(44, 20, 20, 20));
            mouth->AddCandidate(hiero->GetSymbol(&d21), 140);
            // The glyphs span x 20 to 40 and 44 to 64, leaving a 4-pixel gap. Linked as one chain,
            // they are added by posting only the head.
            water->SetNext(mouth);
            viewer.HandleAction(Action(ActionAddGlyphs, static_cast<GObject *>(nullptr),
                                       QVariant::fromValue(water)));

            // The area from (0, 0) to (200, 100) covers both glyphs. No select item is passed.
            auto *request = new GlyphTranslateArea(hiero, document.get(),
                                                   QPolygonF(QRectF(0, 0, 200, 100)), nullptr);
            GEventManager::Instance()->Post(Action(ActionTranslateGlyphs,
                                                   static_cast<GObject *>(&results),
                                                   QVariant::fromValue(request)),
                                            DeleteGlyphTranslateArea);
            QTRY_VERIFY_WITH_TIMEOUT(results.Kinds().contains(ActionTranslationDone), 10000);
            // The finishing action must be the last one recorded, with status 0.
            const RecordedAction done = results.Actions().last();
            QCOMPARE(done.kind, int(ActionTranslationDone));
            QCOMPARE(done.data.toUInt(), 0u);

            // Each word holds one of the page's own glyphs, not a copy.
            QCOMPARE(document->Words().size(), 2);
            QCOMPARE(viewer.WordItems().size(), 2);
            QSet<Norvane::Glyph *> glyphs;
            for (qGlyphWord *w : document->Words()) {
                QCOMPARE(QByteArray(w->GetMeaning(english)->text), QByteArray("sign"));
                QCOMPARE(int(w->Glyphs().size()), 1);
                glyphs << w->Glyphs()[0].glyph;
            }
            // The words point at the very glyph objects the page holds, and the chain from water
            // to mouth stays linked afterwards.
            QCOMPARE(glyphs, (QSet<Norvane::Glyph *>{water, mouth}));
            QCOMPARE(water->GetNext(), static_cast<Norvane::Glyph *>(mouth));
        }
        // Once the viewer is gone, the server's log is checked. One lookup of the pairs plus one
        // request per sign makes three requests.
        server.wait();
        const QList<QByteArray> requests = server.requests();
        QCOMPARE(requests.size(), 3);
        QVERIFY(requests[1].startsWith("*"));
        // The second request is an array of length-prefixed bulk strings: 9 for TRANSLATE, 3 for
        // tok, 10 for HieroGlyph.
        QVERIFY(requests[1].contains("$9\r\nTRANSLATE\r\n$3\r\ntok\r\n$10\r\nHieroGlyph\r\n"));

        // The teardown order is: jobs finish, the plug-in is destroyed, the manager is released
        // with 0 left, then the document and the settings go.
        QVERIFY(qGlyphEngine::WaitForJobs(10000));
        Remote_GlyphPluginDestroy(manager);
        QCOMPARE(qGlyphManager::Release(), 0);
        document.reset();
        Settings::Destroy();
    }

    // A real redis-server holding the language pairs is found the same way, but answers no
    // glyph request: the job ends with "no words", the page as it was.
    void serverWithoutTranslation()
    {
        QStandardPaths::setTestModeEnabled(true);
        QTemporaryDir dir;
        Settings::SetFilePath(dir.filePath(QStringLiteral("settings.xml")));
        QVERIFY(StyleRegistry::Instance());
        RedisServer redis;
        QVERIFY(redis.start());
        // The only data stored is the TRANSLATOR hash mapping HieroGlyph to English, so the pair
        // can be found while no word data exists.
        redisCommand(redis.port, {"HSET", "TRANSLATOR", "HieroGlyph", "English"});
        qputenv("QUILLORA_TRANSLATOR_HOST", "127.0.0.1");
        qputenv("QUILLORA_TRANSLATOR_PORT", QByteArray::number(redis.port));

        qGlyphEngine::Register();
        qGlyphManager *manager = qGlyphManager::Instance();
        Norvane::Language *hiero = manager->GetLanguage("HieroGlyph");
        QCOMPARE(Remote_GlyphPluginEntry(manager), 0);
        QCOMPARE(Remote_GlyphPluginInit(manager), 0);
        // Here the translator is looked up with English as the target, matching the stored pair.
        QTRY_VERIFY_WITH_TIMEOUT(manager->FindTranslator("HieroGlyph", "English"), 5000);
        RemotePlugin::Token()->Set("tok");

        std::unique_ptr<Image> document(PageDocument(WhitePage(dir, QSize(400, 300))));
        {
            GGlyphImageViewer viewer(nullptr, document.get());
            viewer.resize(400, 300);
            viewer.SetActive(true);
            ActionRecorder results({ActionAddWords, ActionTranslationDone});
            results.SetForward([&](const Action &a) {
                if (qobject_cast<qGlyphEngine *>(a.sender))
                    viewer.HandleAction(a);
            });
            const auto n35 = Norvane::Symbol::SymbolId::FromText("N35");
            qGlyph *water = Glyph(QRect(20, 20, 20, 20));
            water->AddCandidate(hiero->GetSymbol(&n35), 150);
            viewer.HandleAction(Action(ActionAddGlyphs, static_cast<GObject *>(nullptr),
                                       QVariant::fromValue(water)));
            auto *request = new GlyphTranslateArea(hiero, document.get(),
                                                   QPolygonF(QRectF(0, 0, 200, 100)), nullptr);
            GEventManager::Instance()->Post(Action(ActionTranslateGlyphs,
                                                   static_cast<GObject *>(&results),
                                                   QVariant::fromValue(request)),
                                            DeleteGlyphTranslateArea);
            QTRY_VERIFY_WITH_TIMEOUT(results.Kinds().contains(ActionTranslationDone), 10000);
            // The finishing action is the only one recorded, so no words were ever posted to the
            // page.
            QCOMPARE(results.Kinds(), QList<int>{ActionTranslationDone});
            // The status is 80 here, where the scripted success above gives 0.
            QCOMPARE(results.Actions().last().data.toUInt(), 80u);
            QVERIFY(document->Words().isEmpty());
            // The page still holds exactly the one glyph posted, and nothing was replaced.
            QCOMPARE(document->Glyphs(), QList<qGlyph *>{water});
        }
        QVERIFY(qGlyphEngine::WaitForJobs(10000));
        Remote_GlyphPluginDestroy(manager);
        QCOMPARE(qGlyphManager::Release(), 0);
        document.reset();
        Settings::Destroy();
    }
};

QTEST_MAIN(TestPageRemoteTranslation)
#include "tst_pageremotetranslation.moc"
