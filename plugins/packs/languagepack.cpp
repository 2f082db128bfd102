/*
 * Runs a language pack in three stages driven by the plug-in entry points: Entry declares the
 * pack's languages, fonts, engine flags and codes to the glyph manager, Init registers each data
 * file of the resource tree with the OCR, and Destroy drops them. Between Init and Destroy the OCR
 * pulls file contents through Open, Close and Check, which find the registered DataFile by
 * language and extension in files_, the state all these calls share. A file is either served from
 * resources by memory mapping or expected on disk, where Check looks for it in DataFolders. A
 * resource that cannot be mapped is copied once to the per-user folder and becomes a disk file.
 */
#include "languagepack.h"

#include "maker.h"
#include "norvane/glyphmanager.h"
#include "norvane/language.h"
#include "norvane/symbol.h"
#include "savefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const char FontSuffix[] = ".ttf";
const char OcrName[] = "tesseract";
const char CombinedMarker[] = "tesseract_cube";
const char CubeMarker[] = "cube";
// Ending of an empty placeholder that stands for a data file expected on disk instead of served
// from resources.
const char LocalSuffix[] = ".local";
const char SymbolFolder[] = "/symbols/";
const char HieroglyphLanguage[] = "HieroGlyph";
const char SystemTessdata[] = "/usr/share/tesseract-ocr/5/tessdata";

QString lastComponent(const QString &path)
{
    // With no slash, lastIndexOf gives -1 and the whole string is returned: "a/b/eng.traineddata"
    // gives "eng.traineddata", "eng" stays "eng".
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The entries of a resource folder; language folders and files alike.
QStringList entries(const QString &folder, QDir::Filters filters)
{
    QStringList result;
    // The iteration is not recursive and yields full paths, which callers strip with
    // lastComponent; a missing folder yields an empty list.
    QDirIterator it(folder, filters | QDir::NoDotAndDotDot);
    while (it.hasNext())
        result << it.next();
    return result;
}

} // namespace

LanguagePack::LanguagePack(const LanguagePackTable &table, const LanguagePackCallbacks &callbacks)
    : table_(table)
    , callbacks_(callbacks)
    // The descriptor's strings are not copied by the manager: all of them are static.
    , info_{table.pluginName, "1.1.0", QUILLORA_MAKER_AUTHOR, table.description}
{
}

LanguagePack::~LanguagePack()
{
    // Releases any file still mapped, in case Destroy was not called.
    Destroy();
}

int LanguagePack::Entry(Norvane::GlyphManager *manager)
{
    if (!manager)
        return NoManager;
    const QString root = QString::fromUtf8(table_.root);
    for (const QString &entry : entries(root, QDir::Dirs | QDir::Files)) {
        if (entry.endsWith(QLatin1String(FontSuffix)))
            continue;
        const QByteArray name = lastComponent(entry).toUtf8();
        Norvane::Language *language = manager->GetLanguageInGroup(name.constData(), table_.group);
        if (!language)
            continue; // another pack's, or the language set is locked
        int flags = TranslationLanguage | TextLanguage;
        for (const QString &file : entries(entry, QDir::Files)) {
            // The combined marker is tested first because its text also contains the cube marker;
            // the other order would flag combined languages as CubeEngine only.
            if (file.contains(QLatin1String(CombinedMarker))) {
                flags |= CombinedEngine;
            } else if (file.contains(QLatin1String(CubeMarker))) {
                flags |= CubeEngine;
            } else if (file.endsWith(QLatin1String(FontSuffix))) {
                QFile font(file);
                if (!font.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
                    continue;
                const QByteArray data = font.readAll();
                language->AddFont(data.constData(), data.size());
            }
        }
        // Set once all files are seen, so a folder holding both markers gets both bits: 1|2|4|8 =
        // 15.
        language->SetFlags(flags);
    }
    // Runs after the languages are declared, because LoadGardinerSigns finds "HieroGlyph" through
    // the manager and then sets its flags to 0.
    if (table_.gardinerSigns)
        LoadGardinerSigns(manager);
    for (int i = 0; i < table_.codeCount; ++i) {
        if (Norvane::Language *language = manager->GetLanguage(table_.codes[i].language))
            language->SetCode(table_.codes[i].code);
    }
    manager->RegisterPluginInfo(&info_);
    return Ok;
}

int LanguagePack::Init(Norvane::GlyphManager *manager)
{
    if (!manager)
        return NoManager;
    Norvane::GlyphOcr *ocr = manager->FindOcr(OcrName, nullptr);
    if (!ocr)
        return NoOcr;
    // Only the result of the last AddLanguageFile is returned, and NoOcr when the tree holds no
    // data file.
    int result = NoOcr;
    const QString root = QString::fromUtf8(table_.root);
    for (const QString &folder : entries(root, QDir::Dirs)) {
        const QByteArray language = lastComponent(folder).toUtf8();
        for (const QString &path : entries(folder, QDir::Files)) {
            if (path.endsWith(QLatin1String(FontSuffix)))
                continue;
            const QString name = lastComponent(path);
            // The code is the part before the first dot; a name that starts with a dot or has none
            // gives dot <= 0.
            const int dot = name.indexOf(QLatin1Char('.'));
            if (dot <= 0)
                continue; // no code to register the file under
            DataFile file;
            file.language = language;
            file.code = name.left(dot).toUtf8();
            QString extension = name.mid(dot + 1);
            // "eng.traineddata.local" gives code "eng" and extension "traineddata.local"; the
            // marker is found at 11, so the extension becomes "traineddata" and localPath
            // "tessdata/eng.traineddata". "eng.traineddata" keeps localPath empty.
            const int local = extension.indexOf(QLatin1String(LocalSuffix));
            if (local > 0) {
                extension.truncate(local);
                file.localPath
                    = QStringLiteral("tessdata/%1.%2").arg(QString::fromUtf8(file.code), extension);
            }
            file.extension = extension.toUtf8();
            file.resourcePath = path;
            // std::list never moves its elements, so the constData pointers handed to the OCR
            // below keep pointing into this entry until Destroy clears the list.
            files_.push_front(std::move(file));
            const DataFile &added = files_.front();
            result = ocr->AddLanguageFile(added.language.constData(), added.code.constData(),
                                          added.extension.constData(), callbacks_.open,
                                          callbacks_.close, callbacks_.check);
        }
    }
    return result;
}

int LanguagePack::Destroy()
{
    for (DataFile &file : files_)
        release(file);
    // Afterwards find matches nothing, so Open yields null and 0 and Check returns Ok for any
    // language.
    files_.clear();
    return Ok;
}

// Matches language and extension case-insensitively but not the code, so of two such files the one
// registered last, at the front, wins; null arguments match nothing.
LanguagePack::DataFile *LanguagePack::find(const char *language, const char *extension)
{
    if (!language || !extension)
        return nullptr;
    for (DataFile &file : files_) {
        if (qstricmp(file.language.constData(), language) == 0
            && qstricmp(file.extension.constData(), extension) == 0)
            return &file;
    }
    return nullptr;
}

void LanguagePack::release(DataFile &file)
{
    if (file.file && file.mapped)
        file.file->unmap(file.mapped);
    // Clearing both fields makes a second release of the same entry do nothing.
    file.mapped = nullptr;
    file.file.reset();
}

void LanguagePack::Open(const char *language, const char *extension, const char **data, int *size)
{
    if (data)
        *data = nullptr;
    if (size)
        *size = 0;
    DataFile *file = find(language, extension);
    // Disk files are read by the OCR itself, so for them, as for unknown files or null outputs,
    // the outputs stay null and 0.
    if (!file || !data || !size || !file->localPath.isEmpty())
        return;
    // Drops the mapping of an earlier Open of the same file before making a new one.
    release(*file);
    file->file = std::make_unique<QFile>(file->resourcePath);
    if (!file->file->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        file->file.reset();
        return;
    }
    const qint64 length = file->file->size();
    file->mapped = file->file->map(0, length);
    if (file->mapped) {
        *data = reinterpret_cast<const char *>(file->mapped);
        *size = int(length);
        return;
    }
    // A compressed resource cannot be mapped: copy it once to the per-user data folder,
    // where the OCR looks for files on disk, and read it from there from now on.
    const QString localPath
        = QStringLiteral("tessdata/%1.%2")
              .arg(QString::fromUtf8(file->code), QString::fromUtf8(file->extension));
    // Code "eng" and extension "traineddata" give "<user data folder>/eng.traineddata", the
    // per-user folder already ending in "/tessdata".
    const QString target = UserDataFolder() + QLatin1Char('/') + lastComponent(localPath);
    QDir().mkpath(UserDataFolder());
    QSaveFile copy(target);
    // localPath is set only once the whole file is written and committed; after a failed copy the
    // next Open tries the mapping and the copy again.
    if (copy.open(QIODevice::WriteOnly) && copy.write(file->file->readAll()) == length
        && CommitSaveFile(copy)) {
        file->localPath = localPath;
    }
    // Either way this call hands the OCR null and 0.
    release(*file);
}

void LanguagePack::Close(const char *language, const char *extension)
{
    DataFile *file = find(language, extension);
    // Only files this pack mapped are released; disk files and unknown names are left alone.
    if (file && file->file && file->mapped)
        release(*file);
}

int LanguagePack::Check(const char *language)
{
    if (!language)
        return Ok;
    const QStringList folders = DataFolders();
    for (const DataFile &file : files_) {
        // Only disk-backed files are checked: the first not found in any data folder gives
        // DataMissing, and a language with none is Ok.
        if (qstricmp(file.language.constData(), language) != 0 || file.localPath.isEmpty())
            continue;
        const QString name = lastComponent(file.localPath);
        bool found = false;
        for (const QString &folder : folders) {
            if (QFileInfo::exists(folder + QLatin1Char('/') + name)) {
                found = true;
                break;
            }
        }
        if (!found)
            return DataMissing;
    }
    return Ok;
}

QStringList LanguagePack::DataFolders()
{
    QStringList folders;
    // applicationDirPath needs an application object, so without one the search starts at the
    // per-user folder.
    if (QCoreApplication::instance())
        folders << QCoreApplication::applicationDirPath() + QStringLiteral("/tessdata");
    folders << UserDataFolder() << QString::fromLatin1(SystemTessdata);
    return folders;
}

QString LanguagePack::UserDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
           + QStringLiteral("/tessdata");
}

QStringList LanguagePack::DiskFileNames(const QString &language) const
{
    QStringList names;
    // Rejects names that would leave the pack's root when appended to it, such as ".." or "a/b".
    if (language.isEmpty() || language.contains(QLatin1Char('/')) || language == QLatin1String("..")
        || language == QLatin1String("."))
        return names;
    const QString folder = QString::fromUtf8(table_.root) + language;
    for (const QString &path : entries(folder, QDir::Files)) {
        const QString name = lastComponent(path);
        const int local = name.indexOf(QLatin1String(LocalSuffix));
        // "eng.traineddata.local" (marker at 15, first dot at 3) gives "eng.traineddata";
        // "x.local" (both at 1) is skipped.
        if (local > 0 && name.indexOf(QLatin1Char('.')) < local)
            names << name.left(local);
    }
    return names;
}

void LanguagePack::LoadGardinerSigns(Norvane::GlyphManager *manager, const QString &signRoot)
{
    if (!manager)
        return;
    Norvane::Language *language = manager->GetLanguage(HieroglyphLanguage);
    if (!language)
        return;
    language->SetFlags(0); // a sign language: the OCR gives glyphs with candidate symbols
    for (const QString &folder : entries(signRoot, QDir::Dirs)) {
        LanguageCategory *category
            = language->AddCategory(lastComponent(folder).toUtf8().constData());
        if (!category)
            continue;
        const int index = category->index;
        for (const QString &path : entries(folder + QLatin1String(SymbolFolder), QDir::Files)) {
            const QString name = lastComponent(path);
            // A name without a dot gives lastIndexOf -1, and left(-1) keeps the whole name as the
            // code.
            const QByteArray code = name.left(name.lastIndexOf(QLatin1Char('.'))).toLatin1();
            const Norvane::Symbol::SymbolId id
                = Norvane::Symbol::SymbolId::FromText(code.constData(), size_t(code.size()));
            Norvane::Symbol *symbol = language->GetSymbol(&id);
            if (!symbol)
                continue;
            // The pictures are stored uncompressed: handed over straight from the mapping.
            QFile picture(path);
            if (!picture.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
                continue;
            // Falls back to a copy when the resource cannot be mapped; either way the bytes are
            // released right after AddPixmapData.
            if (uchar *bytes = picture.map(0, picture.size())) {
                symbol->AddPixmapData(0, reinterpret_cast<const char *>(bytes),
                                      int(picture.size()));
                picture.unmap(bytes);
            } else {
                const QByteArray copy = picture.readAll();
                symbol->AddPixmapData(0, copy.constData(), copy.size());
            }
            symbol->SetCategory(&index);
        }
    }
}
