/*
 * Tests the glyph selection panel's buttons and combo boxes against the actions it posts on the
 * event bus. The panel reads the current page from the PageAccess member window, which each test
 * sets before acting and resets right after. ActionRecorder catches posted actions and turns each
 * into a field map through a copier, and presenters catch the panel's messages. Languages, the
 * settings file and the token account are set up once in initTestCase and shared by every test.
 */
#include "ui_gglyphselectiondialog.h"

#include "actionrecorder.h"
#include "documentfield.h"
#include "exportedwebdoc.h"
#include "geventmanager.h"
#include "gexportedhtml.h"
#include "gglyphimageviewer.h"
#include "gglyphselectiondialog.h"
#include "glyphtranslatearea.h"
#include "gpresenter.h"
#include "gselectitem.h"
#include "image.h"
#include "kindtab.h"
#include "pageaccess.h"
#include "projectdocument.h"
#include "qglyphmanager.h"
#include "qlanguage.h"
#include "qnorvaneaccount.h"
#include "recordingpresenter.h"
#include "settings.h"
#include "styleregistry.h"

#include <QUrlQuery>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

// An account service whose token needs escaping in an address.
class TokenService : public Norvane::NorvaneAccount
{
public:
    const char *GetName() override { return "tokens"; }
    int Login(const char *, const char *) override { return 0; }
    int Logout() override { return 0; }
    // Answers only the key token, and only while one is set. The copy is allocated with new[],
    // holds token.size() bytes with no trailing NUL, and goes to the caller, who must read exactly
    // length bytes.
    int GetData(const char *key, void **out, int *length) override
    {
        if (qstrcmp(key, "token") != 0 || token.isEmpty())
            return 0x30000;
        char *copy = new char[size_t(token.size())];
        std::memcpy(copy, token.constData(), size_t(token.size()));
        *out = copy;
        *length = token.size();
        return 0;
    }
    QByteArray token;
};

} // namespace

class tst_GGlyphSelectionDialog : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // The main window's current page: set by each test that needs one.
    PageAccess window{nullptr};
    // It is registered with the glyph manager once, and each publish row sets its token.
    TokenService service;

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // Settings go to a file in the temporary folder, so the tests never write the user's
        // settings.
        QVERIFY(dir.isValid());
        Settings::SetFilePath(dir.filePath(QStringLiteral("settings.xml")));
        QVERIFY(StyleRegistry::Instance());
        qNorvaneAccount::Install();
        qGlyphManager *manager = qGlyphManager::Instance();
        // Three European languages and Ancient Greek in its own group are added, and Finalize runs
        // once all of them are in.
        for (const char *name : {"English", "French", "German"})
            manager->GetLanguageInGroup(name, "European");
        manager->GetLanguageInGroup("Ancient Greek", "Ancient");
        qGlyphManager::Finalize();
        manager->RegisterAccount(&service);
    }

    // Publish is enabled only for an exported HTML tab, and the page controls only for image and
    // PDF views; every other kind leaves them all disabled.
    void enabledByTabKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("page");
        QTest::addColumn<bool>("publish");
        QTest::newRow("exported HTML") << int(TabExportedHtml) << false << true;
        QTest::newRow("image view") << int(TabImageDocument) << true << false;
        QTest::newRow("PDF view") << int(TabPdfDocument) << true << false;
        QTest::newRow("welcome") << int(TabWelcome) << false << false;
        QTest::newRow("web page") << int(TabWebPage) << false << false;
        QTest::newRow("exported PDF") << int(TabExportedPdf) << false << false;
    }
    void enabledByTabKind()
    {
        QFETCH(int, kind);
        QFETCH(bool, page);
        QFETCH(bool, publish);
        GGlyphSelectionDialog panel;
        Ui::GGlyphSelectionDialog *ui = panel.Form();
        const QList<QWidget *> pageControls{ui->cbLangType, ui->cbLanguage, ui->btnExpImage,
                                            ui->btnExpPdf,  ui->btnExpWeb,  ui->btnAutoTranslate};
        // Before any tab change, every control starts disabled.
        for (QWidget *widget : pageControls + QList<QWidget *>{ui->btnPublish})
            QVERIFY(!widget->isEnabled());
        KindTab tab(kind);
        GEventManager::Instance()->Post(Action(ActionTabChanged, static_cast<GWidget *>(&tab),
                                               QVariant::fromValue<GTab *>(&tab)));
        QTest::qWait(20); // the bus delivers on the event loop
        QCOMPARE(ui->btnPublish->isEnabled(), publish);
        for (QWidget *widget : pageControls)
            QCOMPARE(widget->isEnabled(), page);
    }

    void languageChosen()
    {
        // The stored source language picks the language shown first; it is removed at the end so
        // later tests start without it.
        Settings::Instance()->Set("source", "French");
        GGlyphSelectionDialog panel;
        Ui::GGlyphSelectionDialog *ui = panel.Form();
        QCOMPARE(ui->cbLangType->itemText(0), QStringLiteral("ALL Languages"));
        QCOMPARE(ui->cbLanguage->currentText(), QStringLiteral("French"));
        Norvane::Language *greek = qGlyphManager::Instance()->GetLanguage("Ancient Greek");
        // Choosing a language by action also moves the group box to that language's group.
        panel.HandleAction(Action(ActionLanguageChosen, static_cast<GWidget *>(&panel),
                                  QVariant::fromValue(greek)));
        QCOMPARE(ui->cbLanguage->currentText(), QStringLiteral("Ancient Greek"));
        QCOMPARE(ui->cbLangType->currentText(), QStringLiteral("Ancient"));
        // The group changes nothing else.
        ui->cbLangType->setCurrentIndex(0);
        QCOMPARE(ui->cbLanguage->currentText(), QStringLiteral("Ancient Greek"));
        Settings::Instance()->Remove("source");
    }

    // With no token GetData fails and the query ends as an empty token=. Otherwise &, space and #
    // are percent-escaped, so a&b #c gives a%26b%20%23c.
    void publish_data()
    {
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<QString>("query");
        QTest::newRow("logged out") << QByteArray() << "token=";
        QTest::newRow("plain token") << QByteArray("tok-1") << "token=tok-1";
        QTest::newRow("token needing escapes") << QByteArray("a&b #c") << "token=a%26b%20%23c";
    }
    void publish()
    {
        QFETCH(QByteArray, token);
        QFETCH(QString, query);
        service.token = token;
        // The exported page's paths and keywords are set as properties, and publishing must carry
        // each of them into the web document.
        auto *exported = new ExportedWebDoc;
        exported->SetProperty("htmlPath", QStringLiteral("/x/page.html"));
        exported->SetProperty("imgPath", QStringLiteral("/x/page.png"));
        exported->SetProperty("spritePath", QStringLiteral("/x/pagesprite.png"));
        exported->SetProperty("keywords", QStringLiteral("temple,Karnak"));
        GExportedHTML tab(nullptr, exported);
        window.page = &tab;
        ActionRecorder opened({ActionOpenWebDocument});
        // The copier turns the posted document into fields and deletes it here, so nothing is left
        // once the recorder has its copy.
        opened.SetCopier(ActionOpenWebDocument, [](const Action &action) {
            Document *document = action.data.value<Document *>();
            QVariantMap fields{{"type", QString::fromUtf8(document->GetType())}};
            for (const char *key :
                 {"url", "htmlPath", "imgPath", "spritePath", "keywords", "token"})
                fields.insert(key, Field(document, key));
            delete document;
            return fields;
        });
        GGlyphSelectionDialog panel;
        panel.on_btnPublish_clicked();
        // The page is cleared before any check, so a failed check cannot leave a pointer to the
        // destroyed local tab for the next test.
        window.page = nullptr;
        // The action is delivered on the event loop, so the recorder waits for it.
        QVERIFY(opened.WaitFor(ActionOpenWebDocument));
        const QVariantMap fields = opened.At(0).fields;
        const QUrl url(fields.value("url").toString());
        QCOMPARE(url.path(), QStringLiteral("/appqx/uploadImage"));
        QCOMPARE(url.query(QUrl::FullyEncoded), query);
        // The decoded token must match the raw bytes, and the document carries the raw token as
        // well.
        QCOMPARE(QUrlQuery(url).queryItemValue("token", QUrl::FullyDecoded), QString(token));
        QCOMPARE(fields.value("token").toString(), QString(token));
        QCOMPARE(fields.value("htmlPath").toString(), QStringLiteral("/x/page.html"));
        QCOMPARE(fields.value("imgPath").toString(), QStringLiteral("/x/page.png"));
        QCOMPARE(fields.value("spritePath").toString(), QStringLiteral("/x/pagesprite.png"));
        QCOMPARE(fields.value("keywords").toString(), QStringLiteral("temple,Karnak"));
    }

    // Not on an exported page, or with no page view: the buttons do nothing.
    void nothingToDo()
    {
        ActionRecorder recorder({ActionOpenWebDocument});
        KindTab tab(TabWelcome);
        window.page = &tab;
        GGlyphSelectionDialog panel;
        panel.on_btnPublish_clicked();
        panel.on_btnExpImage_clicked();
        window.page = nullptr;
        QTest::qWait(20);
        // After a short wait for the bus, no web document has been posted.
        QCOMPARE(recorder.Count(), 0);
    }

    // The whole page is recognized and translated into the languages of the options.
    void autoTranslate_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("selection");
        QTest::addColumn<QString>("page");    // "shown", "none" (no page view), "missing" file
        QTest::addColumn<QString>("message"); // empty: the request is posted
        // Flags 1 marks the source language for erasing, seen as eraseToo. The message column is a
        // word the warning must contain, and an empty one means a request is posted.
        QTest::newRow("whole page") << "English" << 0 << false << "shown" << QString();
        QTest::newRow("a selection still sends the page")
            << "French" << 1 << true << "shown" << QString();
        QTest::newRow("unknown language") << "Klingon" << 0 << false << "shown"
                                          << "language";
        QTest::newRow("no page view") << "English" << 0 << false << "none"
                                      << "image";
        QTest::newRow("page picture missing") << "English" << 0 << false << "missing"
                                              << "image";
    }
    void autoTranslate()
    {
        QFETCH(QString, source);
        QFETCH(int, flags);
        QFETCH(bool, selection);
        QFETCH(QString, page);
        QFETCH(QString, message);
        QImage picture(200, 100, QImage::Format_RGB32);
        picture.fill(Qt::white);
        const QString path = dir.filePath(QStringLiteral("page.png"));
        QVERIFY(picture.save(path));
        // The missing row saves the picture and then removes it, so the page names a file that is
        // gone.
        if (page == QLatin1String("missing"))
            QVERIFY(QFile::remove(path));
        std::unique_ptr<Image> image(Image::Create(nullptr));
        ProjectDocument::SetNameFields(image.get(), path.toUtf8().constData());
        GGlyphImageViewer viewer(nullptr, image.get());
        // The unique_ptr owns the image, so the viewer must not delete it as well.
        viewer.ownsDocument = false;
        viewer.SetActive(true);
        if (selection)
            viewer.AddSelectArea(QPointF(10, 10), QSizeF(50, 30));
        window.page = page == QLatin1String("none") ? nullptr : &viewer;
        Settings *settings = Settings::Instance();
        // German and Ancient Greek are switched on as targets; google is set to 0 and is not among
        // them.
        settings->SetTranslateOption("German", "1");
        settings->SetTranslateOption("Ancient Greek", "1");
        settings->SetTranslateOption("google", "0");
        qGlyphManager *manager = qGlyphManager::Instance();
        // An unknown language such as Klingon is not found, so no flags are set for it.
        if (Norvane::Language *language = manager->GetLanguageByName(source))
            language->SetFlags(flags);

        RecordingPresenter presenter;
        ActionRecorder posted({ActionTranslateArea});
        posted.SetCopier(ActionTranslateArea, [](const Action &action) {
            auto *request = action.data.value<GlyphTranslateArea *>();
            QStringList targets;
            for (Norvane::Language *target : request->targets)
                targets << QString::fromUtf8(target->GetName());
            GSelectItem *area = request->item;
            return QVariantMap{{"source", QString::fromUtf8(request->language->GetName())},
                               {"rect", request->area.boundingRect()},
                               {"targets", targets},
                               {"erase", request->eraseToo},
                               {"recognize", request->recognizeFirst},
                               {"locate", request->locateFirst},
                               {"state", area ? area->SelectionState() : -1}};
        });
        GGlyphSelectionDialog panel;
        panel.Form()->cbLanguage->setCurrentText(source);
        panel.on_btnAutoTranslate_clicked();
        // The page and the options are cleared before any check, since a failed QCOMPARE returns
        // at once and would leave them for later rows.
        window.page = nullptr;
        settings->RemoveTranslateOption("German");
        settings->RemoveTranslateOption("Ancient Greek");
        settings->RemoveTranslateOption("google");
        if (!message.isEmpty()) {
            QCOMPARE(presenter.shown.size(), 1);
            QVERIFY2(presenter.shown.first().contains(message, Qt::CaseInsensitive),
                     qPrintable(presenter.shown.first()));
            QTest::qWait(20);
            QCOMPARE(posted.Count(), 0);
            return;
        }
        QVERIFY(posted.WaitFor(ActionTranslateArea));
        const QVariantMap fields = posted.At(0).fields;
        QCOMPARE(fields.value("source").toString(), source);
        // Even with a selection, the request covers the whole 200x100 picture, asks to locate and
        // recognize first, and lists the targets in this order.
        QCOMPARE(fields.value("rect").toRectF(), QRectF(0, 0, 200, 100));
        QCOMPARE(fields.value("targets").toStringList(), (QStringList{"Ancient Greek", "German"}));
        QCOMPARE(fields.value("erase").toBool(), flags == 1);
        QVERIFY(fields.value("recognize").toBool());
        QVERIFY(fields.value("locate").toBool());
        QCOMPARE(fields.value("state").toInt(), 4);
    }
};

QTEST_MAIN(tst_GGlyphSelectionDialog)
#include "tst_gglyphselectiondialog.moc"
