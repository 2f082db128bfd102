/*
 * A registry of language data files that serves Tesseract's file reads. Registration puts each
 * file first under its language record, adding new records at the front of m_languages and their
 * names at the end of m_names. The static ReadFile uses the registry given to SetActive only while
 * InstallFileRedirection's flag is set, and disk otherwise. Read tries preloaded bytes, registered
 * bytes, the open callback, then the tessdata folders. Components inspects a traineddata file's
 * table of contents on its own.
 */
#include "ocrlanguagedata.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <atomic>
#include <cstring>

namespace {

// Process-wide state shared by every registry: ReadFile consults the active one only while the
// redirection flag is true.
std::atomic<OcrLanguageData *> activeRegistry{nullptr};
std::atomic<bool> redirectionInstalled{false};

const char systemDataFolder[] = "/usr/share/tesseract-ocr/5/tessdata";

bool BeginsWith(const std::string &value, const char *prefix, std::size_t length)
{
    return value.size() >= length && std::memcmp(value.data(), prefix, length) == 0;
}

// An exact match wins over a record that merely begins with the text, so "chi_sim" never
// picks up the data of a newer "chi_sim_vert".
template<typename List, typename Key>
auto FindByPrefix(List &list, const std::string &text, Key key) -> decltype(&*list.begin())
{
    decltype(&*list.begin()) prefixMatch = nullptr;
    for (auto &item : list) {
        const std::string &value = key(item);
        if (value == text)
            return &item;
        // Only the first prefix match is kept, and the lists are newest first, so among several
        // partial matches the most recently added wins.
        if (!prefixMatch && BeginsWith(value, text.data(), text.size()))
            prefixMatch = &item;
    }
    return prefixMatch;
}

bool CopyBytes(const char *bytes, int size, std::vector<char> *data)
{
    if (!bytes || size <= 0)
        return false;
    data->assign(bytes, bytes + size);
    return true;
}

} // namespace

// m_names starts as the lone null terminator, so Names() is terminated and Count() is 0 before any
// registration.
OcrLanguageData::OcrLanguageData()
    : m_names{nullptr}
{
}

OcrLanguageData::~OcrLanguageData()
{
    if (activeRegistry.load() == this)
        activeRegistry.store(nullptr);
}

OcrLanguageData::Language *OcrLanguageData::LanguageForAdd(const char *name, const char *code)
{
    // Names match whole: "Chinese" is not a part of "Chinese Traditional".
    for (auto &language : m_languages) {
        if (language->name == name)
            return language.get();
    }
    // A new record goes to the front of m_languages. The name pointer given to m_names stays valid
    // because the Language lives on the heap and reordering moves only the unique_ptr.
    auto language = std::make_unique<Language>();
    language->name = name;
    language->code = code;
    Language *added = language.get();
    m_languages.insert(m_languages.begin(), std::move(language));
    m_names.back() = added->name.c_str();
    m_names.push_back(nullptr);
    return added;
}

int OcrLanguageData::AddLanguageData(const char *name, const char *code, const char *extension,
                                     const char *data, int size)
{
    if (!data || size <= 0)
        return 0x10000;
    DataFile file;
    file.data = data;
    file.size = size;
    return AddFile(name, code, extension, file);
}

int OcrLanguageData::AddLanguageFile(const char *name, const char *code, const char *extension,
                                     OpenCallback open, CloseCallback close, CheckCallback check)
{
    DataFile file;
    file.open = open;
    file.close = close;
    file.check = check;
    return AddFile(name, code, extension, file);
}

int OcrLanguageData::AddFile(const char *name, const char *code, const char *extension,
                             DataFile file)
{
    // Any null or empty string gets the same 0x10000 result AddLanguageData gives for missing
    // bytes; 0 means added.
    if (!name || !*name || !code || !*code || !extension || !*extension)
        return 0x10000;
    file.extension = extension;
    Language *language = LanguageForAdd(name, code);
    // Inserted in front, so FindFile's scan meets a newer file with the same extension before the
    // older ones, which stay behind it.
    language->files.insert(language->files.begin(), file);
    return 0;
}

const OcrLanguageData::Language *OcrLanguageData::FindLanguage(const char *name) const
{
    if (!name)
        return nullptr;
    for (const auto &language : m_languages) {
        if (language->name == name)
            return language.get();
    }
    return nullptr;
}

const OcrLanguageData::DataFile *OcrLanguageData::FindFile(const char *path,
                                                           const Language **language) const
{
    if (language)
        *language = nullptr;
    if (!path)
        return nullptr;
    // Only the last path component counts, split at its first dot: "/x/eng.traineddata" gives code
    // "eng" and extension "traineddata".
    const char *slash = std::strrchr(path, '/');
    const std::string fileName = slash ? slash + 1 : path;
    const std::size_t dot = fileName.find('.');
    if (dot == std::string::npos || dot == 0)
        return nullptr;
    const std::string code = fileName.substr(0, dot);
    const std::string extension = fileName.substr(dot + 1);

    // The path's code may be only the start of a record's code: "chi" finds "chi_sim" when no
    // record is exactly "chi".
    auto *record = FindByPrefix(
        m_languages, code,
        [](const std::unique_ptr<Language> &l) -> const std::string & { return l->code; });
    if (!record)
        return nullptr;
    const DataFile *file
        = FindByPrefix((*record)->files, extension,
                       [](const DataFile &f) -> const std::string & { return f.extension; });
    if (file && language)
        *language = record->get();
    return file;
}

const std::vector<char> *OcrLanguageData::Preload(const std::string &fileName)
{
    std::vector<char> bytes;
    if (!Read(fileName.c_str(), &bytes))
        return nullptr;
    // A std::map entry keeps its address until erased, so the returned pointer lasts until Read
    // hands the bytes out or ClearPreloaded runs.
    std::vector<char> &stored = m_preloaded[fileName];
    stored.swap(bytes);
    return &stored;
}

bool OcrLanguageData::Read(const char *path, std::vector<char> *data) const
{
    // Preloaded bytes are keyed by bare file name and moved out on first use, so each preload
    // serves at most one read.
    if (!m_preloaded.empty() && path) {
        const char *name = std::strrchr(path, '/');
        auto preloaded = m_preloaded.find(name ? name + 1 : path);
        if (preloaded != m_preloaded.end()) {
            data->swap(preloaded->second);
            m_preloaded.erase(preloaded);
            return true;
        }
    }
    const Language *language = nullptr;
    const DataFile *file = FindFile(path, &language);
    if (file) {
        // Registered bytes stay registered: a later switch back to the language reads them again.
        if (file->data)
            return CopyBytes(file->data, file->size, data);
        if (file->open) {
            const char *bytes = nullptr;
            int size = 0;
            file->open(language->name.c_str(), file->extension.c_str(), &bytes, &size);
            // A null result from open falls through to the disk search. close is called only when
            // bytes were supplied, after they are copied; bytes with a non-positive size fail
            // without trying disk.
            if (bytes) {
                const bool copied = CopyBytes(bytes, size, data);
                if (file->close)
                    file->close(language->name.c_str(), file->extension.c_str());
                return copied;
            }
        }
    }
    const char *slash = path ? std::strrchr(path, '/') : nullptr;
    return ReadFromDisk(QString::fromUtf8(slash ? slash + 1 : path), data);
}

void OcrLanguageData::SetActive(OcrLanguageData *registry)
{
    activeRegistry.store(registry);
}

OcrLanguageData *OcrLanguageData::Active()
{
    return activeRegistry.load();
}

bool OcrLanguageData::ReadFile(const char *path, std::vector<char> *data)
{
    if (!path || !data)
        return false;
    // Both the flag and an active registry are needed; either one missing sends the read straight
    // to disk by file name.
    OcrLanguageData *registry = redirectionInstalled.load() ? activeRegistry.load() : nullptr;
    if (registry)
        return registry->Read(path, data);
    const char *slash = std::strrchr(path, '/');
    return ReadFromDisk(QString::fromUtf8(slash ? slash + 1 : path), data);
}

QString OcrLanguageData::UserDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
           + QStringLiteral("/tessdata");
}

QStringList OcrLanguageData::DataFolders()
{
    QStringList folders;
    // applicationDirPath needs a QCoreApplication, so without one the app folder is left out of
    // the search.
    if (QCoreApplication::instance())
        folders << QCoreApplication::applicationDirPath() + QStringLiteral("/tessdata");
    folders << UserDataFolder() << QString::fromLatin1(systemDataFolder);
    return folders;
}

QString OcrLanguageData::FindOnDisk(const QString &fileName)
{
    // Names with a slash or a leading dot are refused, so a lookup only reaches a plain file
    // directly inside one of the folders, the first folder holding it winning.
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/'))
        || fileName.startsWith(QLatin1Char('.')))
        return QString();
    for (const QString &folder : DataFolders()) {
        const QString path = folder + QLatin1Char('/') + fileName;
        if (QFile::exists(path))
            return path;
    }
    return QString();
}

bool OcrLanguageData::ReadFromDisk(const QString &fileName, std::vector<char> *data)
{
    const QString path = FindOnDisk(fileName);
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    // Empty files and ones over INT32_MAX bytes are refused; success needs every byte read.
    if (size <= 0 || size > qint64(INT32_MAX))
        return false;
    data->resize(std::size_t(size));
    return file.read(data->data(), size) == size;
}

int OcrLanguageData::Components(const char *data, std::size_t size)
{
    // Table of contents: a 32-bit entry count, then one 64-bit offset per entry (-1: absent),
    // both in the writer's byte order.
    enum { Inttemp = 3, Lstm = 17, MaxEntries = 1000 };
    if (!data || size < 4)
        return 0;
    auto read = [data](std::size_t offset, int bytes, bool swap) {
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            const int shift = 8 * (swap ? bytes - 1 - i : i);
            value |= std::uint64_t(static_cast<unsigned char>(data[offset + i])) << shift;
        }
        return value;
    };
    bool swap = false;
    // The count is first read little-endian, and a value over MaxEntries is taken as the other
    // byte order: bytes 00 00 00 13 read as 0x13000000, then swapped as 19.
    std::uint32_t count = std::uint32_t(read(0, 4, false));
    if (count > MaxEntries) {
        swap = true;
        count = std::uint32_t(read(0, 4, true));
    }
    if (count == 0 || count > MaxEntries || size < 4 + std::size_t(count) * 8)
        return 0;
    std::vector<std::int64_t> offsets(count);
    for (std::uint32_t i = 0; i < count; ++i)
        offsets[i] = std::int64_t(read(4 + std::size_t(i) * 8, 8, swap));
    auto present = [&](std::uint32_t entry) {
        // An entry is present when its offset lies inside the data and it is not empty; its end is
        // the next present entry's offset, or the data's end.
        if (entry >= count || offsets[entry] < 0 || std::uint64_t(offsets[entry]) >= size)
            return false;
        std::uint64_t end = size;
        for (std::uint32_t j = entry + 1; j < count; ++j) {
            if (offsets[j] >= 0) {
                end = std::uint64_t(offsets[j]);
                break;
            }
        }
        // Example: entry 3 at offset 100, entry 4 absent and entry 5 at 100 gives end 100, so
        // entry 3 counts as absent.
        return end > std::uint64_t(offsets[entry]);
    };
    int components = 0;
    if (present(Inttemp))
        components |= LegacyComponent;
    if (present(Lstm))
        components |= LstmComponent;
    return components;
}

void InstallFileRedirection()
{
    // ReadFile checks this flag on every call, so removing it sends later reads to disk even while
    // a registry stays active.
    redirectionInstalled.store(true);
}

void RemoveFileRedirection()
{
    redirectionInstalled.store(false);
}

bool FileRedirectionInstalled()
{
    return redirectionInstalled.load();
}
