#pragma once

// 7z archives made at run time with libarchive's writer, for the unpacker and the
// download tests: a list of entries, each a file, a folder or a link, under any name
// (hostile names included).

#include <archive.h>
#include <archive_entry.h>

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>

#include <ctime>

struct ArchiveEntry
{
    enum Kind { File, Folder, Symlink, Hardlink };
    Kind kind = File;
    QByteArray name;
    QByteArray data; // file content, or the link's target
};
typedef QList<ArchiveEntry> ArchiveEntries;
Q_DECLARE_METATYPE(ArchiveEntries)

inline ArchiveEntry FileEntry(const QByteArray &name, const QByteArray &data)
{
    return {ArchiveEntry::File, name, data};
}

inline ArchiveEntry FolderEntry(const QByteArray &name)
{
    return {ArchiveEntry::Folder, name, {}};
}

inline ArchiveEntry LinkEntry(ArchiveEntry::Kind kind, const QByteArray &name,
                              const QByteArray &target)
{
    return {kind, name, target};
}

// Writes the entries as a 7z archive to path; false with the writer's reason on failure.
inline bool WriteArchive(const QString &path, const ArchiveEntries &entries,
                         QString *error = nullptr)
{
    archive *a = archive_write_new();
    bool ok = archive_write_set_format_7zip(a) == ARCHIVE_OK
              && archive_write_open_filename(a, path.toLocal8Bit().constData()) == ARCHIVE_OK;
    for (const ArchiveEntry &item : entries) {
        if (!ok)
            break;
        archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname(entry, item.name.constData());
        archive_entry_set_mtime(entry, std::time(nullptr), 0);
        switch (item.kind) {
        case ArchiveEntry::File:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0644);
            archive_entry_set_size(entry, item.data.size());
            break;
        case ArchiveEntry::Folder:
            archive_entry_set_filetype(entry, AE_IFDIR);
            archive_entry_set_perm(entry, 0755);
            break;
        case ArchiveEntry::Symlink:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_perm(entry, 0777);
            archive_entry_set_symlink(entry, item.data.constData());
            break;
        case ArchiveEntry::Hardlink:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0644);
            archive_entry_set_hardlink(entry, item.data.constData());
            break;
        }
        ok = archive_write_header(a, entry) == ARCHIVE_OK;
        if (ok && item.kind == ArchiveEntry::File && !item.data.isEmpty())
            ok = archive_write_data(a, item.data.constData(), size_t(item.data.size()))
                 == item.data.size();
        archive_entry_free(entry);
    }
    if (!ok && error)
        *error = QString::fromLocal8Bit(archive_error_string(a));
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok;
}

// The entries a 7z archive holds, as libarchive reads them back: name and kind only.
inline QList<QPair<QByteArray, int>> ReadArchiveNames(const QString &path)
{
    QList<QPair<QByteArray, int>> names;
    archive *a = archive_read_new();
    archive_read_support_format_7zip(a);
    if (archive_read_open_filename(a, path.toLocal8Bit().constData(), 16384) == ARCHIVE_OK) {
        archive_entry *entry = nullptr;
        while (archive_read_next_header(a, &entry) == ARCHIVE_OK)
            names << qMakePair(QByteArray(archive_entry_pathname(entry)),
                               int(archive_entry_filetype(entry)));
    }
    archive_read_free(a);
    return names;
}
