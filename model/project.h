#pragma once

#include "stringproperty.h"

#include <QImage>
#include <QMetaType>
#include <QPixmap>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class Document;
class PngSpriteEngine;
class ProjectDocument;

// The documents the user works on, saved as one project file (".qxp") beside a PNG sheet
// of the erased-area pictures (".qxp.erase.png"). At most one project is open: the current
// one. Every change to the set of projects and documents is announced on the event bus.
//
// Bag keys: "NAME" (project name), "PATH" (folder, ending with "/", or empty) and
// "FILE_PATH" (the project file), plus whatever else the project file carried.
class Project : public StringProperty
{
public:
    static const char *const ElementTag;  // "Quillora"
    static const char *const SheetSuffix; // ".erase.png"
    static const char *const FileSuffix;  // ".qxp"
    // Bag key naming the sheet of the save that wrote the file: the project file's name, a
    // digest of the sheet's bytes and SheetSuffix. Files without it have their sheet at
    // the project file's name + SheetSuffix.
    static const char *const SheetKey; // "SHEET"
    static const int SheetSize = 2048;

    // path: the project file without its ".qxp" (a trailing "/" is dropped); null leaves
    // the bag empty (the reader fills it).
    explicit Project(const char *path = nullptr);
    // Announces every document as removed and queues it for deletion.
    ~Project() override;

    Project(const Project &) = delete;
    Project &operator=(const Project &) = delete;

    // The open project, or null. GUI thread only.
    static Project *Current();
    // How many projects exist: the current one, those retired but not deleted yet, and any
    // made by hand. For tests that check a retired project goes.
    static int Existing();

    // Replaces the current project (asking to save a changed one) by a new, unsaved one.
    // ready, when given, runs once the question is answered and before the current project
    // goes: a non-zero result keeps it and is returned, so nothing is prepared for a new
    // project the user then cancels.
    static int New(const char *path, const std::function<int()> &ready = nullptr);
    // Closes the current project and reads the file; the result of the read. A file
    // without a project element, or with more than one, gives 0x500 and no project; 0x400
    // is OR-ed in when a picture the project names could not be read.
    static int Open(const char *path);
    // 0x2000 without a current project. A changed project asks whether to save first; when
    // the user cancels the question (ResultCancelled), or wants the project saved and the
    // save fails (the save's result), the project stays open and changed, and New, Open and
    // Close return that code. Work still queued or running for its documents counts as a
    // change: Yes waits for it to end (through the wait SetWorkWait installs) and saves its
    // results, No drops it, Cancel leaves it running. A Yes whose wait is given up (or that
    // has no wait to run) is a Cancel: nothing is saved or dropped and the work goes on.
    static int Close(bool notify);
    // Tells how many jobs are still queued or running for a document (the processing engine
    // installs it); without one, no document ever has any.
    static void SetWorkCheck(int (*jobs)(const Document *document));
    // How many jobs are queued or running for the documents of the project.
    int PendingJobs() const;
    bool HasPendingWork() const { return PendingJobs() > 0; }
    // How a Yes to the question waits for the project's work (the main window installs one
    // that shows the wait and lets the person give it up): true once no work is left and its
    // results have reached the documents, false when the person stopped waiting.
    using WorkWait = bool (*)(const Project &project);
    static void SetWorkWait(WorkWait wait);
    // What editors still hold goes into the project before it is asked about (the main window
    // installs one that closes every open editing form, each committing what it holds and
    // counting as a change when the person typed something). Null for none.
    using EditCommit = void (*)();
    static void SetEditCommit(EditCommit commit);
    // True while the question about a changed project is showing, or a Yes to it waits for
    // the project's work to end: nothing may close the project meanwhile.
    static bool Asking();

    // Writes the erased-area sheet and then the project file naming it (null: where it was
    // opened from or created for; "${app}" stands for the application folder), then removes
    // the sheets of earlier saves. A kill at any moment leaves the old or the new pair. 0x400
    // when the sheet could not be written: then nothing was written.
    int Save(const char *path = nullptr);
    // Where Save without a path writes, and why the last Save failed in the system's words
    // (empty when it gave none).
    QString SaveFileName() const;
    const QString &SaveError() const { return m_saveError; }

    int AttachDocument(ProjectDocument *document);
    // A PDF that cannot be read as one is not added: 0x500, after the PDF error box.
    int AddDocument(const char *path, const char *type);
    // The document is deleted later, through the deferred-deletion queue.
    int RemoveDocument(ProjectDocument *document);
    // The first document whose "FILE_PATH" begins with path.
    ProjectDocument *FindDocument(const char *path) const;
    ProjectDocument *DocumentAt(unsigned index) const;
    const std::vector<ProjectDocument *> &Documents() const { return m_documents; }

    // The folder the export proposes: PATH + "/Exported" ("Exported" for an empty PATH,
    // "./Exported" without one). New text, freed by the caller with delete[].
    char *ExportFolder() const;

    // The sheet read back while the project file is read; null when it cannot be read.
    QImage *SpriteImage();
    // The sheet builder filled while the project file is written.
    PngSpriteEngine *SpriteEngine();
    // The cell x, y, w, h of the sheet while the project file is read; null when it does
    // not lie inside the sheet or when the cells read so far already cover more than the
    // sheet could hold: the pictures copied stay bounded by the sheet on disk.
    QImage SheetCell(int x, int y, int w, int h);

    // Element callbacks report what failed without failing the read (a picture that
    // could not be read, say); Open ORs it into its result.
    static void NoteReadProblem(int code);

    // Whether closing must ask before dropping the project: it holds something its file does
    // not. What Save would write is compared with what the file was last read from or written
    // with, so every change counts, whatever road it came by, and an edit taken back counts no
    // more. A mark (SetModified(true), a document added or removed) counts until the next save;
    // SetModified(false) takes the project as it stands as saved.
    bool IsModified() const;
    void SetModified(bool modified);
    // Runs a step that fits what the project holds to the window (a PDF's pages scaled to the
    // page view): a project that matched its file before it still counts as matching after.
    static void Refit(Project *project, const std::function<void()> &fit);
    // Has every open editing form commit what it holds (the hook SetEditCommit installs).
    static void CommitEdits();

    // The file the project was last read from or written to; empty for a new project.
    const QString &FileName() const { return m_fileName; }

    // Project-element callbacks of the project-file reader and writer.
    static StringProperty *CreateProjectElement(StringProperty *parent);
    static void ReadProjectElement(StringProperty *bag, StringProperty *parent);
    static std::list<StringProperty *> *WriteProjectChildren(StringProperty *bag, const char *tag);

private:
    // NAME, PATH and FILE_PATH of a file where the project now lives.
    void SetLocation(const QString &fileName);
    QString DefaultFileName() const;
    void PostDocumentRemoved(ProjectDocument *document);
    static int AskToSave(Project *project);
    // Takes the project out of use now (documents announced as removed) and deletes it once
    // the actions already queued, which may name it, have been delivered; a project that
    // AddDocument is still filling goes when AddDocument returns.
    static void Retire(Project *project);
    static void DeleteLater(Project *project);
    QString SheetPath(const QString &projectFile, QString *digest) const;
    static void RemoveOldSheets(const QString &projectFile, const QString &keep);
    // A digest of the project file's bytes Save would write; empty when no writer is
    // registered. The erased pictures that go on its sheet are compared apart.
    QByteArray ContentDigest() const;
    static QByteArray DigestOf(const QByteArray &xml);
    // The erased pictures in the order the sheet packs them, and whether they are still those
    // the file was last read or written with.
    std::vector<QPixmap> SheetPictures() const;
    bool PicturesAsSaved() const;
    // The project as it stands is what its file holds, the file's bytes having that digest.
    void TakeContent(const QByteArray &digest);
    // The project as it stands is what its file holds (written: the bytes just written).
    void TakeSavedContent(const QByteArray *written = nullptr);

    std::vector<ProjectDocument *> m_documents;
    bool m_modified = false;
    QString m_saveError;
    std::unique_ptr<PngSpriteEngine> m_spriteEngine;
    std::unique_ptr<QImage> m_spriteImage;
    bool m_sheetRefused = false; // during one read: the sheet was tried and is unusable
    qint64 m_sheetBudget = 0;    // pixels the cells of one read may still copy
    QString m_fileName;
    // ContentDigest when the file was last read or written; empty when unknown. The erased
    // pictures of that moment, shared with the areas until one is replaced.
    QByteArray m_savedDigest;
    std::vector<QPixmap> m_savedPictures;
    // AddDocument may wait for the user (a PDF's password) while the project is retired.
    int m_adding = 0;
    bool m_retired = false;
};

Q_DECLARE_METATYPE(Project *)
