#pragma once

#include "gobject.h"
#include "stringproperty.h"

#include <QString>

#include <QByteArray>

#include <list>
#include <mutex>
#include <string>

class XMLProvider;

// The user's choices that outlive a run: the five most recent projects and documents, the
// saved login, the online translator options and, in the bag itself, the export metadata,
// the default languages and the layer visibility. Kept in the XML file ".mysettings" and
// written through the "XMLProvider" on action 68 (closing) or 83. When the file cannot be
// written, the user is told once a run, and the settings go on in memory.
//
// The file lives in the user's own configuration folder and is readable by its owner only
// (it holds the password digest and the translator keys). A ".mysettings" beside the
// executable is only read, as the starting point of a user who has no file yet.
class Settings : public GObject, public StringProperty
{
    Q_OBJECT

public:
    enum : int {
        NoProvider = 0x50000,
    };
    static const int MaxRecent = 5;

    // The singleton, loaded from the file on first use; empty settings when that fails.
    static Settings *Instance();
    static void Destroy();

    // Registers the settings elements with the provider (once) and reads the file.
    static int Load();
    int Save();
    // Why the last save failed, in the system's words; empty after a success.
    QString SaveError() const { return saveError; }

    // The user's file, read and written; tests and special set-ups may name another one.
    static QString FilePath();
    static void SetFilePath(const QString &path);

    // The translator options are read by pool threads while the GUI thread may change them:
    // change them only through these two, and read them from a pool thread only through
    // TranslateOption, which copies the value under the same lock.
    void SetTranslateOption(const std::string &key, const char *value);
    void RemoveTranslateOption(const std::string &key);
    // The option's value, null when the key is absent.
    QByteArray TranslateOption(const char *key) const;

    // Records a project (kind 2) or document (kind 0) at the front of its recent list, or
    // replaces the saved login (kind 4).
    void AddRecent(int kind, const StringProperty *source);

    // Reads user name and password digest of an account payload (kind 59); true only for a
    // successful login. The account object installs it: the settings know no account type.
    using AccountReader = bool (*)(const QVariant &payload, QString *user, QString *digest);
    static void SetAccountReader(AccountReader reader);

    void HandleAction(const Action &action) override;

    std::list<StringProperty *> recentImages;   // newest first
    std::list<StringProperty *> recentProjects; // newest first
    StringProperty *loginCredential = nullptr;
    StringProperty *translateOptions = nullptr; // always present

private:
    mutable std::mutex optionsMutex; // guards translateOptions
    QString saveError;
    bool toldSaveFailure = false;

    // Saves on the closing action or 83; the first failure of the run is told, once.
    void SaveAndTell();

    static QString ReadPath();
    static void RegisterElements(XMLProvider *provider);

    Settings();
    ~Settings() override;

    static StringProperty *CreateSettings(StringProperty *parent);
    static StringProperty *CreateBag(StringProperty *parent);
    static void ReadRecentProject(StringProperty *bag, StringProperty *parent);
    static void ReadRecentImage(StringProperty *bag, StringProperty *parent);
    static void ReadLoginCredential(StringProperty *bag, StringProperty *parent);
    static void ReadTranslateOptions(StringProperty *bag, StringProperty *parent);
    static std::list<StringProperty *> *WriteChildren(StringProperty *bag, const char *tag);
};
