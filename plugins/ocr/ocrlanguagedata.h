#pragma once

// The language data registry of the OCR plug-in: which data files (by language code and
// extension) exist, and where their bytes come from. Tesseract reads every data file through
// ReadFile (its FileReader), so registered files are served from memory or from the callbacks
// of a language pack, and everything else from the tessdata folders on disk.

#include "norvane/glyphocr.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <string>
#include <vector>

class OcrLanguageData
{
public:
    // The callbacks of a language pack: open supplies a file's bytes (data null: read it from
    // disk), close releases them, check answers 0 when the language's data is present, else
    // the code SetLanguage returns (0xd000000: the data must be downloaded).
    using OpenCallback = Norvane::OcrFileOpen;
    using CloseCallback = Norvane::OcrFileClose;
    using CheckCallback = Norvane::OcrFileCheck;

    struct DataFile
    {
        std::string extension;
        const char *data = nullptr; // registered bytes, owned by the registrant
        int size = 0;
        OpenCallback open = nullptr;
        CloseCallback close = nullptr;
        CheckCallback check = nullptr;
    };

    struct Language
    {
        std::string name;
        std::string code;            // the data file prefix, e.g. "eng"
        std::vector<DataFile> files; // newest first
    };

    // What a traineddata file holds.
    enum Component { LegacyComponent = 1, LstmComponent = 2 };

    OcrLanguageData();
    ~OcrLanguageData();
    OcrLanguageData(const OcrLanguageData &) = delete;
    OcrLanguageData &operator=(const OcrLanguageData &) = delete;

    int AddLanguageData(const char *name, const char *code, const char *extension, const char *data,
                        int size);
    int AddLanguageFile(const char *name, const char *code, const char *extension,
                        OpenCallback open, CloseCallback close, CheckCallback check);

    // The record of that name; a name that only begins with the given one is taken when no
    // record has the exact name.
    const Language *FindLanguage(const char *name) const;
    // The record and data file a path names, by its last component "<code>.<extension>".
    const DataFile *FindFile(const char *path, const Language **language = nullptr) const;

    // Registered language names in registration order, null-terminated.
    const char *const *Names() const { return m_names.data(); }
    int Count() const { return int(m_names.size()) - 1; }

    // Reads a data file: registered bytes, then the language pack, then the tessdata folders.
    bool Read(const char *path, std::vector<char> *data) const;
    // Reads a data file ahead of the library, which then takes the bytes from here without a
    // second read; null when it cannot be read.
    const std::vector<char> *Preload(const std::string &fileName);
    void ClearPreloaded() { m_preloaded.clear(); }

    // The registry ReadFile serves from; null serves from disk only.
    static void SetActive(OcrLanguageData *registry);
    static OcrLanguageData *Active();
    // Matches tesseract::FileReader.
    static bool ReadFile(const char *path, std::vector<char> *data);

    // Where data files are looked up on disk, in order: <app>/tessdata, the per-user data
    // folder (downloads go there) and the system's Tesseract data.
    static QStringList DataFolders();
    static QString UserDataFolder();
    // The first existing file of that name in DataFolders(), or an empty string.
    static QString FindOnDisk(const QString &fileName);
    static bool ReadFromDisk(const QString &fileName, std::vector<char> *data);

    // Component bits of a traineddata file's table of contents; 0 when it is none.
    static int Components(const char *data, std::size_t size);

private:
    Language *LanguageForAdd(const char *name, const char *code);
    // Puts `file` first among the named language's files, adding the language when new.
    int AddFile(const char *name, const char *code, const char *extension, DataFile file);

    std::vector<std::unique_ptr<Language>> m_languages; // newest first
    std::vector<const char *> m_names;                  // registration order, null-terminated
    mutable std::map<std::string, std::vector<char>> m_preloaded; // by file name
};

// Routes Tesseract's data file reads through the registry (the plug-in's Init) and back to
// disk only (its Destroy).
void InstallFileRedirection();
void RemoveFileRedirection();
bool FileRedirectionInstalled();
