/*
 * Exercises Project as the application uses it. The static calls create, open, save and close the
 * current project, documents are added and removed, and the modified mark is checked against what
 * a save would write. A fake presenter stands in for the dialogs: it records every message and
 * answers with a preset button. A Recorder subscribed to the event bus logs each announced action
 * by kind. The running-work hooks are driven by two file-level flags; init gives each test a fresh
 * temporary folder, and cleanup removes the hooks and closes whatever project is left, so tests do
 * not depend on each other's order.
 */
#include "geventmanager.h"
#include "gobject.h"
#include "gpresenter.h"
#include "glyphdocument.h"
#include "image.h"
#include "pdf.h"
#include "pdffixtures.h"
#include "project.h"
#include "projectelements.h"
#include "qglyph.h"
#include "qglyphtranslation.h"
#include "qglyphword.h"
#include "qimagearea.h"
#include "samplemodel.h"
#include "xmlprovider.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Presenter installed for the whole run in place of the real dialogs.
class FakePresenter : public GPresenter
{
public:
    // Every message counts as one question asked. Tests compare shown.size() with how many prompts
    // they expect, and init clears the list before each test.
    QMessageBox::StandardButton ShowMessage(const Message &message) override
    {
        shown.append(message.text);
        return answer;
    }
    // Declines the password after running whilePrompting, so a locked PDF never opens; the hook is
    // how a test acts while the prompt would be waiting.
    bool PdfPassword(QWidget *, QString *) override
    {
        if (whilePrompting)
            whilePrompting();
        return false;
    }
    QMessageBox::StandardButton answer = QMessageBox::No;
    QStringList shown;
    // What happens while the password prompt waits for the user.
    std::function<void()> whilePrompting;
};

// Work the processing engine would still run for the project's documents.
bool s_working = false;
// Installed through SetWorkCheck: reports one piece of running work for any document while
// s_working is set, none otherwise.
int Working(const Document *)
{
    return s_working ? 1 : 0;
}

// The main window's wait for that work, as a person plays it: the event loop runs until the
// work is over, or the wait is given up at once.
bool s_giveUp = false;
bool WaitForWork(const Project &project)
{
    // qWaitFor keeps the event loop running, so the timer that clears s_working can fire. The wait
    // fails when given up or after 10 seconds.
    return !s_giveUp && QTest::qWaitFor([&project] { return !project.HasPendingWork(); }, 10000);
}

// Records the project actions in delivery order and, like the main window, deletes what is
// queued for deletion.
class Recorder : public GObject
{
    Q_OBJECT

public:
    // Subscribes to every kind in Kinds; the destructor's unsubscribe keeps the event manager from
    // delivering to a deleted recorder.
    Recorder()
    {
        for (int kind : Kinds)
            GEventManager::Instance()->Subscribe(kind, this);
    }
    ~Recorder() override
    {
        for (int kind : Kinds)
            GEventManager::Instance()->Unsubscribe(kind, this);
    }
    void HandleAction(const Action &action) override
    {
        QString entry = QString::number(action.kind);
        // Only busy actions carry a flag, so an entry ending in + or -, such as "5+" in the
        // expected lists, is always a busy action.
        if (action.kind == ActionProjectBusy)
            entry += action.data.toBool() ? QStringLiteral("+") : QStringLiteral("-");
        seen.append(entry);
        // The payload is deleted here because no main window runs in the test. Without this,
        // queued objects such as a retired project would never go, and Project::Existing would not
        // drop.
        if (action.kind == ActionDeleteLater)
            delete action.data.value<GCobject *>();
    }
    QStringList Take()
    {
        // Two rounds, so that actions posted while the first round is delivered are seen as well.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // Returns and forgets what was seen, so each call covers only the actions since the
        // previous one.
        const QStringList result = seen;
        seen.clear();
        return result;
    }

    static constexpr int Kinds[] = {ActionDocumentAdded, ActionDocumentRemoved, ActionProjectOpened,
                                    ActionProjectClosed, ActionProjectBusy,     ActionDeleteLater};
    QStringList seen;
};

// The Project API takes const char *. The returned array lives until the end of the full
// expression, so constData() is only used inside the call it is passed to.
QByteArray Utf8(const QString &text)
{
    return text.toUtf8();
}

using Edit = std::function<void(GlyphDocument *)>;

// A missing or unreadable file yields an empty array, so comparing the bytes of a file that was
// never written compares against empty.
QByteArray Bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// Lets the edit lambdas be stored in a test data column and read back with QFETCH.
Q_DECLARE_METATYPE(Edit)

class TestProject : public QObject
{
    Q_OBJECT

private:
    FakePresenter m_presenter;
    // Created after the presenter is installed, and reset in cleanupTestCase before the presenter
    // is removed.
    std::unique_ptr<Recorder> m_recorder;
    // Replaced in init, so the previous test's folder and its files go away before each test.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Sample languages set up once; FillSampleDocument and the translation edit use them.
    SampleLanguages l;

    QString Path(const char *name) const { return m_dir->filePath(QString::fromUtf8(name)); }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        l = SetUpSampleLanguages();
        // Type names match exactly as registered: "image" works, while "Image" gives 0x300 in
        // documents().
        RegisterDocumentType("image",
                             [](Project *owner) -> Document * { return Image::Create(owner); });
        RegisterDocumentType("pdf",
                             [](Project *owner) -> Document * { return Pdf::Create(owner); });
        // readingOverAChangedProject finds this provider by the name "XMLProvider";
        // DBProvider::ReleaseAll frees it at the end.
        RegisterProjectElements(new XMLProvider);
        GPresenter::Install(&m_presenter);
        m_recorder.reset(new Recorder);
    }
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        m_presenter.shown.clear();
        m_presenter.answer = QMessageBox::No;
    }
    void cleanup()
    {
        // Hooks and flags go back to their defaults first, so the close below neither asks about
        // running work nor waits for it.
        Project::SetWorkCheck(nullptr);
        Project::SetWorkWait(nullptr);
        s_working = false;
        s_giveUp = false;
        m_presenter.whilePrompting = nullptr;
        // Clearing the mark and closing with false drops the project left by the test. Take then
        // swallows that close's announcements, so the next test's first Take sees only its own.
        if (Project *project = Project::Current())
            project->SetModified(false);
        Project::Close(false);
        m_recorder->Take();
    }
    void cleanupTestCase()
    {
        m_recorder.reset();
        GPresenter::Install(nullptr);
        DBProvider::ReleaseAll();
    }

    void namesFromPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("file");
        // The last path part is the name and the part before it, with its slash, is the folder;
        // the file is folder plus name plus ".qxp".
        QTest::newRow("folder") << "C:/work/Stones"
                                << "Stones"
                                << "C:/work/"
                                << "C:/work/Stones.qxp";
        // A trailing slash is removed before the name is taken, so this row gives the same values
        // as the one above.
        QTest::newRow("trailing slash") << "C:/work/Stones/"
                                        << "Stones"
                                        << "C:/work/"
                                        << "C:/work/Stones.qxp";
        QTest::newRow("bare name") << "Stones"
                                   << "Stones"
                                   << ""
                                   << "Stones.qxp";
        // Only '/' splits the path, so the whole string becomes the name and the folder stays
        // empty.
        QTest::newRow("backslash is no separator") << "C:\\work\\Stones"
                                                   << "C:\\work\\Stones"
                                                   << ""
                                                   << "C:\\work\\Stones.qxp";
    }
    void namesFromPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, folder);
        QFETCH(QString, file);
        Project project(Utf8(path).constData());
        QCOMPARE(QString::fromUtf8(project.Value("NAME")), name);
        QCOMPARE(QString::fromUtf8(project.Value("PATH")), folder);
        QCOMPARE(QString::fromUtf8(project.Value("FILE_PATH")), file);
    }

    void exportFolder_data()
    {
        QTest::addColumn<QString>("path"); // null: no PATH key
        QTest::addColumn<QString>("folder");
        // ExportFolder appends "Exported" to PATH, adding '/' only when PATH does not already end
        // in a separator. So "C:/work" gives "C:/work/Exported", and "C:\\work\\" gives
        // "C:\\work\\Exported".
        QTest::newRow("slash") << "C:/work/"
                               << "C:/work/Exported";
        QTest::newRow("no slash") << "C:/work"
                                  << "C:/work/Exported";
        QTest::newRow("backslash") << "C:\\work\\"
                                   << "C:\\work\\Exported";
        // Without a PATH key the result is relative to "./"; an empty PATH gives a bare
        // "Exported".
        QTest::newRow("no PATH key") << QString() << "./Exported";
        QTest::newRow("empty PATH") << ""
                                    << "Exported";
    }
    void exportFolder()
    {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        Project project;
        if (!path.isNull())
            project.Set("PATH", Utf8(path).constData());
        // The caller owns the returned array; unique_ptr<char[]> frees it with delete[].
        std::unique_ptr<char[]> result(project.ExportFolder());
        QCOMPARE(QString::fromUtf8(result.get()), folder);
    }

    void documents()
    {
        QCOMPARE(Project::New(Utf8(Path("p")).constData()), 0);
        Project *project = Project::Current();
        // A null path is refused even when the type is known.
        QCOMPARE(project->AddDocument(nullptr, "image"), 0x10000);
        QCOMPARE(project->AddDocument("x.png", "Image"), 0x300); // types are case-sensitive
        QCOMPARE(project->AddDocument("C:/img/a.png", "image"), 0);
        QCOMPARE(project->AddDocument("C:/img/b.png", "image"), 0);
        // Lookup is by path without the extension: "C:/img/a" finds a.png, the first document.
        QCOMPARE(project->FindDocument("C:/img/a"), project->DocumentAt(0));
        QCOMPARE(project->FindDocument("C:/img/c"), nullptr);
        // An index past the last document gives null.
        QCOMPARE(project->DocumentAt(2), nullptr);
        QCOMPARE(m_recorder->Take(), QStringList({"2", "0", "0"}));

        // A second Project built directly does not become current. Its document shows that
        // RemoveDocument refuses a document it does not hold.
        Project other("elsewhere");
        QCOMPARE(other.AddDocument("C:/img/c.png", "image"), 0);
        QCOMPARE(project->RemoveDocument(other.DocumentAt(0)), 0x100);
        QCOMPARE(project->RemoveDocument(nullptr), 0x100);
        // Drops whatever adding to the other project announced, so the next expected list covers
        // only the removal.
        m_recorder->Take();
        ProjectDocument *first = project->DocumentAt(0);
        QCOMPARE(project->RemoveDocument(first), 0);
        // Removing index 0 shifts b.png down. Its NAME keeps the extension, unlike the path
        // FindDocument takes.
        QCOMPARE(project->DocumentAt(0)->Value("NAME"), QByteArray("b.png"));
        QCOMPARE(m_recorder->Take(), QStringList({"1", "70"}));
    }

    // A changed project asks before it is dropped; Yes saves it, and a save clears the mark.
    void changesAskBeforeClosing_data()
    {
        QTest::addColumn<bool>("change");
        QTest::addColumn<QString>("work"); // work runs for a document of the project, and how
                                           // a Yes waits for it
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("saveFails");
        const int yes = QMessageBox::Yes, no = QMessageBox::No, cancel = QMessageBox::Cancel;
        QTest::newRow("unchanged") << false << "" << yes << false << false << false;
        QTest::newRow("changed, no") << true << "" << no << true << false << false;
        QTest::newRow("changed, yes") << true << "" << yes << true << true << false;
        QTest::newRow("changed, yes, save fails") << true << "" << yes << true << false << true;
        QTest::newRow("changed, cancelled") << true << "" << cancel << true << false << false;
        // Running work is a change not saved yet: Yes waits for it, then saves. A wait given up,
        // or none to run, is a Cancel: the project stays as it is and the work goes on.
        QTest::newRow("work running, yes") << false << "waits" << yes << true << true << false;
        QTest::newRow("work running, yes, wait given up")
            << false << "given up" << yes << true << false << false;
        QTest::newRow("work running, yes, no wait installed")
            << false << "no wait" << yes << true << false << false;
        QTest::newRow("work running, no") << false << "waits" << no << true << false << false;
        QTest::newRow("work running, cancelled")
            << false << "waits" << cancel << true << false << false;
    }
    void changesAskBeforeClosing()
    {
        QFETCH(bool, change);
        QFETCH(QString, work);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, saved);
        QFETCH(bool, saveFails);
        // Any non-empty value means work runs: "waits", "given up" or "no wait".
        const bool working = !work.isEmpty();
        m_presenter.answer = QMessageBox::StandardButton(answer);
        QCOMPARE(Project::New(Utf8(Path("p")).constData()), 0);
        QVERIFY(!Project::Current()->IsModified());
        if (change || working)
            QCOMPARE(Project::Current()->AddDocument("a.png", "image"), 0);
        if (working) {
            Project::Current()->SetModified(false);
            Project::SetWorkCheck(&Working);
            if (work != QLatin1String("no wait"))
                Project::SetWorkWait(&WaitForWork);
            s_giveUp = work == QLatin1String("given up");
            s_working = true;
            // The work ends later, while the event loop runs.
            QTimer::singleShot(100, [] { s_working = false; });
        }
        QCOMPARE(Project::Current()->IsModified(), change);
        // A folder named p.qxp makes writing the project file fail.
        if (saveFails) // a folder where the file should go
            QVERIFY(QDir().mkpath(Path("p.qxp")));
        m_recorder->Take();
        const bool waited = work == QLatin1String("waits") && answer == QMessageBox::Yes;
        // A failed save gives 0x300. A Cancel, or a Yes with work running that did not wait (given
        // up or no wait installed), keeps the project and gives 0x5000. Everything else gives 0.
        // E.g. "work running, yes, wait given up" is working, not waited and Yes, so 0x5000; "work
        // running, no" gives 0 and leaves the work running.
        const int kept = saveFails                                         ? 0x300
                         : answer == QMessageBox::Cancel || (working && !waited
                                                             && answer == QMessageBox::Yes)
                             ? 0x5000
                             : 0;
        QCOMPARE(Project::Close(true), kept);
        QCOMPARE(m_presenter.shown.size(), asked ? 1 : 0);
        // The file exists only after a save: a Yes on a change, or a Yes after the wait.
        QCOMPARE(QFileInfo(Path("p.qxp")).isFile(), saved);
        // Only a Yes that waited saw the work end; the rest left it running.
        if (working)
            QCOMPARE(s_working, !waited);
        if (kept) {
            // The work is kept: nothing was announced and the project is still open.
            QCOMPARE(m_recorder->Take(), QStringList());
            QVERIFY(Project::Current());
            // IsModified still equals change: running work does not set the mark.
            QCOMPARE(Project::Current()->IsModified(), change);
            // While the project is kept, Open and New are refused with the same code and each asks
            // again, so Close's single question becomes three.
            QCOMPARE(Project::Open(Utf8(Path("other.qxp")).constData()), kept);
            QCOMPARE(Project::New(Utf8(Path("other")).constData()), kept);
            QCOMPARE(m_presenter.shown.size(), 3);
            QVERIFY(Project::Current());
        } else {
            QCOMPARE(Project::Current(), nullptr);
        }
    }

    // A PDF's password prompt waits in an event loop of its own; a project closed or replaced
    // meanwhile takes no document, and goes only once the prompt is over.
    void closedBeneathThePasswordPrompt_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("closed") << false;
        QTest::newRow("replaced by a new one") << true;
    }
    void closedBeneathThePasswordPrompt()
    {
        QFETCH(bool, replaced);
        const QString plain = Path("plain.pdf");
        // Builds a one-page PDF and a password-locked copy; only the locked copy is added, so the
        // presenter's password prompt runs.
        QVERIFY(PdfFixtures::WritePdf(plain, {QSizeF(612, 792)}));
        QVERIFY(PdfFixtures::Encrypt(plain, Path("locked.pdf"), "secret"));
        QCOMPARE(Project::New(Utf8(Path("p")).constData()), 0);
        Project *project = Project::Current();
        m_recorder->Take();
        // Count of Project objects alive before the prompt, the baseline for both checks below.
        const int existing = Project::Existing();
        // The hook runs inside AddDocument, so the project AddDocument was called on is closed or
        // replaced while that call is still running.
        m_presenter.whilePrompting = [this, replaced] {
            if (replaced)
                QCOMPARE(Project::New(Utf8(Path("q")).constData()), 0);
            else
                QCOMPARE(Project::Close(true), 0);
            // Whatever the loop of the prompt delivers meanwhile, the retired project's
            // deletion included.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        };
        // The add fails with 0x2000 once its project is no longer current, and no document lands
        // in the replacement.
        QCOMPARE(project->AddDocument(Utf8(Path("locked.pdf")).constData(), "pdf"), 0x2000);
        QVERIFY(Project::Current() != project);
        if (replaced)
            QVERIFY(Project::Current()->Documents().empty());
        // The retired project went no sooner than the prompt was over: it still exists...
        QCOMPARE(Project::Existing(), replaced ? existing + 1 : existing);
        // ...and goes now, leaving only the one that replaced it.
        m_recorder->Take();
        // Take processes events, which delivers the queued deletion to the Recorder; only then
        // does the count drop.
        QCOMPARE(Project::Existing(), replaced ? existing : existing - 1);
    }

    void saveClearsTheMark()
    {
        QCOMPARE(Project::New(Utf8(Path("p")).constData()), 0);
        Project *project = Project::Current();
        project->AddDocument("a.png", "image");
        QVERIFY(project->IsModified());
        QCOMPARE(project->Save(), 0);
        QVERIFY(!project->IsModified());
        QVERIFY(QFile::exists(Path("p.qxp")));
        QCOMPARE(QDir(m_dir->path()).entryList({"*.erase.png"}), QStringList()); // no areas

        // A result that lands in a document makes the project changed again.
        auto *document = dynamic_cast<GlyphDocument *>(project->DocumentAt(0));
        QVERIFY(document);
        GlyphPoint *outline = SampleOutline(1, 2, 3, 4);
        document->AddGlyphs(new qGlyph(outline));
        FreeOutline(outline);
        QVERIFY(project->IsModified());

        // New on top of a changed project asks, and replaces it either way.
        QCOMPARE(Project::New(Utf8(Path("q")).constData()), 0);
        // The default answer No still lets New replace the project; the one message is that
        // question.
        QCOMPARE(m_presenter.shown.size(), 1);
        QCOMPARE(QByteArray(Project::Current()->Value("NAME")), QByteArray("q"));
    }

    // Only a save to the project's own file makes it count as saved: a copy written elsewhere
    // leaves the project changed while its own file lacks an edit, and names that file's sheet.
    void copyElsewhereIsNoSave_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::newRow("edited") << true;
        QTest::newRow("as read") << false;
    }
    void copyElsewhereIsNoSave()
    {
        QFETCH(bool, edited);
        QVERIFY(SamplePicture(200, 600, 1).save(Path("a.png")));
        QCOMPARE(Project::New(Utf8(Path("p")).constData()), 0);
        QCOMPARE(Project::Current()->AddDocument(Utf8(Path("a.png")).constData(), "image"), 0);
        FillSampleDocument(dynamic_cast<GlyphDocument *>(Project::Current()->DocumentAt(0)), l, 4,
                           2, 1, 2);
        // Save and then Open make the current project one read from its file, carrying the sheet
        // key that the save wrote.
        QCOMPARE(Project::Current()->Save(), 0);
        QCOMPARE(Project::Open(Utf8(Path("p.qxp")).constData()), 0);
        Project *project = Project::Current();
        const QByteArray saved = Bytes(Path("p.qxp"));
        const QByteArray sheet = project->Value(Project::SheetKey);
        QVERIFY(!sheet.isEmpty());
        if (edited)
            dynamic_cast<GlyphDocument *>(project->DocumentAt(0))
                ->Glyphs()
                .first()
                ->MovePoints(3, 1);

        // Saving to another path writes the copy but neither clears the mark nor changes the sheet
        // key, and p.qxp keeps the bytes of the last own save.
        QCOMPARE(project->Save(Utf8(Path("copy.qxp")).constData()), 0);
        QVERIFY(QFile::exists(Path("copy.qxp")));
        QCOMPARE(project->IsModified(), edited);
        QCOMPARE(QByteArray(project->Value(Project::SheetKey)), sheet);
        QVERIFY(QFile::exists(Path(sheet.constData())));
        QCOMPARE(Bytes(Path("p.qxp")), saved);

        m_presenter.answer = QMessageBox::Yes;
        QCOMPARE(Project::Close(true), 0);
        // Only the edited row asks on close. Yes then writes p.qxp, so its bytes differ only in
        // that row.
        QCOMPARE(m_presenter.shown.size(), edited ? 1 : 0);
        QCOMPARE(Bytes(Path("p.qxp")) != saved, edited);
    }

    // Writing, for a save or for the check, leaves the project as it was: a note its file
    // carries survives the check, a save and a save again.
    void noteSurvivesChecksAndSaves()
    {
        QFile file(Path("p.qxp"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<XMLProvider>\n"
                   "<Quillora NAME=\"p\"><![CDATA[a note]]></Quillora>\n</XMLProvider>\n");
        file.close();
        QCOMPARE(Project::Open(Utf8(Path("p.qxp")).constData()), 0);
        Project *project = Project::Current();
        // Checked twice: asking IsModified does not itself change the answer.
        for (int check = 0; check < 2; ++check)
            QVERIFY(!project->IsModified());
        QCOMPARE(QByteArray(project->Value(StringProperty::RawKey)), QByteArray("a note"));
        // Two saves in a row keep the CDATA note in the file and leave the mark clear each time.
        for (int save = 0; save < 2; ++save) {
            QCOMPARE(project->Save(), 0);
            QVERIFY(Bytes(Path("p.qxp")).contains("<![CDATA[a note]]>"));
            QVERIFY(!project->IsModified());
        }
        QCOMPARE(Project::Open(Utf8(Path("p.qxp")).constData()), 0);
        QCOMPARE(QByteArray(Project::Current()->Value(StringProperty::RawKey)),
                 QByteArray("a note"));
        QVERIFY(!Project::Current()->IsModified());
    }

    // Whatever changes what Save would write makes the project changed, by whatever road it
    // came (nothing here is announced on the bus); what leaves the file's content as it was
    // does not, an edit taken back included. Yes writes it; No leaves the file byte for byte.
    void everyChangeIsAsked_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<bool>("changed");
        // Helpers pick the first glyph, word and translation of the filled sample document.
        auto glyph = [](GlyphDocument *d) { return d->Glyphs().first(); };
        auto word = [](GlyphDocument *d) { return d->Words().first(); };
        auto translation = [](GlyphDocument *d) { return d->Translations().first(); };
        QTest::newRow("glyph moved") << Edit([=](GlyphDocument *d) {
            glyph(d)->MovePoints(7, 3);
        }) << true;
        // Moving by (7, 3) and back by (-7, -3) leaves the file content as it was, so no change is
        // seen.
        QTest::newRow("glyph moved and back") << Edit([=](GlyphDocument *d) {
            glyph(d)->MovePoints(7, 3);
            glyph(d)->MovePoints(-7, -3);
        }) << false;
        QTest::newRow("best sign taken away") << Edit([=](GlyphDocument *d) {
            glyph(d)->RemoveCandidate(glyph(d)->GetCandidates()->symbol);
        }) << true;
        QTest::newRow("glyph opacity") << Edit([=](GlyphDocument *d) {
            glyph(d)->SetOpacity(12, 34);
        }) << true;
        QTest::newRow("glyph colours") << Edit([=](GlyphDocument *d) {
            glyph(d)->SetColors(Qt::red, Qt::green, Qt::blue);
        }) << true;
        QTest::newRow("glyph border") << Edit([=](GlyphDocument *d) {
            glyph(d)->SetBorderWidth(5);
        }) << true;
        QTest::newRow("glyph display") << Edit([=](GlyphDocument *d) {
            glyph(d)->SetDisplayImage(!glyph(d)->DisplayImage());
        }) << true;
        QTest::newRow("glyph link opens outside") << Edit([=](GlyphDocument *d) {
            glyph(d)->SetExternalLink(!glyph(d)->ExternalLink());
        }) << true;
        // Setting the link to its current value changes nothing Save would write.
        QTest::newRow("same link again") << Edit([=](GlyphDocument *d) {
            glyph(d)->SetLink(glyph(d)->Link());
        }) << false;
        QTest::newRow("glyph removed") << Edit([=](GlyphDocument *d) {
            d->RemoveGlyph(glyph(d));
        }) << true;
        QTest::newRow("word moved") << Edit([=](GlyphDocument *d) {
            word(d)->SetPosition(word(d)->X() + 1, word(d)->Y());
        }) << true;
        QTest::newRow("sign added to a word") << Edit([=](GlyphDocument *d) {
            const auto id = SampleId("A", 9);
            word(d)->AddGlyph(d->Glyphs().last(), &id);
        }) << true;
        QTest::newRow("word opacity") << Edit([=](GlyphDocument *d) {
            word(d)->SetOpacity(1, 2);
        }) << true;
        QTest::newRow("word removed") << Edit([=](GlyphDocument *d) {
            d->RemoveWord(word(d));
        }) << true;
        Norvane::Language *english = l.english;
        QTest::newRow("translation text") << Edit([=](GlyphDocument *d) {
            SetText(translation(d), english, "other", 255u);
        }) << true;
        // The last area, so that the areas keep their order and only the pixels can differ.
        QTest::newRow("erased picture, same outline") << Edit([](GlyphDocument *d) {
            qImageArea *area = d->ImageAreas().last();
            auto *other = new qImageArea(area->Points(), 0, 0,
                                         SamplePicture(area->Picture().width(),
                                                       area->Picture().height(), 99));
            d->RemoveImageArea(area);
            d->AddImageArea(other);
        }) << true;
        // A deep copy of the same pixels in a new area object counts as no change: pictures are
        // compared by content, not by object.
        QTest::newRow("erased picture, the same pixels again") << Edit([](GlyphDocument *d) {
            qImageArea *area = d->ImageAreas().last();
            auto *again = new qImageArea(area->Points(), 0, 0,
                                         QPixmap::fromImage(area->Picture().toImage().copy()));
            d->RemoveImageArea(area);
            d->AddImageArea(again);
        }) << false;
        QTest::newRow("nothing") << Edit([](GlyphDocument *) {}) << false;
    }
    void everyChangeIsAsked()
    {
        QFETCH(Edit, edit);
        QFETCH(bool, changed);
        QVERIFY(SamplePicture(200, 600, 1).save(Path("a.png")));
        QCOMPARE(Project::New(Utf8(Path("p")).constData()), 0);
        Project *project = Project::Current();
        QCOMPARE(project->AddDocument(Utf8(Path("a.png")).constData(), "image"), 0);
        auto *document = dynamic_cast<GlyphDocument *>(project->DocumentAt(0));
        QVERIFY(document);
        // Filled, saved and read back, so the project starts out matching its file byte for byte.
        FillSampleDocument(document, l, 4, 2, 1, 2);
        QCOMPARE(project->Save(), 0);
        QVERIFY(!project->IsModified());
        // Read back, the project holds what its file does.
        QCOMPARE(Project::Open(Utf8(Path("p.qxp")).constData()), 0);
        project = Project::Current();
        document = dynamic_cast<GlyphDocument *>(project->DocumentAt(0));
        QVERIFY(document && !project->IsModified());
        // Both picture edits work on the last of these areas.
        QCOMPARE(document->ImageAreas().size(), 2);
        const QByteArray saved = Bytes(Path("p.qxp"));

        edit(document);
        QCOMPARE(project->IsModified(), changed);
        m_presenter.answer = QMessageBox::No;
        QCOMPARE(Project::Close(true), 0);
        // With No, the close asks only when something changed, and the file keeps its bytes.
        QCOMPARE(m_presenter.shown.size(), changed ? 1 : 0);
        QCOMPARE(Bytes(Path("p.qxp")), saved);
        m_recorder->Take();
        if (!changed)
            return;

        // The same edit again, and Yes: the file holds it, and the project read back is no
        // longer changed.
        QCOMPARE(Project::Open(Utf8(Path("p.qxp")).constData()), 0);
        edit(dynamic_cast<GlyphDocument *>(Project::Current()->DocumentAt(0)));
        m_presenter.answer = QMessageBox::Yes;
        QCOMPARE(Project::Close(true), 0);
        // shown is not cleared between the two closes, so the second question brings the count to
        // two.
        QCOMPARE(m_presenter.shown.size(), 2);
        QVERIFY(Bytes(Path("p.qxp")) != saved);
        m_recorder->Take();
        QCOMPARE(Project::Open(Utf8(Path("p.qxp")).constData()), 0);
        // Read back after Yes, the project matches its file again.
        QVERIFY(!Project::Current()->IsModified());
    }

    // Fitting a PDF's pages to the page view rewrites what Save writes (the view size, every
    // position), but it is no change of the person's: a project that matched its file still
    // does; one changed before stays changed.
    void fittingToTheViewIsNoChange_data()
    {
        QTest::addColumn<bool>("changedBefore");
        QTest::newRow("matching") << false;
        QTest::newRow("changed before") << true;
    }
    void fittingToTheViewIsNoChange()
    {
        QFETCH(bool, changedBefore);
        QVERIFY(PdfFixtures::WritePdf(Path("d.pdf"), {QSizeF(612, 792), QSizeF(612, 792)}));
        QCOMPARE(Project::New(Utf8(Path("p")).constData()), 0);
        QCOMPARE(Project::Current()->AddDocument(Utf8(Path("d.pdf")).constData(), "pdf"), 0);
        auto *pdf = dynamic_cast<Pdf *>(Project::Current()->DocumentAt(0));
        QVERIFY(pdf);
        pdf->GetSize(-1);
        FillSampleDocument(pdf, l, 3, 1, 1, 0);
        QCOMPARE(Project::Current()->Save(), 0);
        const QByteArray saved = Bytes(Path("p.qxp"));

        QCOMPARE(Project::Open(Utf8(Path("p.qxp")).constData()), 0);
        Project *project = Project::Current();
        pdf = dynamic_cast<Pdf *>(project->DocumentAt(0));
        QVERIFY(pdf && !project->IsModified());
        if (changedBefore)
            pdf->Glyphs().first()->MovePoints(1, 1);
        const QSize size = pdf->GetSize(-1);
        // Refit runs the given change for the project. With a 1.5 scale, a width of 800 would
        // expect lround(1200.0) = 1200; a half value such as 1200.5 rounds away from zero.
        Project::Refit(project, [pdf, size] { pdf->SetScale(1.5); });
        QCOMPARE(pdf->GetSize(-1).width(), int(std::lround(size.width() * 1.5)));
        // The mark keeps whatever value it had before the refit.
        QCOMPARE(project->IsModified(), changedBefore);
        m_presenter.answer = QMessageBox::No;
        QCOMPARE(Project::Close(true), 0);
        QCOMPARE(m_presenter.shown.size(), changedBefore ? 1 : 0);
        // No leaves p.qxp as saved, even though the refit changed what a save would write.
        QCOMPARE(Bytes(Path("p.qxp")), saved);
    }

    // Reading a project file over a changed project saves it without asking; when that save
    // fails the file's project is skipped rather than the changes dropped.
    void readingOverAChangedProject_data()
    {
        QTest::addColumn<bool>("saveFails");
        QTest::newRow("saved") << false;
        QTest::newRow("save fails") << true;
    }
    void readingOverAChangedProject()
    {
        QFETCH(bool, saveFails);
        QCOMPARE(Project::New(Utf8(Path("p")).constData()), 0);
        QCOMPARE(Project::Current()->AddDocument("a.png", "image"), 0);
        if (saveFails)
            QVERIFY(QDir().mkpath(Path("p.qxp")));
        // The provider registered in initTestCase is fed the file's text directly rather than a
        // path.
        auto *provider = static_cast<XMLProvider *>(DBProvider::Find("XMLProvider"));
        const int result = provider->LoadData("<?xml version=\"1.0\"?>\n<XMLProvider>\n"
                                              "<Quillora NAME=\"r\"/>\n</XMLProvider>\n",
                                              Project::ElementTag);
        // A failed save gives 0x30000 and keeps p current; no message is shown either way.
        QCOMPARE(result, saveFails ? 0x30000 : 0);
        QCOMPARE(QByteArray(Project::Current()->Value("NAME")), QByteArray(saveFails ? "p" : "r"));
        QCOMPARE(QFileInfo(Path("p.qxp")).isFile(), !saveFails);
        QCOMPARE(m_presenter.shown.size(), 0);
    }

    void closeWithoutProject()
    {
        m_recorder->Take();
        // With no current project Close gives 0x2000 and announces nothing; the previous test's
        // cleanup leaves none.
        QCOMPARE(Project::Close(true), 0x2000);
        QCOMPARE(m_recorder->Take(), QStringList());
    }

    void openAnnouncesInOrder()
    {
        QCOMPARE(Project::New(Utf8(Path("p")).constData()), 0);
        Project::Current()->AddDocument("a.png", "image");
        Project::Current()->AddDocument("b.png", "image");
        QCOMPARE(Project::Current()->Save(), 0);
        m_recorder->Take();

        QCOMPARE(Project::Open(Utf8(Path("p.qxp")).constData()), 0);
        // The open is announced as two busy brackets, each opened by "5+" and closed by "5-", with
        // the other actions between them in exactly this order.
        QCOMPARE(m_recorder->Take(),
                 QStringList({"5+", "3", "1", "70", "1", "70", "5-", "5+", "0", "0", "2", "5-"}));
        QVERIFY(Project::Current());
        QVERIFY(!Project::Current()->IsModified());
        QCOMPARE(Project::Current()->Documents().size(), size_t(2));
    }

    void openFailures_data()
    {
        QTest::addColumn<QByteArray>("content"); // null: no file
        QTest::addColumn<int>("result");
        // A missing file gives 0x300; text that is not well-formed XML, or XML without a project
        // element, gives 0x500.
        QTest::newRow("missing file") << QByteArray() << 0x300;
        QTest::newRow("not XML") << QByteArray("<XMLProvider><Quillora>") << 0x500;
        QTest::newRow("no project element")
            << QByteArray("<?xml version=\"1.0\"?>\n<XMLProvider/>\n") << 0x500;
        QTest::newRow("only other elements")
            << QByteArray("<XMLProvider><Settings/><Unknown/></XMLProvider>") << 0x500;
    }
    void openFailures()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, result);
        // A project is made current first, so the check below shows that a failed Open leaves
        // none.
        QCOMPARE(Project::New(Utf8(Path("p")).constData()), 0);
        const QString file = Path("bad.qxp");
        if (!content.isNull()) {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(content);
        }
        QCOMPARE(Project::Open(Utf8(file).constData()), result);
        QCOMPARE(Project::Current(), nullptr);
    }

    // An area whose outline covers no pixel has nothing for the sheet; the project still
    // saves.
    void degenerateAreaSavesWithoutSheet()
    {
        QCOMPARE(Project::New(Utf8(Path("p")).constData()), 0);
        Project *project = Project::Current();
        project->AddDocument("a.png", "image");
        auto *document = dynamic_cast<GlyphDocument *>(project->DocumentAt(0));
        document->AddImageArea(new qImageArea(QStringLiteral(" 2 3"), SamplePicture(6, 4, 1)));
        QCOMPARE(project->Save(), 0);
        QCOMPARE(project->Value(Project::SheetKey), nullptr);
        QVERIFY(QFile::exists(Path("p.qxp")));
    }

    // The sheet is written before the project file: when it cannot be written the save says
    // so and the project file on disk stays the one of the last save.
    void sheetFailureWritesNothing()
    {
        QCOMPARE(Project::New(Utf8(Path("p")).constData()), 0);
        Project *project = Project::Current();
        project->AddDocument("a.png", "image");
        auto *document = dynamic_cast<GlyphDocument *>(project->DocumentAt(0));
        FillSampleDocument(document, SampleLanguages(), 0, 0, 0, 1);
        QCOMPARE(project->Save(), 0);
        const QString sheet = Path(project->Value(Project::SheetKey));
        QVERIFY(QFile::exists(sheet));
        QFile saved(Path("p.qxp"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray before = saved.readAll();
        saved.close();

        // Replacing the sheet file with a folder of the same name makes writing the sheet fail.
        QVERIFY(QFile::remove(sheet));
        QVERIFY(QDir().mkpath(sheet));
        // With NOTE changed, a written project file would differ from before, so an unchanged file
        // shows that nothing was written.
        project->Set("NOTE", "changed");
        project->SetModified(true);
        QCOMPARE(project->Save(), 0x400);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), before);
        saved.close();
        // The failed save leaves the mark set. Once the folder is gone, the sheet is written again
        // on the next save.
        QVERIFY(project->IsModified());
        QVERIFY(QDir().rmdir(sheet));
        QCOMPARE(project->Save(), 0);
        QVERIFY(QFile::exists(sheet));
    }
};

// Out-of-class definition of the static array. The range-for loops in Recorder bind to it by
// reference, which needs a definition before C++17.
constexpr int Recorder::Kinds[];

QTEST_MAIN(TestProject)
#include "tst_project.moc"
