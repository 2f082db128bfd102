#pragma once

// A language pack: declares a group of OCR languages from a resource tree and hands
// their data files to the OCR plug-in. The five built-in packs share this class and
// differ only in their tables (builtinpacks.cpp).
//
// Resource layout under the pack's root: one folder per language, named by the
// language; in it the language's data files "<code>.<extension>" (an empty file ending
// in ".local" stands for data expected on disk under "tessdata/<code>.<extension>"),
// and script fonts ending in ".ttf".

#include "norvane/glyphocr.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <list>
#include <memory>

class QFile;

namespace Norvane {
class GlyphManager;
}

struct LanguageCodeEntry
{
    const char *language;
    const char *code; // ISO 639
};

struct LanguagePackTable
{
    const char *root; // ":/tessdata_eu/ocr/"
    const char *group;
    const char *pluginName;
    const char *description;
    const LanguageCodeEntry *codes;
    int codeCount;
    bool gardinerSigns; // the hieroglyph pack also loads the sign pictures
};

// The three callbacks the OCR calls for this pack's files. Each pack has its own set
// (plain function pointers carry no context), routed to its instance.
struct LanguagePackCallbacks
{
    Norvane::OcrFileOpen open;
    Norvane::OcrFileClose close;
    Norvane::OcrFileCheck check;
};

class LanguagePack
{
public:
    enum Flag { TranslationLanguage = 1, TextLanguage = 2, CombinedEngine = 4, CubeEngine = 8 };
    enum Result {
        Ok = 0,
        NoManager = 0x50000,
        NoOcr = 0x4000000,
        DataMissing = 0xd000000,
    };

    LanguagePack(const LanguagePackTable &table, const LanguagePackCallbacks &callbacks);
    ~LanguagePack();
    LanguagePack(const LanguagePack &) = delete;
    LanguagePack &operator=(const LanguagePack &) = delete;

    int Entry(Norvane::GlyphManager *manager);
    int Init(Norvane::GlyphManager *manager);
    int Destroy();

    // The pack's side of the OCR's data-file callbacks.
    void Open(const char *language, const char *extension, const char **data, int *size);
    void Close(const char *language, const char *extension);
    int Check(const char *language);

    // Registers the Gardiner sign pictures under signRoot as the symbols of "HieroGlyph".
    static void LoadGardinerSigns(Norvane::GlyphManager *manager,
                                  const QString &signRoot = QStringLiteral(":/Gardiner/"));

    // Where data files expected on disk are looked for, in order: the application's
    // tessdata folder, the per-user data folder, the system's Tesseract data.
    static QStringList DataFolders();
    // The per-user tessdata folder: downloads and disk copies of resources go there.
    static QString UserDataFolder();
    // The names of the data files that language expects on disk ("eng.traineddata"),
    // from the placeholders of the pack's tree; empty for a language of another pack.
    QStringList DiskFileNames(const QString &language) const;

    const LanguagePackTable &Table() const { return table_; }
    int FileCount() const { return int(files_.size()); }

private:
    struct DataFile
    {
        QByteArray language;
        QByteArray code;
        QByteArray extension;
        QString resourcePath;
        QString localPath; // "tessdata/<code>.<extension>", or empty: served from resources
        std::unique_ptr<QFile> file;
        uchar *mapped = nullptr;
    };

    DataFile *find(const char *language, const char *extension);
    void release(DataFile &file);

    const LanguagePackTable &table_;
    const LanguagePackCallbacks callbacks_;
    const PluginInfo info_;
    std::list<DataFile> files_; // newest first
};
