#include "project.h"

#include "action.h"
#include "closinglog.h"
#include "commonhelpers.h"
#include "dbprovider.h"
#include "gcobject.h"
#include "geventmanager.h"
#include "gpdfium.h"
#include "modelutil_p.h"
#include "pdf.h"
#include "pngspriteengine.h"
#include "projectdocument.h"
#include "projectelements.h"
#include "qimagearea.h"
#include "results.h"
#include "savefile.h"
#include "xmlprovider.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QSaveFile>
#include <QScopedValueRollback>
#include <QThread>
#include <algorithm>
#include <cstring>

const char *const Project::ElementTag = "Quillora";
const char *const Project::SheetSuffix = ".erase.png";
const char *const Project::FileSuffix = ".qxp";
const char *const Project::SheetKey = "SHEET";

namespace {
// The settings read the opened project as the bag it is, to record it among the recent ones.
const bool metaTypesRegistered = [] {
    qRegisterMetaType<Project *>("Project*");
    QMetaType::registerConverter<Project *, StringProperty *>();
    return true;
}();

Project *s_current = nullptr;
int s_existing = 0;
int (*s_jobsFor)(const Document *) = nullptr;
Project::WorkWait s_workWait = nullptr;
Project::EditCommit s_editCommit = nullptr;
// The save question is showing, or its Yes waits for the project's work.
bool s_asking = false;
// The file Open is reading, so the project learns where it really lives before its
// documents ask for the sheet.
QString s_opening;
// The project Save is writing; the writer asks for it through WriteProjectChildren.
Project *s_saving = nullptr;
// While Open reads: the project elements met and the problems the callbacks noted.
bool s_reading = false;
int s_projectElements = 0;
int s_readProblems = 0;

const int DigestLength = 16; // hex digits of the sheet digest in its name

QString SheetDigest(const QByteArray &png)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(png, QCryptographicHash::Sha256).toHex().left(DigestLength));
}

bool IsDigest(const QStringRef &text)
{
    if (text.size() != DigestLength)
        return false;
    for (QChar c : text) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9'))
              || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    }
    return true;
}

const char *const ProviderName = "XMLProvider";

void PostAction(int kind, const QVariant &data)
{
    Action action;
    action.kind = kind;
    action.data = data;
    GEventManager::Instance()->Post(action);
}

void PostBusy(bool busy)
{
    PostAction(ActionProjectBusy, QVariant::fromValue(busy));
}

QByteArray Utf8(const char *text)
{
    return text ? QByteArray(text) : QByteArray();
}

bool SameFile(const QString &a, const QString &b)
{
    const QFileInfo first(a), second(b);
    if (first.absoluteFilePath() == second.absoluteFilePath())
        return true;
    // Through links: both exist once one of them was written.
    const QString canonical = first.canonicalFilePath();
    return !canonical.isEmpty() && canonical == second.canonicalFilePath();
}
} // namespace

Project::Project(const char *path)
{
    ++s_existing;
    if (!path)
        return;
    QByteArray copy(path);
    if (copy.endsWith('/'))
        copy.chop(1);
    const int slash = copy.lastIndexOf('/');
    Set("NAME", copy.mid(slash + 1).constData());
    Set("PATH", slash >= 0 ? copy.left(slash + 1).constData() : "");
    Set("FILE_PATH", QByteArray(copy + FileSuffix).constData());
}

Project::~Project()
{
    --s_existing;
    if (s_current == this) // deleted by someone other than Close: no dangling current
        s_current = nullptr;
    std::vector<ProjectDocument *> documents;
    documents.swap(m_documents);
    for (ProjectDocument *document : documents)
        PostDocumentRemoved(document);
}

Project *Project::Current()
{
    return s_current;
}

int Project::Existing()
{
    return s_existing;
}

void Project::Retire(Project *project)
{
    if (!project)
        return;
    if (s_current == project)
        s_current = nullptr;
    std::vector<ProjectDocument *> documents;
    documents.swap(project->m_documents);
    for (ProjectDocument *document : documents)
        project->PostDocumentRemoved(document);
    if (project->m_adding > 0) {
        // AddDocument is waiting for the user inside it: it deletes the project on its way out.
        project->m_retired = true;
        return;
    }
    DeleteLater(project);
}

void Project::DeleteLater(Project *project)
{
    // Deleted by the queued call, or with it when the queue is dropped unrun at exit.
    std::shared_ptr<Project> holder(project);
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [holder]() mutable { holder.reset(); }, Qt::QueuedConnection);
}

void Project::NoteReadProblem(int code)
{
    s_readProblems |= code;
}

void Project::SetModified(bool modified)
{
    m_modified = modified;
    if (!modified)
        TakeContent(ContentDigest());
}

bool Project::IsModified() const
{
    if (m_modified)
        return true;
    // Without a known file content (no writer registered), only the marks count.
    return !m_savedDigest.isEmpty() && (!PicturesAsSaved() || ContentDigest() != m_savedDigest);
}

QByteArray Project::ContentDigest() const
{
    auto *provider = dynamic_cast<XMLProvider *>(DBProvider::Find(ProviderName));
    if (!provider || s_saving)
        return QByteArray();
    // Written as Save writes it, into memory: whatever the person changed, by whatever road,
    // shows in these bytes, and nothing else does.
    auto *self = const_cast<Project *>(this);
    s_saving = self;
    self->m_spriteEngine.reset();
    QByteArray xml;
    const int result = provider->SaveData(ElementTag, &xml);
    self->m_spriteEngine.reset();
    s_saving = nullptr;
    return result == 0 ? DigestOf(xml) : QByteArray();
}

QByteArray Project::DigestOf(const QByteArray &xml)
{
    return QCryptographicHash::hash(xml, QCryptographicHash::Sha256);
}

std::vector<QPixmap> Project::SheetPictures() const
{
    std::vector<QPixmap> pictures;
    ForEachSheetArea(this, [&pictures](qImageArea *area) { pictures.push_back(area->Picture()); });
    return pictures;
}

bool Project::PicturesAsSaved() const
{
    // The file names its sheet by the digest of its last save, so the erased pictures
    // themselves are compared, in the order the sheet packs them. A picture still shared
    // with the one kept costs nothing; only one replaced since is compared pixel by pixel.
    size_t index = 0;
    bool same = true;
    ForEachSheetArea(this, [this, &index, &same](qImageArea *area) {
        if (!same || index >= m_savedPictures.size()) {
            same = false;
            return;
        }
        const QPixmap &now = area->Picture();
        const QPixmap &then = m_savedPictures[index++];
        same = now.cacheKey() == then.cacheKey() || now.toImage() == then.toImage();
    });
    return same && index == m_savedPictures.size();
}

void Project::TakeContent(const QByteArray &digest)
{
    m_savedDigest = digest;
    m_savedPictures = digest.isEmpty() ? std::vector<QPixmap>() : SheetPictures();
}

void Project::TakeSavedContent(const QByteArray *written)
{
    m_modified = false;
    TakeContent(written ? DigestOf(*written) : ContentDigest());
}

void Project::Refit(Project *project, const std::function<void()> &fit)
{
    static int depth = 0;
    const bool outermost = depth == 0 && project && s_current == project && !s_saving
                           && QCoreApplication::instance()
                           && QThread::currentThread() == QCoreApplication::instance()->thread()
                           && !project->m_savedDigest.isEmpty();
    // Only a project that matched its file before the fit is known to match it after.
    const bool matched = outermost && !project->IsModified();
    ++depth;
    fit();
    --depth;
    if (matched)
        project->TakeContent(project->ContentDigest());
}

void Project::SetWorkCheck(int (*jobs)(const Document *document))
{
    s_jobsFor = jobs;
}

int Project::PendingJobs() const
{
    if (!s_jobsFor)
        return 0;
    int jobs = 0;
    for (const ProjectDocument *document : m_documents)
        jobs += s_jobsFor(document);
    return jobs;
}

void Project::SetWorkWait(WorkWait wait)
{
    s_workWait = wait;
}

bool Project::Asking()
{
    return s_asking;
}

void Project::SetEditCommit(EditCommit commit)
{
    s_editCommit = commit;
}

void Project::CommitEdits()
{
    if (s_editCommit)
        s_editCommit();
}

int Project::AskToSave(Project *project)
{
    // Text typed into a form that is still open is work like any other: it is committed
    // first, so that it is asked about and saved, and no form is left editing objects that
    // go with the project.
    CommitEdits();
    const bool working = project->HasPendingWork();
    const bool changed = project->IsModified();
    if (!changed && !working)
        return 0;
    const QScopedValueRollback<bool> asking(s_asking, true);
    qCDebug(closingLog) << "asking to save; changed:" << changed << "work running:" << working;
    const int answer = ShowResult(int(ResultAskSave | ResultProjectChanged));
    qCDebug(closingLog) << "save question answered:"
                        << (answer == 0                 ? "Yes"
                            : answer == ResultCancelled ? "Cancel"
                                                        : "No");
    // Cancel keeps the project open and changed; No lets it go unsaved.
    if (answer == ResultCancelled)
        return answer;
    if (answer != 0)
        return 0;
    // The user asked to keep the work, the work still running included. Giving up the wait
    // keeps everything as it was, the work running on.
    if (project->HasPendingWork()) {
        qCDebug(closingLog) << "waiting for the project's work";
        if (!s_workWait || !s_workWait(*project)) {
            qCDebug(closingLog) << "the wait for the project's work was given up";
            return ResultCancelled;
        }
        qCDebug(closingLog) << "the project's work has ended";
    }
    // A save that failed keeps the project open, and the caller shows why.
    return project->Save();
}

int Project::New(const char *path, const std::function<int()> &ready)
{
    if (!path)
        return ResultFileNotOpened;
    Project *old = s_current;
    if (old) {
        if (const int result = AskToSave(old))
            return result;
    }
    if (ready) {
        if (const int result = ready())
            return result;
    }
    Retire(old);
    s_current = new Project(path);
    // Nothing written yet: what an empty project holds is what its first save would keep.
    s_current->TakeSavedContent();
    PostAction(ActionProjectOpened, QVariant::fromValue(s_current));
    return 0;
}

int Project::Open(const char *path)
{
    const int closed = Close(true);
    if (closed && closed != ResultNoProject)
        return closed;
    DBProvider *provider = DBProvider::Find(ProviderName);
    if (!provider)
        return ResultNotAvailable;
    PostBusy(true);
    s_opening = path ? QFileInfo(QString::fromUtf8(path)).absoluteFilePath() : QString();
    s_reading = true;
    s_projectElements = 0;
    s_readProblems = 0;
    int result = provider->Load(path, ElementTag);
    s_reading = false;
    if (s_projectElements > 1) {
        // One file, one project: a file with more is damaged, and none of it is kept.
        if (Project *made = s_current) {
            PostAction(ActionProjectClosed, QVariant::fromValue(made));
            Retire(made);
        }
        result = ResultFileInvalid;
    } else if (s_projectElements == 0 && result == 0) {
        result = ResultFileInvalid; // well-formed, but no project
    }
    if (s_current && !s_opening.isEmpty()) {
        // Where the file really lives is no change of the person's.
        s_current->SetLocation(s_opening);
        s_current->TakeContent(s_current->ContentDigest());
    }
    s_opening.clear();
    if (s_current)
        result |= s_readProblems;
    s_readProblems = 0;
    // A read that skipped some elements keeps the project it made: subscribers already
    // hold it from ActionProjectOpened.
    PostBusy(false);
    return result;
}

int Project::Close(bool notify)
{
    Project *project = s_current;
    if (!project)
        return ResultNoProject;
    // Asked before anything is announced, so a project that stays open was never closed.
    if (const int result = AskToSave(project))
        return result;
    if (notify) {
        PostBusy(true);
        PostAction(ActionProjectClosed, QVariant::fromValue(project));
    }
    Retire(project);
    if (notify)
        PostBusy(false);
    return 0;
}

QString Project::SaveFileName() const
{
    return ModelUtil::ResolveAppPath(DefaultFileName());
}

QString Project::DefaultFileName() const
{
    if (const char *file = Value("FILE_PATH"))
        return QString::fromUtf8(file);
    return QString::fromUtf8(Utf8(Value("PATH")) + Utf8(Value("NAME")) + FileSuffix);
}

void Project::SetLocation(const QString &fileName)
{
    m_fileName = fileName;
    const QFileInfo info(fileName);
    QString name = info.fileName();
    if (name.endsWith(QLatin1String(FileSuffix)))
        name.chop(int(std::strlen(FileSuffix)));
    QString folder = info.absolutePath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    Set("NAME", name.toUtf8().constData());
    Set("PATH", folder.toUtf8().constData());
    Set("FILE_PATH", fileName.toUtf8().constData());
}

int Project::Save(const char *path)
{
    // The file gets what the person sees in an open form too.
    CommitEdits();
    m_saveError.clear();
    DBProvider *provider = DBProvider::Find(ProviderName);
    if (!provider)
        return ResultNotAvailable;
    const QString fileName
        = ModelUtil::ResolveAppPath(path ? QString::fromUtf8(path) : DefaultFileName());
    const QByteArray file = fileName.toUtf8();
    // A copy written elsewhere leaves the project's own file as it was: the project still
    // holds whatever that file lacks, and still names that file's sheet.
    const bool ownFile = !path || SameFile(fileName, SaveFileName());
    const QByteArray ownSheet = Utf8(Value(SheetKey));
    const auto keepOwnSheet = [this, &ownSheet] {
        if (ownSheet.isNull())
            Remove(SheetKey);
        else
            Set(SheetKey, ownSheet.constData());
    };
    Project *outer = s_saving;
    s_saving = this;

    // The sheet goes to disk first, under a name of its own content that the project file
    // then records: whenever the project file is replaced, its sheet is already complete,
    // and the sheet of the file it replaces is still there.
    m_spriteEngine.reset();
    Remove(SheetKey);
    PackProjectSheet(this);
    QString sheetName;
    // Areas whose pictures cover no pixel give no sheet at all.
    const QByteArray png = m_spriteEngine ? m_spriteEngine->Encode() : QByteArray();
    if (!png.isEmpty()) {
        sheetName = QFileInfo(fileName).fileName() + QLatin1Char('.') + SheetDigest(png)
                    + QLatin1String(SheetSuffix);
        QSaveFile sheet(QFileInfo(fileName).absoluteDir().filePath(sheetName));
        const bool written = sheet.open(QIODevice::WriteOnly) && sheet.write(png) == png.size();
        if (!written)
            m_saveError = sheet.errorString();
        if (!written || !CommitSaveFile(sheet, &m_saveError)) {
            m_spriteEngine.reset();
            s_saving = outer;
            keepOwnSheet();
            return ResultPictureNotLoaded;
        }
        Set(SheetKey, sheetName.toUtf8().constData());
    }
    auto *xml = dynamic_cast<XMLProvider *>(provider);
    QByteArray written;
    const int result = xml ? xml->Save(file.constData(), ElementTag, &written)
                           : provider->Save(file.constData(), ElementTag);
    if (result != 0 && xml)
        m_saveError = xml->LastError();
    m_spriteEngine.reset();
    s_saving = outer;
    if (result == 0)
        RemoveOldSheets(fileName, sheetName);
    if (result == 0 && ownFile) {
        // What was just written is what the file holds: no second pass over the project.
        TakeSavedContent(xml ? &written : nullptr);
    } else {
        keepOwnSheet();
    }
    return result;
}

void Project::RemoveOldSheets(const QString &projectFile, const QString &keep)
{
    const QFileInfo info(projectFile);
    const QString base = info.fileName();
    const QString legacy = base + QLatin1String(SheetSuffix);
    const QString suffix = QLatin1String(SheetSuffix);
    QDir folder = info.absoluteDir();
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (name == keep)
            continue;
        const bool ofThisFile
            = name == legacy
              || (name.size() == base.size() + 1 + DigestLength + suffix.size()
                  && name.startsWith(base + QLatin1Char('.')) && name.endsWith(suffix)
                  && IsDigest(name.midRef(base.size() + 1, DigestLength)));
        if (ofThisFile)
            folder.remove(name);
    }
}

int Project::AttachDocument(ProjectDocument *document)
{
    if (!document)
        return ResultMissingArgument;
    // A document made without owner belongs here now: its erased areas go to this sheet.
    if (!document->GetProject())
        document->SetProject(this);
    m_documents.push_back(document);
    m_modified = true; // the reader clears it once the whole file is read
    PostAction(ActionDocumentAdded, QVariant::fromValue(document));
    return 0;
}

int Project::AddDocument(const char *path, const char *type)
{
    if (!path || !type)
        return ResultMissingArgument;
    Document *created = CreateDocument(path, type, this);
    auto *document = dynamic_cast<ProjectDocument *>(created);
    if (!document) {
        delete created;
        return ResultFileNotOpened;
    }
    // A PDF is opened before it joins: a file that cannot be read as one (the user has been
    // told why) would otherwise stay in the project as a document without pages. One whose
    // password was not given stays, as it does when a project file names it. The view later
    // uses the wrapper opened here, so the password is asked once.
    if (auto *pdf = dynamic_cast<Pdf *>(document)) {
        // Loading may ask for the password in a modal prompt of its own.
        ++m_adding;
        const int pages = pdf->Load();
        --m_adding;
        if (m_retired || s_current != this) {
            // The project was closed while the prompt showed: the document joins none.
            delete document;
            if (m_retired && m_adding == 0)
                DeleteLater(this);
            return ResultNoProject;
        }
        GPdfium *wrapper = pdf->Wrapper(false);
        const bool unreadable = wrapper && !wrapper->IsLoaded() && !wrapper->LockedOut();
        // A file the library opens without a single page is no better.
        const bool pageless = wrapper && wrapper->IsLoaded() && pages == 0;
        if (pageless)
            GPdfium::ShowError(6, wrapper->FilePath());
        if (unreadable || pageless) {
            delete document;
            return ResultFileInvalid;
        }
    }
    m_documents.push_back(document);
    m_modified = true;
    PostAction(ActionDocumentAdded, QVariant::fromValue(document));
    return 0;
}

int Project::RemoveDocument(ProjectDocument *document)
{
    auto it = std::find(m_documents.begin(), m_documents.end(), document);
    if (!document || it == m_documents.end())
        return ResultFileMissing;
    m_documents.erase(it);
    m_modified = true;
    PostDocumentRemoved(document);
    return 0;
}

void Project::PostDocumentRemoved(ProjectDocument *document)
{
    PostAction(ActionDocumentRemoved, QVariant::fromValue(document));
    PostAction(ActionDeleteLater, QVariant::fromValue(static_cast<GCobject *>(document)));
}

ProjectDocument *Project::FindDocument(const char *path) const
{
    if (!path)
        return nullptr;
    const size_t length = std::strlen(path);
    for (ProjectDocument *document : m_documents) {
        const char *file = document->Value("FILE_PATH");
        if (file && std::strncmp(file, path, length) == 0)
            return document;
    }
    return nullptr;
}

ProjectDocument *Project::DocumentAt(unsigned index) const
{
    return index < m_documents.size() ? m_documents[index] : nullptr;
}

char *Project::ExportFolder() const
{
    const char *path = Value("PATH");
    QByteArray folder = path ? QByteArray(path) : QByteArray(".");
    // An empty PATH (a project named without a folder) exports beside the working folder.
    if (!folder.isEmpty() && !folder.endsWith('/') && !folder.endsWith('\\'))
        folder += '/';
    folder += "Exported";
    return NewText(folder.constData(), size_t(folder.size()));
}

QString Project::SheetPath(const QString &projectFile, QString *digest) const
{
    digest->clear();
    const char *named = Value(SheetKey);
    if (!named)
        return projectFile + QLatin1String(SheetSuffix);
    // A bare name beside the project file, ending in its digest and the suffix; anything
    // else names no sheet.
    const QString name = QString::fromUtf8(named);
    const QString suffix = QLatin1String(SheetSuffix);
    const int digestAt = name.size() - suffix.size() - DigestLength;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || digestAt < 1
        || name.at(digestAt - 1) != QLatin1Char('.') || !name.endsWith(suffix)
        || !IsDigest(name.midRef(digestAt, DigestLength)))
        return QString();
    *digest = name.mid(digestAt, DigestLength);
    return QFileInfo(projectFile).absoluteDir().filePath(name);
}

QImage *Project::SpriteImage()
{
    if (m_spriteImage)
        return m_spriteImage.get();
    if (m_sheetRefused)
        return nullptr;
    QString file = !s_opening.isEmpty() && s_current == this ? s_opening : m_fileName;
    if (file.isEmpty())
        file = QString::fromUtf8(Utf8(Value("FILE_PATH")));
    QString digest;
    const QString sheetFile = SheetPath(file, &digest);
    QByteArray png;
    if (sheetFile.isEmpty()
        || !ModelUtil::ReadRegularFile(sheetFile, ModelUtil::MaxPictureBytes, &png))
        return nullptr; // may still appear: tried again on the next call
    // A sheet that is not the one the file names belongs to another save.
    const QImage sheet
        = digest.isEmpty() || SheetDigest(png) == digest ? ModelUtil::DecodePicture(png) : QImage();
    if (sheet.isNull()) {
        m_sheetRefused = true;
        return nullptr;
    }
    m_spriteImage.reset(new QImage(sheet.convertToFormat(QImage::Format_ARGB32_Premultiplied)));
    // Cells of one save never overlap; twice the sheet leaves room for rounding.
    m_sheetBudget = 2 * qint64(sheet.width()) * sheet.height();
    return m_spriteImage.get();
}

QImage Project::SheetCell(int x, int y, int w, int h)
{
    QImage *sheet = SpriteImage();
    if (!sheet || x < 0 || y < 0 || w <= 0 || h <= 0 || x > sheet->width() - w
        || y > sheet->height() - h)
        return QImage();
    const qint64 pixels = qint64(w) * h;
    if (pixels > m_sheetBudget)
        return QImage();
    m_sheetBudget -= pixels;
    return sheet->copy(x, y, w, h);
}

PngSpriteEngine *Project::SpriteEngine()
{
    if (!m_spriteEngine)
        m_spriteEngine.reset(CreatePngSpriteEngine(SheetSize, SheetSize));
    return m_spriteEngine.get();
}

StringProperty *Project::CreateProjectElement(StringProperty *)
{
    // A file holds one project: a further element is refused, and Open fails the read.
    if (s_reading && s_projectElements++ > 0)
        return nullptr;
    if (Project *old = s_current) {
        // Changes that cannot be saved are not dropped: the file's project is skipped.
        if (old->IsModified() && old->Save() != 0)
            return nullptr;
        Retire(old);
    }
    s_current = new Project;
    return s_current;
}

void Project::ReadProjectElement(StringProperty *bag, StringProperty *)
{
    auto *project = dynamic_cast<Project *>(bag);
    if (!project)
        return;
    PostAction(ActionProjectOpened, QVariant::fromValue(project));
    project->m_spriteImage.reset();
    project->m_sheetRefused = false;
    project->m_sheetBudget = 0;
    // Just read: the project holds what the file does until the person changes something.
    // Open takes it once it has told the project where the file lives.
    if (s_opening.isEmpty())
        project->TakeSavedContent();
    else
        project->m_modified = false;
}

std::list<StringProperty *> *Project::WriteProjectChildren(StringProperty *bag, const char *tag)
{
    if (!bag) {
        Project *project = s_saving ? s_saving : s_current;
        return project ? new std::list<StringProperty *>{project} : nullptr;
    }
    auto *project = dynamic_cast<Project *>(bag);
    auto *list = new std::list<StringProperty *>;
    if (!project || !tag)
        return list;
    const char *type = std::strcmp(tag, "GlyphImage") == 0 ? "image"
                       : std::strcmp(tag, "GlyphPdf") == 0 ? "pdf"
                                                           : nullptr;
    if (!type)
        return list;
    for (ProjectDocument *document : project->m_documents) {
        if (document->IsA(type))
            list->push_back(document);
    }
    return list;
}
