/*
 * Checks the fixed tables of user texts, error texts and resource paths as read through
 * StyleRegistry, including unassigned, negative and too-large indexes, which give no text. Each
 * text must carry a comment, because texts that read the same in English still have to translate
 * apart. Installing a translator must change the results by context and comment, and removing it
 * must bring the English back.
 */
#include "messagetable.h"
#include "resourcetable.h"
#include "styleregistry.h"

#include <QTranslator>
#include <QtTest>

// Texts and resources are read straight from the tables, so this runs without widgets.
class tst_MessageTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Test mode keeps standard paths away from the user's own folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void text_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first") << 0 << "Unknown Quillora Data";
        QTest::newRow("splash prefix keeps its space") << 43 << "Loading Module: ";
        QTest::newRow("recognize busy") << 59 << "Processing...";
        QTest::newRow("translate busy") << 61 << "Processing...";
        QTest::newRow("locate busy") << 63 << "Processing...";
        QTest::newRow("erase busy") << 65 << "Processing...";
        QTest::newRow("line break and space") << 62 << "Locate\n Text";
        QTest::newRow("typo kept") << 84 << "Rezolution:";
        QTest::newRow("last ui text") << 95 << "Unknown Quillora Data";
        // Text runs on past the last UI text, at 95, into the error table: 96 gives the text of
        // error 0.
        QTest::newRow("error 0 through Text") << 96 << "Generic Error";
        QTest::newRow("unassigned") << 17 << QString();
        QTest::newRow("negative") << -1 << QString();
        // MessageTableSize is one past the last valid id.
        QTest::newRow("past the table") << MessageTableSize << QString();
    }

    void text()
    {
        QFETCH(int, id);
        QFETCH(QString, expected);
        // The second argument is the translation context.
        QCOMPARE(StyleRegistry::Text(id, "Quillora"), expected);
    }

    void errorText_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("expected");
        QTest::newRow("generic") << 0 << "Generic Error";
        // Texts are kept exactly as written, misspellings included, because translations are
        // looked up by their source text.
        QTest::newRow("typo kept") << 4 << "Whould you like to overwrite it?";
        QTest::newRow("no project")
            << 12 << "Current project does NOT Exists. Please create a new one.";
        QTest::newRow("last") << 29
                              << "The selected file is considered invalid by the application!";
        QTest::newRow("unassigned") << 16 << QString();
        QTest::newRow("past the table") << 30 << QString();
        QTest::newRow("negative") << -5 << QString();
    }

    void errorText()
    {
        QFETCH(int, id);
        QFETCH(QString, expected);
        QCOMPARE(StyleRegistry::ErrorText(id, MessageContext), expected);
    }

    void everyTextHasItsComment()
    {
        // The comment is the disambiguation: a text without one would merge translations.
        for (int i = 0; i < MessageTableSize; ++i) {
            const MessagePair &pair = MessageTable[i];
            // Each entry has both a text and a comment or neither, judged by whether the pointers
            // are null.
            QVERIFY2(bool(pair.text) == bool(pair.comment), qPrintable(QString::number(i)));
        }
        QCOMPARE(MessageContext, "Quillora");
    }

    void resourcePath_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("expected");
        QTest::newRow("folder") << 0 << ":/images/folder.png";
        QTest::newRow("drag picture") << 14 << ":/images/create_text.png";
        QTest::newRow("offline user") << 15 << ":/images/user_offline.png";
        QTest::newRow("unassigned") << 3 << QString();
        QTest::newRow("past the table") << ResourceTableSize << QString();
        QTest::newRow("negative") << -1 << QString();
    }

    void resourcePath()
    {
        QFETCH(int, index);
        QFETCH(QString, expected);
        QCOMPARE(StyleRegistry::ResourcePath(index), expected);
    }

    void webAddresses()
    {
        // Only scheme, path and query are compared, never the host.
        const QUrl account(StyleRegistry::ResourcePath(4));
        QCOMPARE(account.scheme(), QStringLiteral("https"));
        QCOMPARE(account.path(), QStringLiteral("/appqx/myAccount"));
        QCOMPARE(QUrl(StyleRegistry::ResourcePath(5)).path(),
                 QStringLiteral("/appqx/recoverPassword"));

        // Entry 7 ends ready for a search term, which becomes the queryString value.
        const QUrl search(StyleRegistry::ResourcePath(7) + QStringLiteral("glyph"));
        QCOMPARE(search.scheme(), QStringLiteral("http"));
        QCOMPARE(search.path(), QStringLiteral("/dosearchsite.action"));
        QCOMPARE(QUrlQuery(search).queryItemValue(QStringLiteral("queryString")),
                 QStringLiteral("glyph"));

        // Entry 9 holds a %1 placeholder that arg fills with the token.
        const QUrl upload(StyleRegistry::ResourcePath(9).arg(QStringLiteral("tok123")));
        QCOMPARE(upload.scheme(), QStringLiteral("https"));
        QCOMPARE(upload.path(), QStringLiteral("/appqx/uploadImage"));
        QCOMPARE(QUrlQuery(upload).queryItemValue(QStringLiteral("token")),
                 QStringLiteral("tok123"));
    }

    void equalTextsTranslateApartByComment()
    {
        QTranslator translator;
        QVERIFY2(translator.load(QStringLiteral(QUILLORA_TEXTS_QM)), QUILLORA_TEXTS_QM);
        QVERIFY(QCoreApplication::installTranslator(&translator));

        // 59 and 61 share the English text yet get different translations, which only their
        // comments can tell apart.
        QCOMPARE(StyleRegistry::Text(59, "Quillora"), QStringLiteral("Erkenne..."));
        QCOMPARE(StyleRegistry::Text(61, "Quillora"), QString::fromUtf8("Übersetze..."));
        QCOMPARE(StyleRegistry::Text(43, "Quillora"), QStringLiteral("Lade Modul: "));
        QCOMPARE(StyleRegistry::ErrorText(0, "Quillora"), QStringLiteral("Allgemeiner Fehler"));
        // The context selects the catalogue section.
        QCOMPARE(StyleRegistry::Text(82, "Quillora"), QStringLiteral("Done!"));
        // Under Quillora, id 82 has no translation and falls back to English; under the other
        // context it gets its own entry.
        QCOMPARE(StyleRegistry::Text(82, "Elsewhere"), QStringLiteral("Anderswo fertig!"));

        QCoreApplication::removeTranslator(&translator);
        // Removing the translator brings back the source text.
        QCOMPARE(StyleRegistry::Text(59, "Quillora"), QStringLiteral("Processing..."));
    }
};

QTEST_GUILESS_MAIN(tst_MessageTable)
#include "tst_messagetable.moc"
