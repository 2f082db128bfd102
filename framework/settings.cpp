#include "settings.h"

#include "commonhelpers.h"
#include "geventmanager.h"
#include "logincredentials.h"
#include "results.h"
#include "styleregistry.h"
#include "xmlprovider.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

const char SettingsTag[] = "Settings";
const char RecentProjectTag[] = "RecentProject";
const char RecentImageTag[] = "RecentImage";
const char LoginCredentialTag[] = "LoginCredential";
const char TranslateOptionsTag[] = "TranslateOptions";
const char FileName[] = ".mysettings";

Settings *s_instance = nullptr;
QString s_filePath;
Settings::AccountReader s_accountReader = nullptr;

const int metaTypeId = qRegisterMetaType<LoginCredentials>("LoginCredentials");

const QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString BesideApp()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(FileName);
}

XMLProvider *Provider()
{
    return dynamic_cast<XMLProvider *>(DBProvider::Find(XMLProvider::ProviderName));
}

void CopyKey(StringProperty *to, const StringProperty *from, const char *key)
{
    if (const char *value = from->Value(key))
        to->Set(key, value);
}

void DeleteAll(std::list<StringProperty *> &list)
{
    for (StringProperty *bag : list)
        delete bag;
    list.clear();
}

void AppendRead(std::list<StringProperty *> &list, StringProperty *bag)
{
    list.push_back(bag);
    if (int(list.size()) > Settings::MaxRecent) {
        delete list.front();
        list.pop_front();
    }
}

// Project and document payloads reach the settings as the bags they are: the model
// registers converters from its pointer types to StringProperty*.
const StringProperty *PayloadBag(const QVariant &data)
{
    if (!data.canConvert<StringProperty *>())
        return nullptr;
    return data.value<StringProperty *>();
}

} // namespace

Settings::Settings()
    : translateOptions(new StringProperty)
{
    s_instance = this;
    GEventManager *bus = GEventManager::Instance();
    for (int kind : {ActionProjectOpened, ActionDocumentAdded, ActionLoginCredentialsChanged,
                     ActionAccountChanged, ActionSaveSettings, ActionAppClosing})
        bus->Subscribe(kind, this);
}

Settings::~Settings()
{
    GEventManager *bus = GEventManager::Instance();
    for (int kind : {ActionProjectOpened, ActionDocumentAdded, ActionLoginCredentialsChanged,
                     ActionAccountChanged, ActionSaveSettings, ActionAppClosing})
        bus->Unsubscribe(kind, this);
    delete loginCredential;
    delete translateOptions;
    DeleteAll(recentImages);
    DeleteAll(recentProjects);
    if (s_instance == this)
        s_instance = nullptr;
}

Settings *Settings::Instance()
{
    if (!s_instance) {
        Load();
        if (!s_instance)
            new Settings;
    }
    return s_instance;
}

void Settings::Destroy()
{
    delete s_instance;
}

QString Settings::FilePath()
{
    if (!s_filePath.isEmpty())
        return s_filePath;
    // Each user keeps their own: the file holds recent projects, the password digest and
    // the translator keys.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (folder.isEmpty())
        return QString();
    return folder + QLatin1Char('/') + QLatin1String(FileName);
}

QString Settings::ReadPath()
{
    const QString path = FilePath();
    const QFileInfo user(path);
    if (!s_filePath.isEmpty() || (!path.isEmpty() && (user.exists() || user.isSymLink())))
        return path;
    // A file shipped beside the executable is the starting point of a user who has none
    // yet; it is only ever read.
    return QFileInfo::exists(BesideApp()) ? BesideApp() : path;
}

namespace {
// Writes the data to a new owner-only file beside path and renames it over path. The
// rename replaces whatever name stands there, a symbolic link included, and never writes
// through it. Empty on success, else why not.
QString WritePrivately(const QString &path, const QByteArray &data)
{
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    if (!file.open())
        return file.errorString();
    file.setPermissions(OwnerOnly);
    if (file.write(data) != data.size() || !file.flush())
        return file.errorString();
    if (::fsync(file.handle()) != 0)
        return qt_error_string(errno);
    file.close();
    if (std::rename(QFile::encodeName(file.fileName()).constData(),
                    QFile::encodeName(path).constData())
        != 0)
        return qt_error_string(errno);
    file.setAutoRemove(false);
    return QString();
}
} // namespace

void Settings::SetFilePath(const QString &path)
{
    s_filePath = path;
}

// Once per provider: a second registration would read every element twice.
void Settings::RegisterElements(XMLProvider *provider)
{
    if (provider->HasElement(SettingsTag))
        return;
    provider->Register(XMLProvider::ProviderName, SettingsTag, CreateSettings, nullptr,
                       WriteChildren);
    provider->Register(SettingsTag, RecentProjectTag, CreateBag, ReadRecentProject, nullptr);
    provider->Register(SettingsTag, RecentImageTag, CreateBag, ReadRecentImage, nullptr);
    provider->Register(SettingsTag, LoginCredentialTag, CreateBag, ReadLoginCredential, nullptr);
    provider->Register(SettingsTag, TranslateOptionsTag, CreateBag, ReadTranslateOptions, nullptr);
}

int Settings::Load()
{
    XMLProvider *provider = Provider();
    if (!provider)
        return NoProvider;
    RegisterElements(provider);
    const QString path = ReadPath();
    // A link planted at the settings file is never read through; the next save replaces
    // the link itself.
    if (path.isEmpty() || QFileInfo(path).isSymLink())
        return XMLProvider::FileError;
    const int result = provider->Load(path.toUtf8().constData(), SettingsTag);
    // The file beside the executable is never written, so nothing would overwrite it: it
    // stays as it is, damaged or not.
    if (path != FilePath())
        return result;
    // The settings then start empty, and the next save would overwrite what may still be
    // repaired by hand: keep a damaged or unreadable file aside. The codes share bits, so
    // they are compared whole.
    const QString kept = path + QStringLiteral(".broken");
    if (result == XMLProvider::InvalidFile) {
        QFile::remove(kept);
        QFile::copy(path, kept);
        QFile::setPermissions(kept, OwnerOnly);
    } else if (result == XMLProvider::FileError && QFileInfo::exists(path)) {
        QFile::remove(kept);
        QFile::rename(path, kept);
    }
    return result;
}

int Settings::Save()
{
    saveError.clear();
    XMLProvider *provider = Provider();
    if (!provider)
        return NoProvider;
    RegisterElements(provider);
    const QString path = FilePath();
    if (path.isEmpty()) {
        // No configuration folder to keep it in.
        saveError = qt_error_string(ENOENT);
        return XMLProvider::FileError;
    }
    saveError = MakeWritableFolder(QFileInfo(path).absolutePath());
    if (!saveError.isEmpty())
        return XMLProvider::FileError;
    QByteArray data;
    if (const int result = provider->SaveData(SettingsTag, &data)) {
        saveError = StyleRegistry::ErrorText(ResultMessageIndex(unsigned(result)));
        return result;
    }
    saveError = WritePrivately(path, data);
    return saveError.isEmpty() ? 0 : XMLProvider::FileError;
}

void Settings::SaveAndTell()
{
    const int result = Save();
    // Without a provider there is no settings file at all, nothing to name.
    if (result == 0 || result == NoProvider || toldSaveFailure)
        return;
    toldSaveFailure = true;
    // Recent projects, the login and the translator keys would be lost without a word; the
    // settings stay in memory for the rest of the run.
    const QString path = FilePath();
    ShowWarning(StyleRegistry::ErrorText(ResultMessageIndex(ResultFileNotOpened)),
                QDir::toNativeSeparators(path.isEmpty() ? QLatin1String(FileName) : path)
                    + QLatin1Char('\n') + saveError);
}

void Settings::SetTranslateOption(const std::string &key, const char *value)
{
    std::lock_guard<std::mutex> lock(optionsMutex);
    if (!translateOptions)
        translateOptions = new StringProperty;
    translateOptions->Set(key, value);
}

void Settings::RemoveTranslateOption(const std::string &key)
{
    std::lock_guard<std::mutex> lock(optionsMutex);
    if (translateOptions)
        translateOptions->Remove(key);
}

QByteArray Settings::TranslateOption(const char *key) const
{
    std::lock_guard<std::mutex> lock(optionsMutex);
    const char *value = translateOptions ? translateOptions->Value(key) : nullptr;
    return value ? QByteArray(value) : QByteArray();
}

void Settings::AddRecent(int kind, const StringProperty *source)
{
    if (!source)
        return;
    if (kind == ActionLoginCredentialsChanged) {
        delete loginCredential;
        loginCredential = nullptr;
        if (source->IsEmpty())
            return;
        loginCredential = new StringProperty;
        for (const char *key : {"USER", "PASS", "AUTO"})
            CopyKey(loginCredential, source, key);
        return;
    }
    if (kind != ActionDocumentAdded && kind != ActionProjectOpened)
        return;

    std::list<StringProperty *> &list = kind == ActionDocumentAdded ? recentImages : recentProjects;
    auto *bag = new StringProperty;
    if (const char *path = source->Value("FILE_PATH")) {
        for (const StringProperty *entry : list) {
            const char *known = entry->Value("FILE_PATH");
            if (known && std::strcmp(known, path) == 0) {
                delete bag;
                return;
            }
        }
        bag->Set("FILE_PATH", path);
    }
    CopyKey(bag, source, "NAME");
    if (kind == ActionDocumentAdded)
        CopyKey(bag, source, "type");
    list.push_front(bag);
    if (int(list.size()) > MaxRecent) {
        delete list.back();
        list.pop_back();
    }
}

void Settings::SetAccountReader(AccountReader reader)
{
    s_accountReader = reader;
}

void Settings::HandleAction(const Action &action)
{
    switch (action.kind) {
    case ActionDocumentAdded:
    case ActionProjectOpened:
        AddRecent(action.kind, PayloadBag(action.data));
        break;
    case ActionLoginCredentialsChanged: {
        if (!action.data.canConvert<LoginCredentials>())
            break;
        const LoginCredentials login = action.data.value<LoginCredentials>();
        StringProperty bag;
        if (!login.user.isEmpty())
            bag.Set("USER", login.user.toUtf8().constData());
        if (!login.password.isEmpty())
            bag.Set("PASS", login.password.toUtf8().constData());
        if (login.autoLogin)
            bag.Set("AUTO", "Y");
        AddRecent(ActionLoginCredentialsChanged, &bag);
        break;
    }
    case ActionAccountChanged: {
        QString user;
        QString digest;
        if (!loginCredential || !s_accountReader || !s_accountReader(action.data, &user, &digest))
            break;
        const char *autoLogin = loginCredential->Value("AUTO");
        StringProperty bag;
        bag.Set("AUTO", autoLogin && std::strcmp(autoLogin, "Y") == 0 ? "Y" : "N");
        if (!user.isEmpty())
            bag.Set("USER", user.toUtf8().constData());
        if (!digest.isEmpty())
            bag.Set("PASS", digest.toUtf8().constData());
        AddRecent(ActionLoginCredentialsChanged, &bag);
        break;
    }
    case ActionAppClosing:
    case ActionSaveSettings:
        SaveAndTell();
        break;
    default:
        break;
    }
}

StringProperty *Settings::CreateSettings(StringProperty *)
{
    // A second "Settings" element, or a reload while the settings exist, would make a
    // second object that takes the singleton's place: only the first one is read.
    if (s_instance)
        return nullptr;
    return new Settings;
}

StringProperty *Settings::CreateBag(StringProperty *)
{
    return new StringProperty;
}

namespace {
Settings *Owner(StringProperty *parent)
{
    return parent && parent == static_cast<StringProperty *>(s_instance) ? s_instance : nullptr;
}
} // namespace

void Settings::ReadRecentProject(StringProperty *bag, StringProperty *parent)
{
    if (Settings *settings = Owner(parent))
        AppendRead(settings->recentProjects, bag);
    else
        delete bag;
}

void Settings::ReadRecentImage(StringProperty *bag, StringProperty *parent)
{
    if (Settings *settings = Owner(parent))
        AppendRead(settings->recentImages, bag);
    else
        delete bag;
}

void Settings::ReadLoginCredential(StringProperty *bag, StringProperty *parent)
{
    Settings *settings = Owner(parent);
    if (!settings) {
        delete bag;
        return;
    }
    delete settings->loginCredential;
    settings->loginCredential = bag;
}

void Settings::ReadTranslateOptions(StringProperty *bag, StringProperty *parent)
{
    Settings *settings = Owner(parent);
    if (!settings) {
        delete bag;
        return;
    }
    std::lock_guard<std::mutex> lock(settings->optionsMutex);
    delete settings->translateOptions;
    settings->translateOptions = bag;
}

std::list<StringProperty *> *Settings::WriteChildren(StringProperty *bag, const char *tag)
{
    if (!s_instance)
        return nullptr;
    if (!bag)
        return std::strcmp(tag, SettingsTag) == 0
                   ? new std::list<StringProperty *>{static_cast<StringProperty *>(s_instance)}
                   : nullptr;
    Settings *settings = Owner(bag);
    if (!settings)
        return nullptr;
    if (std::strcmp(tag, RecentProjectTag) == 0)
        return new std::list<StringProperty *>(settings->recentProjects);
    if (std::strcmp(tag, RecentImageTag) == 0)
        return new std::list<StringProperty *>(settings->recentImages);
    if (std::strcmp(tag, LoginCredentialTag) == 0 && settings->loginCredential)
        return new std::list<StringProperty *>{settings->loginCredential};
    if (std::strcmp(tag, TranslateOptionsTag) == 0 && settings->translateOptions
        && !settings->translateOptions->IsEmpty())
        return new std::list<StringProperty *>{settings->translateOptions};
    return nullptr;
}
