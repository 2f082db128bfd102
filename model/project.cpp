#include "project.h"

#include "action.h"
#include "dbprovider.h"
#include "gcobject.h"
#include "geventmanager.h"
#include "pngspriteengine.h"
#include "projectchangewatcher_p.h"
#include "projectdocument.h"
#include "results.h"

#include <QFileInfo>
#include <algorithm>
#include <cstring>

const char *const Project::ElementTag = "Quillora";
const char *const Project::SheetSuffix = ".erase.png";
const char *const Project::FileSuffix = ".qxp";

namespace {
// The settings read the opened project as the bag it is, to record it among the recent ones.
const bool metaTypesRegistered = [] {
    qRegisterMetaType<Project *>("Project*");
    QMetaType::registerConverter<Project *, StringProperty *>();
    return true;
}();

Project *s_current = nullptr;
// The file Open is reading, so the project learns where it really lives before its
// documents ask for the sheet.
QString s_opening;
// The project Save is writing; the writer asks for it through WriteProjectChildren.
Project *s_saving = nullptr;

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
} // namespace

Project::Project(const char *path)
    : m_watcher(new ProjectChangeWatcher)
{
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

void Project::MarkChanged()
{
    if (s_current)
        s_current->m_modified = true;
}

int Project::AskToSave(Project *project)
{
    if (!project->m_modified)
        return 0;
    if (ShowResult(int(ResultAskSave | ResultProjectChanged)) != 0)
        return 0;
    // The user asked to keep the work: a save that failed keeps the project open, and the
    // caller shows why.
    return project->Save();
}

int Project::New(const char *path)
{
    if (!path)
        return ResultFileNotOpened;
    if (Project *old = s_current) {
        if (const int result = AskToSave(old))
            return result;
        s_current = nullptr;
        delete old;
    }
    s_current = new Project(path);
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
    int result = provider->Load(path, ElementTag);
    if (s_current && !s_opening.isEmpty())
        s_current->SetLocation(s_opening);
    s_opening.clear();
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
    s_current = nullptr;
    delete project;
    if (notify)
        PostBusy(false);
    return 0;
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
    DBProvider *provider = DBProvider::Find(ProviderName);
    if (!provider)
        return ResultNotAvailable;
    const QString fileName = path ? QString::fromUtf8(path) : DefaultFileName();
    const QByteArray file = fileName.toUtf8();
    m_spriteEngine.reset();
    Project *outer = s_saving;
    s_saving = this;
    int result = provider->Save(file.constData(), ElementTag);
    s_saving = outer;
    std::unique_ptr<PngSpriteEngine> sheet(std::move(m_spriteEngine));
    if (result == 0) {
        // A sheet that did not reach the disk leaves its areas unreadable: say so.
        if (sheet && sheet->Save(fileName + QLatin1String(SheetSuffix)) != 0)
            result |= ResultPictureNotLoaded;
        if (result == 0)
            m_modified = false;
    }
    return result;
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
    char *result = new char[size_t(folder.size()) + 1];
    std::memcpy(result, folder.constData(), size_t(folder.size()) + 1);
    return result;
}

QImage *Project::SpriteImage()
{
    if (m_spriteImage)
        return m_spriteImage.get();
    QString file = !s_opening.isEmpty() && s_current == this ? s_opening : m_fileName;
    if (file.isEmpty())
        file = QString::fromUtf8(Utf8(Value("FILE_PATH")));
    QImage sheet(file + QLatin1String(SheetSuffix));
    if (sheet.isNull())
        return nullptr;
    m_spriteImage.reset(new QImage(sheet.convertToFormat(QImage::Format_ARGB32_Premultiplied)));
    return m_spriteImage.get();
}

PngSpriteEngine *Project::SpriteEngine()
{
    if (!m_spriteEngine)
        m_spriteEngine.reset(CreatePngSpriteEngine(SheetSize, SheetSize));
    return m_spriteEngine.get();
}

StringProperty *Project::CreateProjectElement(StringProperty *)
{
    if (Project *old = s_current) {
        // Changes that cannot be saved are not dropped: the file's project is skipped.
        if (old->m_modified && old->Save() != 0)
            return nullptr;
        s_current = nullptr;
        delete old;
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
    // Just read: nothing to save until the user changes something.
    project->m_modified = false;
    project->m_spriteImage.reset();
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
