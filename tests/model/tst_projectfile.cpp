/*
 * Checks the project file format end to end: each test builds or loads a project through the
 * project, document and XML provider calls, saves it, reopens it and compares the results. The
 * anonymous helpers turn a live project or a saved file into text that a single comparison can
 * check: ModelLines for the model in memory, ElementLines for the XML structure, while
 * WithoutLocation and SheetOf deal with what depends on where a file lies. The test class
 * registers the document types and project elements once in initTestCase, gives each test a new
 * temporary folder in init, and closes whatever project is current in cleanup. Some tests read the
 * writer's output directly from the bags that WriteDocumentChildren returns, and BagList frees
 * them.
 */
#include "collector.h"
#include "geventmanager.h"
#include "gobject.h"
#include "image.h"
#include "pngspriteengine.h"
#include "project.h"
#include "projectelements.h"
#include "samplemodel.h"
#include "settings.h"
#include "xmlprovider.h"

#include <QCryptographicHash>
#include <QDomDocument>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>
#include <sys/stat.h>

namespace {
// Returns the whole file, or an empty array when it cannot be opened, so a missing file compares
// equal to an empty one.
QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The project element names where the file lies; everything else must match.
QByteArray WithoutLocation(QByteArray xml)
{
    // Removes everything from "<Quillora " up to the '>' that ends that opening tag, the name and
    // every attribute alike; input without the tag comes back unchanged.
    const int start = xml.indexOf("<Quillora ");
    const int end = xml.indexOf('>', start);
    if (start >= 0 && end > start)
        xml.remove(start, end - start);
    return xml;
}

// The sheet the current project's file names, beside it.
QString SheetOf(const QString &file)
{
    // Null when no project is current or the project holds no sheet name; the name is resolved
    // against the folder of the given file, e.g. file /t/p.qxp and name s.png give /t/s.png.
    const char *name = Project::Current() ? Project::Current()->Value(Project::SheetKey) : nullptr;
    return name ? QFileInfo(file).dir().filePath(QString::fromUtf8(name)) : QString();
}

// One line per element in document order: depth, tag, sorted attributes and CDATA text.
// The project element's location (and the sheet it names) depend on where a file lies.
QStringList ElementLines(const QByteArray &xml)
{
    QDomDocument document;
    // Input that does not parse yields the single line "not XML" rather than an empty list.
    if (!document.setContent(xml))
        return {"not XML"};
    QStringList lines;
    // Held in a std::function so the lambda can call itself; the root element is depth 0.
    std::function<void(const QDomElement &, int)> walk
        = [&](const QDomElement &element, int depth) {
              QStringList attributes;
              const QDomNamedNodeMap map = element.attributes();
              for (int i = 0; i < map.count(); ++i) {
                  const QDomAttr a = map.item(i).toAttr();
                  // Location attributes are skipped only on the project element; the same names on
                  // any other element are still compared.
                  const bool location
                      = element.tagName() == "Quillora"
                        && QStringList{"NAME", "PATH", "FILE_PATH", "SHEET"}.contains(a.name());
                  if (!location)
                      attributes << a.name() + "=[" + a.value() + "]";
              }
              // Sorting keeps the lines independent of the order in which the DOM hands out
              // attributes.
              attributes.sort();
              QString text;
              // Only CDATA children count, joined in order; plain text and whitespace between
              // elements are ignored.
              for (QDomNode n = element.firstChild(); !n.isNull(); n = n.nextSibling()) {
                  if (n.isCDATASection())
                      text += n.toCDATASection().data();
              }
              // E.g. a Glyph at depth 1 with AREA " 1 1 5 5" gives "1 Glyph AREA=[ 1 1 5 5]"; "
              // {text}" is added only when CDATA was found.
              lines << QString::number(depth) + ' ' + element.tagName() + ' ' + attributes.join(' ')
                           + (text.isEmpty() ? QString() : " {" + text + '}');
              // Each element's line comes before its children's, which gives document order.
              for (QDomElement child = element.firstChildElement(); !child.isNull();
                   child = child.nextSiblingElement())
                  walk(child, depth + 1);
          };
    walk(document.documentElement(), 0);
    return lines;
}

// Frees the bags a write callback made for the writer.
struct BagList
{
    // Takes ownership of the list and of every bag in it.
    explicit BagList(std::list<StringProperty *> *list)
        : bags(list)
    {
    }
    ~BagList()
    {
        // A null list is accepted and frees nothing.
        if (bags) {
            for (StringProperty *bag : *bags)
                delete bag;
        }
        delete bags;
    }
    // Walks from the front, so the cost grows with i; i must be below the list size.
    StringProperty *at(size_t i) const { return *std::next(bags->begin(), long(i)); }
    // Owned list of bags, as returned by a writer call.
    std::list<StringProperty *> *bags;
};

// A PDF document as far as the project file is concerned.
class FakePdf : public GlyphDocument
{
public:
    // Passes null as the first base argument and "pdf" as the document type, owned by the given
    // project.
    explicit FakePdf(Project *owner)
        : GlyphDocument(nullptr, "pdf", owner)
    {
    }
    // Answers with itself only for the type "pdf", so IsA("image") on it gives null.
    Document *IsA(const char *type) override { return TypeMatches(type, "pdf") ? this : nullptr; }
};

// Reads the project named by every ActionProjectOpened when it arrives, as the main window
// and the settings do.
class OpenedReader : public GObject
{
    Q_OBJECT

public:
    // Subscribes for the object's whole lifetime; the destructor unsubscribes so the event manager
    // is not left holding a destroyed receiver.
    OpenedReader() { GEventManager::Instance()->Subscribe(ActionProjectOpened, this); }
    ~OpenedReader() override { GEventManager::Instance()->Unsubscribe(ActionProjectOpened, this); }
    void HandleAction(const Action &action) override
    {
        // Actions whose data holds no project are ignored; the name is read at delivery time, so
        // the named project must still exist then, which several tests rely on.
        if (auto *project = action.data.value<Project *>())
            names << QString::fromUtf8(project->Value("NAME"));
    }
    // Project names in the order their openings were delivered.
    QStringList names;
};

// Overwrites the file; a failed open records a test failure and returns from this helper only.
void WriteFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// Writes a w x h PNG filled with one colour; a failed save is recorded the same way.
void WritePicture(const QString &path, int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(QColor(10, 20, 30));
    QVERIFY(image.save(path, "png"));
}

// The XML that comes before a document's children: one project holding one image document, a.png.
// LoadDocument puts its body between this and FileTail, so the body's elements become children of
// that image.
const char *const FileHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<XMLProvider>\n"
                             "<Quillora NAME=\"p\" PATH=\"\" FILE_PATH=\"p.qxp\">\n"
                             "<GlyphImage type=\"image\" NAME=\"a.png\" FILE_PATH=\"a.png\">\n";
// Closes the three elements FileHead opens, innermost first.
const char *const FileTail = "</GlyphImage>\n</Quillora>\n</XMLProvider>\n";

// The project's model as lines, in the order it holds everything: candidates, meanings, texts,
// links and erased pictures (by digest).
QString LanguageText(Norvane::Language *language)
{
    // A null language prints as "-", so an unset default or current text still yields a line.
    return language ? QString::fromUtf8(language->GetName()) : QStringLiteral("-");
}

// Turns the whole model into text so two projects compare with one QCOMPARE: the raw note first,
// then for each glyph document its glyphs with candidates in list order, its words with meanings
// and default, its translations with texts, link ranges and current text, and one SHA-256 digest
// per erased area.
QStringList ModelLines(Project *project)
{
    QStringList lines;
    // A missing note prints as "note " with nothing after it.
    const char *note = project->Value(StringProperty::RawKey);
    lines << QStringLiteral("note ") + QString::fromUtf8(note ? note : "");
    for (ProjectDocument *each : project->Documents()) {
        auto *document = dynamic_cast<GlyphDocument *>(each);
        // Documents that are not glyph documents add no line at all.
        if (!document)
            continue;
        lines << QStringLiteral("document");
        for (qGlyph *glyph : document->Glyphs()) {
            QString line = QStringLiteral("glyph");
            for (GlyphCandidate *c = glyph->GetCandidates(); c; c = c->next)
                line += ' ' + QString::fromStdString(c->symbol->GetId()->Text()) + ':'
                        + QString::number(c->score);
            lines << line;
        }
        for (qGlyphWord *word : document->Words()) {
            QString line = QStringLiteral("word");
            for (const WordMeaning *m : word->Meanings())
                line += ' ' + LanguageText(m->language) + '='
                        + QString::fromUtf8(m->text, m->length) + ':'
                        + QString::number(m->confidence);
            // Null asks for the default meaning, which may itself be null and then prints as "-".
            const WordMeaning *chosen = word->GetMeaning(nullptr);
            lines << line + QStringLiteral(" default ")
                         + LanguageText(chosen ? chosen->language : nullptr);
        }
        for (qGlyphTranslation *translation : document->Translations()) {
            QString line = QStringLiteral("translation");
            for (const TranslationText *t = translation->Texts(); t; t = t->next) {
                line += ' ' + LanguageText(t->language) + '='
                        + QString::fromUtf8(t->text, t->length);
                for (const TranslationLink *link = t->links; link; link = link->next)
                    line += QStringLiteral(" [%1,%2)").arg(link->start).arg(link->end);
            }
            const TranslationText *current = translation->GetText(nullptr);
            lines << line + QStringLiteral(" current ")
                         + LanguageText(current ? current->language : nullptr);
        }
        for (qImageArea *area : document->ImageAreas()) {
            // Converting to ARGB32 first makes the digest depend on the pixels and not on the
            // format the pixmap stores them in.
            const QImage picture = area->Picture().toImage().convertToFormat(QImage::Format_ARGB32);
            lines << QStringLiteral("area ")
                         + QString::fromLatin1(
                             QCryptographicHash::hash(
                                 QByteArray(reinterpret_cast<const char *>(picture.constBits()),
                                            int(picture.sizeInBytes())),
                                 QCryptographicHash::Sha256)
                                 .toHex());
        }
    }
    return lines;
}

// The first document, or null when there is none or it is not a glyph document.
GlyphDocument *ImageOf(Project *project)
{
    return dynamic_cast<GlyphDocument *>(project->DocumentAt(0));
}

using Build = std::function<void(Project *)>;
} // namespace

// Lets a Build be a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(Build)

class TestProjectFile : public QObject
{
    Q_OBJECT

private:
    // Sample languages set up once in initTestCase; data rows copy them into their lambdas.
    SampleLanguages m_languages;
    // Replaced in init for every test; deleting it removes the folder and whatever a test left in
    // it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Provider used for loads from memory; its project elements are registered in initTestCase.
    XMLProvider *m_provider = nullptr;
    Collector m_collector;

    // Starts a new current project, by default at "p" in the test folder, so Save later writes
    // p.qxp there, and adds one image document "a.png", which it returns (or null if the cast
    // fails).
    GlyphDocument *NewDocument(const QString &path = QString())
    {
        // Only a null path picks the default; an empty but non-null string is passed on as it is.
        Project::New(
            (path.isNull() ? m_dir->filePath(QStringLiteral("p")) : path).toUtf8().constData());
        Project *project = Project::Current();
        project->AddDocument("a.png", "image");
        return dynamic_cast<GlyphDocument *>(project->DocumentAt(0));
    }

    // Loads FileHead + body + FileTail from memory as a project; any nonzero load result, or a
    // load that leaves no current project, gives null.
    GlyphDocument *LoadDocument(const QByteArray &body)
    {
        const QByteArray xml = QByteArray(FileHead) + body + FileTail;
        if (m_provider->LoadData(xml, Project::ElementTag) != 0 || !Project::Current())
            return nullptr;
        return dynamic_cast<GlyphDocument *>(Project::Current()->DocumentAt(0));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Keeps standard locations such as the settings' away from the user's real folders while
        // testing.
        QStandardPaths::setTestModeEnabled(true);
        m_languages = SetUpSampleLanguages();
        // Both document types must be registered before any project that holds documents is made
        // or read.
        RegisterDocumentType("pdf",
                             [](Project *owner) -> Document * { return new FakePdf(owner); });
        RegisterDocumentType("image",
                             [](Project *owner) -> Document * { return Image::Create(owner); });
        m_provider = new XMLProvider;
        // Every later load needs these elements to be known to the provider.
        QCOMPARE(RegisterProjectElements(m_provider), 0);
    }
    // Each test starts in an empty folder; the previous one is deleted here.
    void init() { m_dir.reset(new QTemporaryDir); }
    void cleanup()
    {
        if (Project *project = Project::Current())
            project->SetModified(false);
        Project::Close(false);
        // Delivers the actions that the test and the close queued, so none of them reach the next
        // test.
        QCoreApplication::processEvents();
    }
    // Releases what the providers hold once every test has run.
    void cleanupTestCase() { DBProvider::ReleaseAll(); }

    // A read then a save with no edit writes the very bytes read, and the model read back is
    // the one saved, down to the order of equal scores, texts and meanings.
    void readThenSaveIsByteIdentical_data()
    {
        // Each row is a function that fills the newly made current project before the round trip.
        QTest::addColumn<Build>("build");
        // A copy, so each lambda captures the languages by value and does not need this.
        const SampleLanguages l = m_languages;
        QTest::newRow("glyphs, words, links and an area in two languages") << Build(
            [l](Project *project) { FillSampleDocument(ImageOf(project), l, 6, 3, 1, 1); });
        // Three glyphs whose candidate lists hold ties (93/93, 50/80/50, 70/70/70), to show that
        // equal scores keep their order through a save and a read.
        QTest::newRow("equal scores") << Build([l](Project *project) {
            GlyphDocument *document = ImageOf(project);
            const std::vector<std::vector<std::pair<int, int>>> glyphs
                = {{{1, 93}, {2, 93}}, {{3, 50}, {4, 80}, {5, 50}}, {{6, 70}, {7, 70}, {8, 70}}};
            std::vector<qGlyph *> made;
            for (const auto &candidates : glyphs) {
                // Each outline is 20 x 20 and starts 30 further right than the one before.
                GlyphPoint *outline = SampleOutline(unsigned(made.size()) * 30, 5, 20, 20);
                auto *glyph = new qGlyph(outline);
                FreeOutline(outline);
                for (const auto &c : candidates) {
                    const auto id = SampleId("A", c.first);
                    glyph->AddCandidate(l.hiero->FindSymbol(&id), uchar(c.second));
                }
                // Glyphs are chained with SetNext and only the head goes to AddGlyphs; the size
                // check confirms that all three arrived.
                if (!made.empty())
                    made.back()->SetNext(glyph);
                made.push_back(glyph);
            }
            document->AddGlyphs(made.front());
            QCOMPARE(document->Glyphs().size(), int(glyphs.size()));
        });
        // Adds a meaning in a second language, makes French the default, then adds a translation
        // in three languages whose current text is not the first one set, with links from two of
        // its languages to different words.
        QTest::newRow("texts and meanings in several languages") << Build([l](Project *project) {
            GlyphDocument *document = ImageOf(project);
            FillSampleDocument(document, l, 4, 2, 0, 0);
            qGlyphWord *word = document->Words().first();
            AddMeaning(word, l.greek, "\xe1\xbc\x80", 90);
            word->SetDefaultMeaning(l.french);
            auto *translation = new qGlyphTranslation;
            SetText(translation, l.french, "Le mot", 255u);
            SetText(translation, l.greek, "\xe1\xbd\x81 \xce\xbb\xcf\x8c\xce\xb3\xce\xbf\xcf\x82",
                    255u);
            SetText(translation, l.english, "The word", 255u);
            translation->SetCurrentText(l.greek);
            LinkWord(translation, l.english, word, 4, 8);
            LinkWord(translation, l.french, document->Words().last(), 3, 6);
            document->AddTranslation(translation);
        });
        // Four areas 1100 wide, 700 to 703 high, with picture seeds 0, 17, 34 and 51, so each one
        // has its own digest.
        QTest::newRow("erased areas that outgrow the sheet") << Build([](Project *project) {
            GlyphDocument *document = ImageOf(project);
            for (int a = 0; a < 4; ++a) {
                GlyphPoint *outline = SampleOutline(unsigned(a) * 10, 0, 1100, 700 + unsigned(a));
                document->AddImageArea(
                    new qImageArea(outline, 0, 0, SamplePicture(1100, 700 + a, 17 * a)));
                FreeOutline(outline);
            }
        });
        // The second document, a PDF, is filled as well, so the file holds two documents with
        // content.
        QTest::newRow("an image and a PDF") << Build([l](Project *project) {
            FillSampleDocument(ImageOf(project), l, 2, 1, 1, 1);
            QCOMPARE(project->AddDocument("b.pdf", "pdf"), 0);
            FillSampleDocument(dynamic_cast<GlyphDocument *>(project->DocumentAt(1)), l, 3, 1, 1,
                               1);
        });
        // Replaces the new project with the checked-in sample, copied together with its sheet to
        // the place this test saves to, and opened from there.
        QTest::newRow("the checked-in sample") << Build([](Project *project) {
            const QString fixture = QStringLiteral(QUILLORA_TEST_DATA "/sample.qxp");
            const QString copy = project->SaveFileName(); // where the test saves
            QVERIFY(QFile::copy(fixture, copy));
            QVERIFY(QFile::copy(fixture + QStringLiteral(".erase.png"),
                                copy + QStringLiteral(".erase.png")));
            // The new project is marked unmodified before Open replaces it.
            project->SetModified(false);
            QCOMPARE(Project::Open(copy.toUtf8().constData()), 0);
        });
        // The note holds the CDATA end marker "]]>", which must still come back intact after being
        // written.
        QTest::newRow("a note on an empty project") << Build([](Project *project) {
            project->RemoveDocument(project->DocumentAt(0));
            project->Set(StringProperty::RawKey, "a note ]]> kept");
        });
    }
    void readThenSaveIsByteIdentical()
    {
        QFETCH(Build, build);
        NewDocument();
        build(Project::Current());
        // NewDocument's default location makes p.qxp the file Save writes.
        const QString file = m_dir->filePath(QStringLiteral("p.qxp"));
        // The model is taken before the first save and compared again after it, so saving must not
        // change it.
        const QStringList model = ModelLines(Project::Current());
        QCOMPARE(Project::Current()->Save(), 0);
        const QByteArray first = ReadFile(file);
        const QString sheet = SheetOf(file);
        // A project without a sheet skips the sheet comparison.
        const QByteArray firstSheet = sheet.isEmpty() ? QByteArray() : ReadFile(sheet);
        QCOMPARE(ModelLines(Project::Current()), model);

        // Two rounds show that a file read back saves to the same bytes, and that a second
        // generation still matches the first save.
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(Project::Open(file.toUtf8().constData()), 0);
            QVERIFY(!Project::Current()->IsModified());
            QCOMPARE(ModelLines(Project::Current()), model);
            // Walking the model through ModelLines must not mark the project modified either.
            QVERIFY(!Project::Current()->IsModified());
            QCOMPARE(Project::Current()->Save(), 0);
            // Every save must equal the first save byte for byte, and the sheet must keep its name
            // and its bytes.
            QCOMPARE(ReadFile(file), first);
            QCOMPARE(SheetOf(file), sheet);
            if (!sheet.isEmpty())
                QCOMPARE(ReadFile(sheet), firstSheet);
        }
    }

    // The checked-in project (made by this program; QUILLORA_WRITE_FIXTURE=1 remakes it).
    void storedProjectReadsBack()
    {
        const QString fixture = QStringLiteral(QUILLORA_TEST_DATA "/sample.qxp");
        // With the variable set, the sample is rebuilt first and saved over the checked-in file:
        // 200 glyphs, 80 words, 40 translations and 3 areas.
        if (qEnvironmentVariableIsSet("QUILLORA_WRITE_FIXTURE")) {
            GlyphDocument *document = NewDocument(QStringLiteral("sample"));
            FillSampleDocument(document, m_languages, 200, 80, 40, 3);
            QCOMPARE(Project::Current()->Save(fixture.toUtf8().constData()), 0);
            Project::Current()->SetModified(false);
            Project::Close(false);
        }
        // The fixture and its .erase.png sheet are copied under another name, so the project is
        // opened away from the place where it was made.
        const QString copy = m_dir->filePath(QStringLiteral("moved.qxp"));
        QVERIFY(QFile::copy(fixture, copy));
        QVERIFY(QFile::copy(fixture + QStringLiteral(".erase.png"),
                            copy + QStringLiteral(".erase.png")));

        QCOMPARE(Project::Open(copy.toUtf8().constData()), 0);
        Project *project = Project::Current();
        QVERIFY(project);
        // FILE_PATH gives the path the file was opened from, not the one written inside it.
        QCOMPARE(QString::fromUtf8(project->Value("FILE_PATH")), copy);
        auto *document = dynamic_cast<GlyphDocument *>(project->DocumentAt(0));
        QVERIFY(document);
        QCOMPARE(int(document->Glyphs().size()), 200);
        QCOMPARE(int(document->Words().size()), 80);
        QCOMPARE(int(document->Translations().size()), 40);
        QCOMPARE(int(document->ImageAreas().size()), 3);

        // Saved where it was opened from, not where it was made.
        QVERIFY(QFile::remove(copy));
        // The copy is removed first, so the comparison proves that Save recreates the file at the
        // opened path.
        QCOMPARE(project->Save(), 0);
        // Only the project element's opening tag, which carries the location, may differ.
        QCOMPARE(WithoutLocation(ReadFile(copy)), WithoutLocation(ReadFile(fixture)));
    }

    void candidateAttributes_data()
    {
        // Each candidate is "h" or "g" for the language, then the symbol id, then the score.
        QTest::addColumn<QStringList>("candidates"); // language:id:score
        QTest::addColumn<QString>("hiero");
        QTest::addColumn<QString>("greek");
        // Candidates are written per language as blank-separated id and score pairs, each list
        // starting with a blank; a language without candidates gets no attribute.
        QTest::newRow("one language")
            << QStringList{"h:A1:90", "h:A2:70"} << " A1 90 A2 70" << QString();
        // Interleaved languages are split apart, and each keeps its own order.
        QTest::newRow("two languages")
            << QStringList{"h:A1:90", "g:G3:80", "h:A2:70"} << " A1 90 A2 70"
            << " G3 80";
        QTest::newRow("none") << QStringList() << QString() << QString();
    }
    void candidateAttributes()
    {
        QFETCH(QStringList, candidates);
        QFETCH(QString, hiero);
        QFETCH(QString, greek);
        GlyphDocument *document = NewDocument();
        GlyphPoint *outline = SampleOutline(1, 2, 3, 4);
        auto *glyph = new qGlyph(outline);
        FreeOutline(outline);
        for (const QString &c : candidates) {
            const QStringList parts = c.split(QLatin1Char(':'));
            // Anything other than "h" selects Greek.
            Norvane::Language *language = parts[0] == "h" ? m_languages.hiero : m_languages.greek;
            const auto id = Norvane::Symbol::SymbolId::FromText(parts[1].toStdString());
            glyph->AddCandidate(language->FindSymbol(&id), uchar(parts[2].toInt()));
        }
        document->AddGlyphs(glyph);

        // The writer's bags for the document's "Glyph" children; BagList frees them when the test
        // ends.
        BagList bags(WriteDocumentChildren(document, "Glyph"));
        StringProperty *bag = bags.at(0);
        QCOMPARE(QString::fromUtf8(bag->Value("HieroGlyph")), hiero);
        QCOMPARE(QString::fromUtf8(bag->Value("Ancient Greek")), greek);
        // Border 1 and every flag off: nothing else is written.
        QCOMPARE(QString::fromUtf8(bag->Value("AREA")), QStringLiteral(" 1 2 1 6 4 6 4 2"));
        // Entries keyed DelKey are not counted; the rest must be AREA plus one attribute for each
        // language with candidates, e.g. 3 for the two-language row.
        int keys = 0;
        for (const auto &entry : *bag)
            keys += entry.first != StringProperty::DelKey;
        QCOMPARE(keys, 1 + !hiero.isNull() + !greek.isNull());

        // Read back: the same candidates in the same order.
        QByteArray element = "<Glyph";
        // Rebuilds the element from the bag, passing keys through XMLProvider::EncodeName, since a
        // name such as "Ancient Greek" holds a blank.
        for (const auto &entry : *bag) {
            if (entry.first != StringProperty::DelKey)
                element += ' ' + XMLProvider::EncodeName(entry.first).toUtf8() + "=\""
                           + entry.second + '"';
        }
        // Loaded into FileHead's image document, so the restored glyph is the only one there.
        GlyphDocument *read = LoadDocument(element + "/>\n");
        QVERIFY(read);
        QCOMPARE(read->Glyphs().size(), 1);
        qGlyph *restored = read->Glyphs()[0];
        // Walks both candidate lists in step; the final check requires them to end together, so
        // their lengths match too.
        GlyphCandidate *a = glyph->GetCandidates(), *b = restored->GetCandidates();
        for (; a && b; a = a->next, b = b->next) {
            QCOMPARE(b->symbol, a->symbol);
            QCOMPARE(b->score, a->score);
        }
        QVERIFY(!a && !b);
    }

    // One file, one project: a second project element fails the read, and the first one
    // outlives every action that names it.
    void twoProjectElements()
    {
        // Settings are pointed at a file in the test folder and created, so they take part in the
        // opening.
        Settings::SetFilePath(m_dir->filePath(QStringLiteral("settings")));
        Settings::Instance();
        OpenedReader reader;
        const QString file = m_dir->filePath(QStringLiteral("two.qxp"));
        // The second project element follows a complete first one.
        WriteFile(file, "<XMLProvider>\n"
                        "<Quillora NAME=\"first\"><GlyphImage type=\"image\" NAME=\"a\" "
                        "FILE_PATH=\"a.png\"/></Quillora>\n"
                        "<Quillora NAME=\"second\"/>\n</XMLProvider>\n");
        // The read fails with this result code, and no project is left current afterwards.
        QCOMPARE(Project::Open(file.toUtf8().constData()), 0x500);
        QCOMPARE(Project::Current(), nullptr);
        // A second pass gives actions queued during the first one their turn; the first project
        // must still be readable when its opening is delivered.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(reader.names, QStringList{"first"});
        // Destroyed here because later tests do not set settings up.
        Settings::Destroy();
    }

    // A project replaced before the bus delivered its opening is still there to be read.
    void replacedProjectOutlivesItsActions()
    {
        OpenedReader reader;
        // The second New replaces the first project before any action is delivered, and the close
        // comes before the events run.
        QCOMPARE(Project::New(m_dir->filePath(QStringLiteral("one")).toUtf8().constData()), 0);
        QCOMPARE(Project::New(m_dir->filePath(QStringLiteral("two")).toUtf8().constData()), 0);
        QCOMPARE(Project::Close(true), 0);
        QCoreApplication::processEvents();
        // Both openings arrive in order, each still naming its own project.
        QCOMPARE(reader.names, (QStringList{"one", "two"}));
    }

    // SPRITE_AREA cells over a 16 x 16 sheet, on a page of 8 x 8.
    void imageAreaCells_data()
    {
        // cell is the SPRITE_AREA as x, y, width and height in the sheet; outline is the AREA;
        // copies is how many areas the file holds, and restored how many of them must be read.
        QTest::addColumn<QByteArray>("cell");
        QTest::addColumn<QByteArray>("outline");
        QTest::addColumn<int>("copies");
        QTest::addColumn<int>("restored");
        // 2 2 4 4 fits both the 16 x 16 sheet and the 8 x 8 page, so the area is read with a 4 x 4
        // picture.
        QTest::newRow("inside") << QByteArray("2 2 4 4") << QByteArray(" 0 0 4 0 4 4") << 1 << 1;
        QTest::newRow("far beyond the sheet")
            << QByteArray("0 0 20000 20000") << QByteArray(" 0 0 4 4") << 1 << 0;
        // 14 + 4 = 18 goes past the sheet's width of 16.
        QTest::newRow("crossing the sheet's edge")
            << QByteArray("14 0 4 4") << QByteArray(" 0 0 4 4") << 1 << 0;
        QTest::newRow("negative") << QByteArray("-1 0 4 4") << QByteArray(" 0 0 4 4") << 1 << 0;
        // A width of zero gives an empty cell.
        QTest::newRow("empty") << QByteArray("0 0 0 4") << QByteArray(" 0 0 4 4") << 1 << 0;
        // x plus width goes beyond the int range, and the area must still be rejected.
        QTest::newRow("overflowing")
            << QByteArray("2147483647 0 2147483647 4") << QByteArray(" 0 0 4 4") << 1 << 0;
        // 12 x 12 fits the 16 x 16 sheet but not the 8 x 8 page.
        QTest::newRow("larger than the page")
            << QByteArray("0 0 12 12") << QByteArray(" 0 0 4 4") << 1 << 0;
        // The cell is valid but the outline lies far outside the 8 x 8 page.
        QTest::newRow("outline beyond the page")
            << QByteArray("0 0 4 4") << QByteArray(" 0 0 400 400") << 1 << 0;
        // Cells of one save never overlap: repeated cells stop at twice the sheet.
        QTest::newRow("one cell many times")
            << QByteArray("0 0 8 8") << QByteArray(" 0 0 8 8") << 10 << 8;
    }
    void imageAreaCells()
    {
        QFETCH(QByteArray, cell);
        QFETCH(QByteArray, outline);
        QFETCH(int, copies);
        QFETCH(int, restored);
        const QString file = m_dir->filePath(QStringLiteral("cells.qxp"));
        const QString page = m_dir->filePath(QStringLiteral("page.png"));
        // The sheet is named after the project file with ".erase.png" added, as in the other
        // tests.
        WritePicture(file + QStringLiteral(".erase.png"), 16, 16);
        WritePicture(page, 8, 8);
        // The page path is absolute, so the document is found wherever the test runs.
        QByteArray xml = "<XMLProvider><Quillora NAME=\"cells\"><GlyphImage type=\"image\" "
                         "NAME=\"page\" FILE_PATH=\""
                         + page.toUtf8() + "\">\n";
        for (int i = 0; i < copies; ++i)
            xml += "<ImageArea AREA=\"" + outline + "\" SPRITE_AREA=\"" + cell + "\"/>\n";
        xml += "</GlyphImage></Quillora></XMLProvider>\n";
        WriteFile(file, xml);
        QCOMPARE(Project::Open(file.toUtf8().constData()), 0);
        auto *document = dynamic_cast<GlyphDocument *>(Project::Current()->DocumentAt(0));
        QVERIFY(document);
        QCOMPARE(int(document->ImageAreas().size()), restored);
        // The restored area's picture takes the size of its cell.
        if (restored == 1)
            QCOMPARE(document->ImageAreas()[0]->Picture().size(), QSize(4, 4));
    }

    // A glyph's own picture is read only from a regular file; anything else is reported,
    // never waited for.
    void glyphPictures_data()
    {
        // kind chooses what the glyph's picture path points at; result is the Open result the row
        // expects.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("result");
        QTest::newRow("picture") << "picture" << 0;
        // A named pipe would block a plain read until a writer appears; the read must report it
        // instead.
        QTest::newRow("pipe") << "pipe" << 0x400;
        QTest::newRow("folder") << "folder" << 0x400;
        QTest::newRow("missing") << "missing" << 0x400;
        QTest::newRow("not a picture") << "text" << 0x400;
    }
    void glyphPictures()
    {
        QFETCH(QString, kind);
        QFETCH(int, result);
        // For "missing", nothing is created at this path.
        const QString picture = m_dir->filePath(QStringLiteral("sign"));
        if (kind == "picture")
            WritePicture(picture, 5, 5);
        else if (kind == "pipe")
            QCOMPARE(::mkfifo(QFile::encodeName(picture).constData(), 0600), 0);
        else if (kind == "folder")
            QVERIFY(QDir().mkpath(picture));
        else if (kind == "text")
            WriteFile(picture, "no picture");
        const QString file = m_dir->filePath(QStringLiteral("g.qxp"));
        // One glyph inside FileHead's image document, naming the prepared path as its picture.
        WriteFile(file, QByteArray(FileHead) + "<Glyph AREA=\" 1 1 5 5\" PATH=\"" + picture.toUtf8()
                            + "\" SCALE=\"1\"/>\n" + FileTail);
        // The open returns 0 only for a real picture and this result code otherwise, yet the
        // asserts below still find the glyph.
        QCOMPARE(Project::Open(file.toUtf8().constData()), result);
        auto *document = dynamic_cast<GlyphDocument *>(Project::Current()->DocumentAt(0));
        QVERIFY(document);
        QCOMPARE(document->Glyphs().size(), 1);
        qGlyph *glyph = document->Glyphs()[0];
        // The path is kept even when no picture could be loaded.
        QCOMPARE(glyph->ImagePath(), picture);
        QCOMPARE(glyph->Image() != nullptr, result == 0);
    }

    // "${app}" names the application folder for the project file and its sheet alike.
    void savedUnderTheApplicationFolder()
    {
        GlyphDocument *document = NewDocument();
        FillSampleDocument(document, m_languages, 1, 0, 0, 1);
        // The process id stops concurrent test runs from sharing one file next to the program.
        const QString name
            = QStringLiteral("tst_projectfile_app_%1").arg(QCoreApplication::applicationPid());
        const QString resolved = QCoreApplication::applicationDirPath() + '/' + name + ".qxp";
        // Saved through the ${app} form; the file and its sheet must end up under
        // applicationDirPath.
        QCOMPARE(Project::Current()->Save(("${app}/" + name + ".qxp").toUtf8().constData()), 0);
        // A copy beside the program: the project's own file still lacks it, which is not
        // what this test asks about.
        Project::Current()->SetModified(false);
        QCOMPARE(Project::Open(resolved.toUtf8().constData()), 0);
        const QString sheet = SheetOf(resolved);
        document = dynamic_cast<GlyphDocument *>(Project::Current()->DocumentAt(0));
        // The count is taken before the files are removed and compared only afterwards, so a
        // failed comparison still removes the files next to the program.
        const int areas = int(document->ImageAreas().size());
        QFile::remove(resolved);
        QFile::remove(sheet);
        QCOMPARE(areas, 1);
    }

    // Symbol ids stand in blank-separated lists; any id must come back as it was.
    void symbolIds_data()
    {
        // Each row is a symbol id whose bytes must survive the blank-separated lists they are
        // written into.
        QTest::addColumn<QByteArray>("id");
        QTest::newRow("plain") << QByteArray("A1");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("blank inside") << QByteArray("A 1");
        QTest::newRow("only a blank") << QByteArray(" ");
        QTest::newRow("percent") << QByteArray("%20");
        QTest::newRow("dash") << QByteArray("-");
        QTest::newRow("tab and newline") << QByteArray("\t\n");
        QTest::newRow("eight bytes to escape") << QByteArray("        ");
        QTest::newRow("character cut at the byte limit") << QByteArray("\xCE\xA9\xCE");
        QTest::newRow("whole character") << QByteArray("\xCE\xA9"
                                                       "1");
    }
    void symbolIds()
    {
        QFETCH(QByteArray, id);
        // The odd id is looked up with GetSymbol and the plain one with FindSymbol; every row
        // requires GetSymbol to give a symbol for its id.
        const auto odd = Norvane::Symbol::SymbolId::FromText(id.toStdString());
        const auto plain = SampleId("A", 2);
        Norvane::Symbol *symbol = m_languages.hiero->GetSymbol(&odd);
        QVERIFY(symbol);
        GlyphDocument *document = NewDocument();
        FillSampleDocument(document, m_languages, 2, 0, 0, 0);
        qGlyph *first = document->Glyphs()[0];
        // The first glyph gets the odd symbol at score 55 and the plain one at 44.
        first->AddCandidate(symbol, 55);
        first->AddCandidate(m_languages.hiero->FindSymbol(&plain), 44);
        auto *word = new qGlyphWord(m_languages.hiero);
        // The first entry uses the odd id on the first glyph and the second uses A2 on the second
        // glyph; the meaning keeps the word from being dropped when it is read.
        word->AddGlyph(first, &odd);
        word->AddGlyph(document->Glyphs()[1], &plain);
        AddMeaning(word, m_languages.english, "w", 9);
        // AddWords takes an array that ends with null.
        qGlyphWord *array[] = {word, nullptr};
        document->AddWords(array);
        const QString file = m_dir->filePath(QStringLiteral("p.qxp"));
        QCOMPARE(Project::Current()->Save(), 0);

        QCOMPARE(Project::Open(file.toUtf8().constData()), 0);
        document = dynamic_cast<GlyphDocument *>(Project::Current()->DocumentAt(0));
        QCOMPARE(int(document->Words().size()), 1);
        const std::vector<WordGlyph> &entries = document->Words()[0]->Glyphs();
        QCOMPARE(entries.size(), size_t(2));
        // The odd id must come back byte for byte and still point at the first glyph.
        QCOMPARE(QByteArray::fromStdString(entries[0].symbol.Text()), id);
        QCOMPARE(entries[0].glyph, static_cast<Norvane::Glyph *>(document->Glyphs()[0]));
        QCOMPARE(QByteArray::fromStdString(entries[1].symbol.Text()), QByteArray("A2"));
        QCOMPARE(entries[1].glyph, static_cast<Norvane::Glyph *>(document->Glyphs()[1]));
        // Other candidates may also be on the list; only the two added above are counted.
        int seen = 0;
        for (GlyphCandidate *c = document->Glyphs()[0]->GetCandidates(); c; c = c->next) {
            seen += c->symbol == symbol && c->score == 55;
            seen += c->symbol == m_languages.hiero->FindSymbol(&plain) && c->score == 44;
        }
        QCOMPARE(seen, 2);
    }

    // A helper saves one project over and over and is killed at random moments; whatever it
    // left, the project read back must come with the sheet of its own save.
    void killedSavesLeaveAPair()
    {
        const QString file = m_dir->filePath(QStringLiteral("p.qxp"));
        // A fixed seed makes the kill moments the same on every run.
        QRandomGenerator random(7);
        for (int run = 1; run <= 20; ++run) {
            QProcess helper;
            // The helper gets the folder and a starting round of run * 1000, so each run's rounds
            // start above those of the run before.
            helper.start(QStringLiteral(SAVE_LOOP_HELPER),
                         {m_dir->path(), QString::number(run * 1000)});
            QVERIFY(helper.waitForStarted());
            // Waits up to 10 s for the helper's first output, then waits 0 to 39 ms at random
            // before killing it.
            QVERIFY(helper.waitForReadyRead(10000));
            QThread::msleep(random.bounded(40));
            helper.kill();
            QVERIFY(helper.waitForFinished());
            // A kill ends the helper abnormally; any other exit status means it stopped on its
            // own.
            QCOMPARE(helper.exitStatus(), QProcess::CrashExit);

            QCOMPARE(Project::Open(file.toUtf8().constData()), 0);
            // ROUND is the round of the save the file came from, which cannot be below this run's
            // starting round.
            const int round = QByteArray(Project::Current()->Value("ROUND")).toInt();
            QVERIFY(round >= run * 1000);
            auto *document = dynamic_cast<GlyphDocument *>(Project::Current()->DocumentAt(0));
            QVERIFY(document);
            QCOMPARE(int(document->ImageAreas().size()), 1);
            const QImage picture = document->ImageAreas()[0]->Picture().toImage();
            // The area's pixel encodes the round of the save that wrote it, e.g. round 1000 gives
            // red 1000 & 255 = 232, green 1000 >> 8 = 3 and blue 77; a sheet from a different save
            // would not match.
            QCOMPARE(picture.pixelColor(128, 128), QColor(round & 255, (round >> 8) & 255, 77));
        }
    }

    // A file written by hand from the element and attribute tables, every attribute used:
    // it reads into the right model values and saves back to the same elements and values.
    void handWrittenFile()
    {
        const QString fixture = QStringLiteral(QUILLORA_TEST_DATA "/handwritten.qxp");
        const QString file = m_dir->filePath(QStringLiteral("handwritten.qxp"));
        QVERIFY(QFile::copy(fixture, file));
        // The sheet is copied beside the file under the matching name.
        QVERIFY(QFile::copy(fixture + ".erase.png", file + ".erase.png"));
        WritePicture(m_dir->filePath(QStringLiteral("sign.png")), 5, 5);
        const QString folder = QDir::currentPath();
        QDir::setCurrent(m_dir->path()); // the glyph's picture path is relative
        // The previous folder is restored before the result is checked, so a failed open does not
        // leave later tests running in the test folder.
        const int opened = Project::Open(file.toUtf8().constData());
        QDir::setCurrent(folder);
        QCOMPARE(opened, 0);

        Project *project = Project::Current();
        // NOTE has no special meaning and is kept just as it was written.
        QCOMPARE(QByteArray(project->Value("NAME")), QByteArray("handwritten"));
        QCOMPARE(QByteArray(project->Value("NOTE")), QByteArray("any other key"));
        QCOMPARE(project->Documents().size(), size_t(2));
        auto *document = dynamic_cast<GlyphDocument *>(project->DocumentAt(0));
        QVERIFY(document && document->IsA("image"));
        QCOMPARE(QByteArray(document->Value("VIEW")), QByteArray("800 600"));
        QCOMPARE(QByteArray(document->Value("SOURCE")), QByteArray("scan 3"));
        QCOMPARE(QByteArray(document->Value("FILE_PATH")), QByteArray("page.png"));
        // The second document is the PDF, with its own VIEW value.
        QVERIFY(project->DocumentAt(1)->IsA("pdf"));
        QCOMPARE(QByteArray(project->DocumentAt(1)->Value("VIEW")), QByteArray("600 800"));

        QCOMPARE(document->Glyphs().size(), 2);
        qGlyph *glyph = document->Glyphs()[0];
        QStringList points;
        for (const GlyphPoint *p = glyph->GetPoints(); p; p = p->next)
            points << QStringLiteral("%1,%2").arg(p->x).arg(p->y);
        // AREA gives the points in order: (1,2), (1,6), (4,6), (4,2).
        QCOMPARE(points, (QStringList{"1,2", "1,6", "4,6", "4,2"}));
        QStringList candidates;
        for (GlyphCandidate *c = glyph->GetCandidates(); c; c = c->next)
            candidates << QString::fromUtf8(c->symbol->GetLanguage()->GetName()) + ':'
                              + QString::fromStdString(c->symbol->GetId()->Text()) + ':'
                              + QString::number(c->score);
        // Sorted because the order across languages is not what this test checks.
        candidates.sort();
        QCOMPARE(candidates,
                 (QStringList{"Ancient Greek:G3:80", "HieroGlyph:A1:90", "HieroGlyph:A2:70"}));
        QCOMPARE(glyph->Link(), QStringLiteral("https://example.org/a?b=1&c=\"d\""));
        QVERIFY(glyph->ExternalLink());
        QCOMPARE(glyph->ImagePath(), QStringLiteral("sign.png"));
        QVERIFY(glyph->Image());
        QVERIFY(!glyph->ScaleImage());
        QVERIFY(glyph->DisplayBest());
        QVERIFY(glyph->DisplayImage());
        QVERIFY(glyph->HasOpacity());
        QCOMPARE(glyph->NormalOpacity(), 80);
        QCOMPARE(glyph->HoverOpacity(), 100);
        QVERIFY(glyph->HasColors());
        QCOMPARE(glyph->Colors()[0], QColor(0, 0, 0, 255));
        QCOMPARE(glyph->Colors()[1], QColor(255, 255, 255, 255));
        QCOMPARE(glyph->Colors()[2], QColor(255, 0, 0, 255));
        QCOMPARE(glyph->BorderWidth(), 2);
        // The second glyph sets none of the optional values, and its border takes the default of
        // 1.
        qGlyph *plain = document->Glyphs()[1];
        QVERIFY(!plain->HasLink() && !plain->HasImagePath() && !plain->HasOpacity()
                && !plain->HasColors() && !plain->DisplayBest());
        QCOMPARE(plain->BorderWidth(), 1);

        QCOMPARE(document->Words().size(), 1);
        qGlyphWord *word = document->Words()[0];
        QCOMPARE(word->GetLanguage(), m_languages.hiero);
        QCOMPARE(word->X(), 10);
        QCOMPARE(word->Y(), -5);
        QCOMPARE(word->GlyphCount(), 3);
        QCOMPARE(word->Glyphs()[0].glyph, static_cast<Norvane::Glyph *>(glyph));
        QCOMPARE(word->Glyphs()[1].glyph, static_cast<Norvane::Glyph *>(plain));
        // An entry may name a symbol without a glyph, here A3.
        QCOMPARE(word->Glyphs()[2].glyph, nullptr);
        QCOMPARE(QString::fromStdString(word->Glyphs()[2].symbol.Text()), QStringLiteral("A3"));
        // Null asks for the default meaning.
        WordMeaning *meaning = word->GetMeaning(nullptr);
        QVERIFY(meaning);
        QCOMPARE(meaning->language, m_languages.english);
        QCOMPARE(QByteArray(meaning->text, meaning->length), QByteArray("sun"));
        QCOMPARE(meaning->confidence, 200);
        QCOMPARE(word->NormalOpacity(), 70);
        QCOMPARE(word->HoverOpacity(), 90);
        QCOMPARE(word->Colors()[0], QColor(10, 20, 30, 40));
        QCOMPARE(word->Colors()[1], QColor(255, 255, 255, 255));
        QVERIFY(word->HasFonts());
        QCOMPARE(word->Fonts()[0].family(), QStringLiteral("Open Sans"));
        QCOMPARE(word->Fonts()[0].pixelSize(), 12);
        QCOMPARE(word->Fonts()[0].weight(), 50);
        QVERIFY(!word->Fonts()[0].italic());
        QCOMPARE(word->Fonts()[1].pixelSize(), 14);
        QCOMPARE(word->Fonts()[1].weight(), 75);
        QVERIFY(word->Fonts()[1].italic());

        QCOMPARE(document->Translations().size(), 1);
        qGlyphTranslation *translation = document->Translations()[0];
        QCOMPARE(translation->X(), 3);
        QCOMPARE(translation->Y(), -4);
        TranslationText *text = translation->GetText(nullptr);
        QVERIFY(text);
        QCOMPARE(text->language, m_languages.english);
        QCOMPARE(QByteArray(text->text, text->length), QByteArray("sun rises"));
        QCOMPARE(QByteArray(text->family), QByteArray("Open Sans"));
        // FontSettings hold, in order, the pixel size, font flags, colour, box width and box
        // height.
        QCOMPARE(text->pixelSize, 14);
        QCOMPARE(text->fontFlags, 1);
        QCOMPARE(text->colour, 255u);
        QCOMPARE(text->boxWidth, 120u);
        QCOMPARE(text->boxHeight, 40u);
        QVERIFY(text->links && !text->links->next);
        QCOMPARE(text->links->target, static_cast<Norvane::GlyphWord *>(word));
        QCOMPARE(text->links->language, m_languages.english);
        QCOMPARE(text->links->start, 0);
        QCOMPARE(text->links->end, 3);

        QCOMPARE(document->ImageAreas().size(), 1);
        qImageArea *area = document->ImageAreas()[0];
        // The area's first outline point is (2, 3).
        QCOMPARE(area->Points()->x, 2u);
        QCOMPARE(area->Points()->y, 3u);
        // The area's picture must match the pixels of the fixture's sheet.
        QCOMPARE(area->Picture().toImage().convertToFormat(QImage::Format_ARGB32),
                 QImage(fixture + ".erase.png").convertToFormat(QImage::Format_ARGB32));

        const QString again = m_dir->filePath(QStringLiteral("again.qxp"));
        QCOMPARE(project->Save(again.toUtf8().constData()), 0);
        // Element lines ignore location, attribute order and whitespace between elements, so only
        // the element names, values and CDATA must match the fixture.
        QCOMPARE(ElementLines(ReadFile(again)), ElementLines(ReadFile(fixture)));
    }

    void glyphSettingsRead()
    {
        // Two glyphs in FileHead's image document: the first sets picture, display, link, border
        // and opacity values, the second sets only SCALE.
        GlyphDocument *document = LoadDocument(
            "<Glyph PATH=\"${app}/signs/a.png\" SCALE=\"0\" DISPIMG=\"1\" ELINK=\"0\" "
            "LINK=\"x\" border=\"0\" opacity=\"5\"/>\n<Glyph SCALE=\"1\"/>\n");
        QVERIFY(document);
        QCOMPARE(document->Glyphs().size(), 2);
        qGlyph *glyph = document->Glyphs()[0];
        // ${app} expands to the program's folder.
        QCOMPARE(glyph->ImagePath(), QCoreApplication::applicationDirPath() + "/signs/a.png");
        QVERIFY(!glyph->ScaleImage());
        QVERIFY(glyph->DisplayImage());
        QVERIFY(!glyph->ExternalLink());
        QCOMPARE(glyph->Link(), QStringLiteral("x"));
        QCOMPARE(glyph->BorderWidth(), 0);
        QVERIFY(!glyph->HasOpacity()); // one number of two
        QVERIFY(!glyph->GetPoints());  // no AREA: no outline
        QVERIFY(document->Glyphs()[1]->ScaleImage());
        // A glyph without PATH has no picture path.
        QVERIFY(!document->Glyphs()[1]->HasImagePath());
    }

    void colours_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<uint>("packed");
        // Packed as red, green, blue and alpha from the highest byte down: black is 0x000000FF =
        // 255, red is 0xFF0000FF = 4278190335.
        QTest::newRow("opaque black") << QColor(0, 0, 0, 255) << 255u;
        QTest::newRow("opaque white") << QColor(255, 255, 255, 255) << 4294967295u;
        QTest::newRow("opaque red") << QColor(255, 0, 0, 255) << 4278190335u;
        // Zero alpha is kept together with its colour bytes: (1, 2, 3, 0) packs to 0x01020300.
        QTest::newRow("transparent") << QColor(1, 2, 3, 0) << 0x01020300u;
    }
    void colours()
    {
        QFETCH(QColor, colour);
        QFETCH(uint, packed);
        // For these values, packing and unpacking must be exact inverses.
        QCOMPARE(PackColor(colour), packed);
        QCOMPARE(UnpackColor(packed), colour);

        GlyphDocument *document = NewDocument();
        // A glyph with no outline is enough to check how colours are written.
        auto *glyph = new qGlyph(static_cast<const GlyphPoint *>(nullptr));
        glyph->SetColors(colour, colour, colour);
        document->AddGlyphs(glyph);
        BagList bags(WriteDocumentChildren(document, "Glyph"));
        const QString n = QString::number(packed);
        // The "color" attribute holds the three colours as decimal packed values separated by
        // blanks.
        QCOMPARE(QString::fromUtf8(bags.at(0)->Value("color")), n + ' ' + n + ' ' + n);
    }

    void wordEntriesAndMeanings()
    {
        // A word entry without glyph in a document of 2 glyphs is written with index 2.
        GlyphDocument *document = NewDocument();
        FillSampleDocument(document, m_languages, 2, 0, 0, 0);
        auto *word = new qGlyphWord(m_languages.hiero);
        const auto a1 = SampleId("A", 1), a3 = SampleId("A", 3);
        // The first entry is glyph index 1 with A1; the second has no glyph, so its index is
        // written as the glyph count, 2.
        word->AddGlyph(document->Glyphs()[1], &a1);
        word->AddGlyph(nullptr, &a3);
        AddMeaning(word, m_languages.english, "sun", 200);
        qGlyphWord *array[] = {word, nullptr};
        document->AddWords(array);
        BagList bags(WriteDocumentChildren(document, "GlyphWord"));
        QCOMPARE(QByteArray(bags.at(0)->Value("GLYPHS")), QByteArray(" 1 A1 2 A3"));
        // FromLang names the word's language and DefaultLang the language of its default meaning,
        // here its only meaning.
        QCOMPARE(QByteArray(bags.at(0)->Value("FromLang")), QByteArray("HieroGlyph"));
        QCOMPARE(QByteArray(bags.at(0)->Value("DefaultLang")), QByteArray("English"));
    }

    void wordsRead_data()
    {
        // body goes inside FileHead's image document; the other columns are the expected word
        // count, English meaning, entry count and whether the first entry has a glyph.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("words");
        QTest::addColumn<QString>("meaning");
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("firstEntryHasGlyph");
        // The one glyph all bodies share, so 0 is the only valid glyph index.
        const QByteArray glyph = "<Glyph AREA=\" 1 1 5 5\"/>\n";
        QTest::newRow("meaning element")
            << glyph
                   + "<GlyphWord FromLang=\"HieroGlyph\" GLYPHS=\" 0 A1 1 A2\">\n"
                     "<Translated Lang=\"English\" "
                     "Confidence=\"200\"><![CDATA[sun]]></Translated>\n"
                     "</GlyphWord>\n"
            << 1 << "sun" << 2 << true;
        // A meaning given as a language attribute holds the confidence 180 and then the text;
        // index 7 has no glyph, so the entry keeps its symbol without one.
        QTest::newRow("older attribute form")
            << glyph
                   + "<GlyphWord FromLang=\"HieroGlyph\" GLYPHS=\" 7 A1\" English=\"180 moon "
                     "light\"/>\n"
            << 1 << "moon light" << 1 << false;
        // A word must have a meaning to be kept.
        QTest::newRow("no meaning: dropped")
            << glyph + "<GlyphWord FromLang=\"HieroGlyph\" GLYPHS=\" 0 A1\"/>\n"
            << 0 << QString() << 0 << false;
        // A word must have at least one glyph entry to be kept.
        QTest::newRow("no glyph entry: dropped")
            << glyph + "<GlyphWord FromLang=\"HieroGlyph\" English=\"1 x\"/>\n"
            << 0 << QString() << 0 << false;
        // A FromLang that names no known language drops the word.
        QTest::newRow("unknown language: dropped")
            << glyph + "<GlyphWord FromLang=\"Klingon\" GLYPHS=\" 0 A1\" English=\"1 x\"/>\n"
            << 0 << QString() << 0 << false;
        // "x" is not a number, so the list stops after " 0 A1" and neither A2 nor A3 is read.
        QTest::newRow("numbers that do not parse end the list")
            << glyph
                   + "<GlyphWord FromLang=\"HieroGlyph\" GLYPHS=\" 0 A1 x A2 1 A3\" English=\"1 "
                     "x\"/>\n"
            << 1 << "x" << 1 << true;
    }
    void wordsRead()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, words);
        QFETCH(QString, meaning);
        QFETCH(int, entries);
        QFETCH(bool, firstEntryHasGlyph);
        GlyphDocument *document = LoadDocument(body);
        QVERIFY(document);
        QCOMPARE(int(document->Words().size()), words);
        // A dropped word leaves nothing more to check.
        if (!words)
            return;
        qGlyphWord *word = document->Words()[0];
        // In every row that keeps a word, the meaning is looked up by English.
        WordMeaning *m = word->GetMeaning(m_languages.english);
        QVERIFY(m);
        QCOMPARE(QString::fromUtf8(m->text, m->length), meaning);
        QCOMPARE(word->GlyphCount(), entries);
        QCOMPARE(word->Glyphs()[0].glyph != nullptr, firstEntryHasGlyph);
    }

    // Links name words by their written index; a word that is not restored must not move
    // the later links onto the wrong word.
    void linksSurviveDroppedWords()
    {
        // Link 0 points at the dropped first word and must disappear; link 1, range 4 to 8, must
        // land on the one word kept, Words()[0].
        const QByteArray body
            = "<Glyph AREA=\" 1 1 5 5\"/>\n"
              "<GlyphWord FromLang=\"HieroGlyph\" GLYPHS=\" 0 A1\"/>\n" // no meaning: dropped
              "<GlyphWord FromLang=\"HieroGlyph\" GLYPHS=\" 0 A2\" English=\"1 kept\"/>\n"
              "<Translation DefaultLang=\"English\" TranPos=\"3 -4\">\n"
              "<Translated Lang=\"English\" WordLink=\"0 English 0 3 1 English 4 8 \" Font=\"Open "
              "Sans\""
              " FontSettings=\"14 1 255 120 40\"><![CDATA[abc defgh]]></Translated>\n"
              "</Translation>\n";
        GlyphDocument *document = LoadDocument(body);
        QVERIFY(document);
        QCOMPARE(int(document->Words().size()), 1);
        QCOMPARE(int(document->Translations().size()), 1);
        qGlyphTranslation *translation = document->Translations()[0];
        TranslationText *text = translation->GetText(nullptr);
        QVERIFY(text);
        QCOMPARE(text->language, m_languages.english);
        QCOMPARE(QByteArray(text->text, text->length), QByteArray("abc defgh"));
        QCOMPARE(text->colour, 255u);
        QCOMPARE(text->boxHeight, 40u);
        QCOMPARE(translation->X(), 3);
        QCOMPARE(translation->Y(), -4);
        QVERIFY(text->links);
        QCOMPARE(text->links->target, static_cast<Norvane::GlyphWord *>(document->Words()[0]));
        QCOMPARE(text->links->start, 4);
        QVERIFY(!text->links->next);
    }

    void linkLanguageWithBlank()
    {
        GlyphDocument *document = NewDocument();
        FillSampleDocument(document, m_languages, 2, 2, 0, 0);
        auto *translation = new qGlyphTranslation;
        SetText(translation, m_languages.english, "one two", 4294967295u);
        // A link from the English text to the second word, carrying Greek, whose name holds a
        // blank.
        TranslationLink link{document->Words()[1], m_languages.greek, 4, 7, nullptr};
        translation->AddLink(m_languages.english, &link);
        document->AddTranslation(translation);
        const QString file = m_dir->filePath(QStringLiteral("p.qxp"));
        QCOMPARE(Project::Current()->Save(), 0);
        // The blank is written as %20 so the blank-separated link list still splits correctly.
        QVERIFY(ReadFile(file).contains("WordLink=\"1 Ancient%20Greek 4 7 \""));
        QCOMPARE(Project::Open(file.toUtf8().constData()), 0);
        document = dynamic_cast<GlyphDocument *>(Project::Current()->DocumentAt(0));
        TranslationText *text = document->Translations()[0]->GetText(m_languages.english);
        QVERIFY(text && text->links);
        QCOMPARE(text->links->language, m_languages.greek);
        QCOMPARE(text->links->target, static_cast<Norvane::GlyphWord *>(document->Words()[1]));
    }

    void imagesComeBeforePdfs()
    {
        QCOMPARE(Project::New(m_dir->filePath(QStringLiteral("p")).toUtf8().constData()), 0);
        Project *project = Project::Current();
        // The PDF is added before the image; the writer still puts images first, and reading
        // restores that order.
        QCOMPARE(project->AddDocument("b.pdf", "pdf"), 0);
        QCOMPARE(project->AddDocument("a.png", "image"), 0);
        const QString file = m_dir->filePath(QStringLiteral("p.qxp"));
        QCOMPARE(project->Save(), 0);
        const QByteArray xml = ReadFile(file);
        QVERIFY(xml.indexOf("<GlyphImage") >= 0);
        QVERIFY(xml.indexOf("<GlyphImage") < xml.indexOf("<GlyphPdf"));
        QCOMPARE(Project::Open(file.toUtf8().constData()), 0);
        project = Project::Current();
        QVERIFY(project->DocumentAt(0)->IsA("image"));
        QVERIFY(project->DocumentAt(1)->IsA("pdf"));
    }

    void translationWithoutCurrentText()
    {
        GlyphDocument *document = NewDocument();
        auto *translation = new qGlyphTranslation;
        // A text exists, but SetCurrentText is never called.
        SetText(translation, m_languages.french, "sans", 255u);
        translation->SetPosition(5, 6);
        document->AddTranslation(translation);
        BagList bags(WriteDocumentChildren(document, "Translation"));
        // Without a current text no DefaultLang is written, and the asserts expect no TranPos
        // either.
        QCOMPARE(bags.at(0)->Value("DefaultLang"), nullptr);
        QCOMPARE(bags.at(0)->Value("TranPos"), nullptr);
        // Texts are written as children of the translation's bag.
        BagList texts(WriteTranslationChildren(bags.at(0), "Translated"));
        QCOMPARE(texts.bags->size(), size_t(1));
        QCOMPARE(QByteArray(texts.at(0)->Value("WordLink")), QByteArray());
        // Only the colour, 255, was passed to SetText; it appears third among the five numbers the
        // writer emits.
        QCOMPARE(QByteArray(texts.at(0)->Value("FontSettings")), QByteArray("14 1 255 120 40"));
    }

    void attachedDocumentJoinsTheSheet()
    {
        QCOMPARE(Project::New(m_dir->filePath(QStringLiteral("p")).toUtf8().constData()), 0);
        // Created outside any project and attached only afterwards.
        auto *document = dynamic_cast<GlyphDocument *>(CreateDocument("b.png", "image", nullptr));
        QVERIFY(document);
        // Uses default-constructed sample languages and adds just one area.
        FillSampleDocument(document, SampleLanguages(), 0, 0, 0, 1);
        QCOMPARE(Project::Current()->AttachDocument(document), 0);
        // Attaching makes the current project the document's owner.
        QCOMPARE(document->GetProject(), Project::Current());
        QCOMPARE(Project::Current()->Save(), 0);
        // The area's cell is placed in the project's sheet at the origin with its size, 30 x 20.
        QVERIFY(ReadFile(m_dir->filePath(QStringLiteral("p.qxp")))
                    .contains("SPRITE_AREA=\"0 0 30 20\""));
    }

    void imageAreas_data()
    {
        QTest::addColumn<bool>("withSheet");
        QTest::newRow("sheet beside the file") << true;
        QTest::newRow("sheet missing: areas left out") << false;
    }
    void imageAreas()
    {
        QFETCH(bool, withSheet);
        GlyphDocument *document = NewDocument();
        FillSampleDocument(document, m_languages, 3, 1, 0, 2);
        const QString file = m_dir->filePath(QStringLiteral("p.qxp"));
        QCOMPARE(Project::Current()->Save(), 0);
        // The second area's cell starts at x 31 and is 33 wide, matching the 33 x 20 picture
        // checked after reading; its outline keeps its own x of 40.
        QVERIFY(ReadFile(file).contains("SPRITE_AREA=\"31 0 33 20\""));
        if (!withSheet)
            QVERIFY(QFile::remove(SheetOf(file)));
        QCOMPARE(Project::Open(file.toUtf8().constData()), 0);
        document = dynamic_cast<GlyphDocument *>(Project::Current()->DocumentAt(0));
        QCOMPARE(int(document->Glyphs().size()), 3);
        QCOMPARE(int(document->ImageAreas().size()), withSheet ? 2 : 0);
        if (withSheet) {
            QCOMPARE(document->ImageAreas()[1]->Picture().size(), QSize(33, 20));
            QCOMPARE(document->ImageAreas()[1]->Points()->x, 40u);
        }
    }
};

// Creates the application object that QTest needs and runs each private slot as a test.
QTEST_MAIN(TestProjectFile)
#include "tst_projectfile.moc"
