// QXinstallManager: unpacks a 7z archive of OCR language data into a folder.
//
//     QXinstallManager --runoperation Extract <archive> <folder>
//
// Only regular files and folders are unpacked, and only below <folder>: an entry with an
// absolute path, a ".." component, a link or any other kind of node fails the whole run,
// since the archive comes from the network. Encrypted archives fail at once: there is
// nobody to ask for a password. Exit codes: 0 every entry unpacked, 1 the archive could
// not be unpacked, 2 a call this program does not serve.

#include <archive.h>
#include <archive_entry.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

enum ExitCode { Unpacked = 0, Failed = 1, NotServed = 2 };

const char ProgramName[] = "QXinstallManager";

int fail(const std::string &message)
{
    std::fprintf(stderr, "%s: %s\n", ProgramName, message.c_str());
    return Failed;
}

std::string archiveError(archive *a)
{
    const char *text = archive_error_string(a);
    return text ? text : "unknown error";
}

// A path that stays below the output folder: relative, no "..", no control characters.
bool isContainedPath(const std::string &path)
{
    if (path.empty() || path[0] == '/')
        return false;
    for (unsigned char c : path) {
        if (c < 0x20 || c == 0x7f)
            return false;
    }
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(start, end - start, "..") == 0 && end - start == 2)
            return false;
        start = end + 1;
    }
    return true;
}

int copyData(archive *in, archive *out)
{
    for (;;) {
        const void *buffer = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int r = archive_read_data_block(in, &buffer, &size, &offset);
        if (r == ARCHIVE_EOF)
            return ARCHIVE_OK;
        if (r < ARCHIVE_OK)
            return r;
        if (archive_write_data_block(out, buffer, size, offset) < ARCHIVE_OK)
            return ARCHIVE_FATAL;
    }
}

struct Reader
{
    archive *a = archive_read_new();
    ~Reader() { archive_read_free(a); }
};

struct Writer
{
    archive *a = archive_write_disk_new();
    ~Writer() { archive_write_free(a); }
};

int extract(const std::string &archivePath, const std::string &folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder))
        return fail("cannot create the folder " + folder);

    Reader in;
    archive_read_support_format_7zip(in.a);
    if (archive_read_open_filename(in.a, archivePath.c_str(), 64 * 1024) != ARCHIVE_OK)
        return fail("cannot open " + archivePath + ": " + archiveError(in.a));

    // Entries are written relative to the folder: the secure flags refuse absolute paths.
    std::filesystem::current_path(folder, error);
    if (error)
        return fail("cannot enter the folder " + folder);

    Writer out;
    // Belt and braces: the path checks below already keep entries inside the folder.
    archive_write_disk_set_options(
        out.a, ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS
                   | ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS | ARCHIVE_EXTRACT_UNLINK);

    for (;;) {
        archive_entry *entry = nullptr;
        const int r = archive_read_next_header(in.a, &entry);
        if (r == ARCHIVE_EOF)
            break;
        if (archive_read_has_encrypted_entries(in.a) > 0)
            return fail("the archive is encrypted");
        if (r < ARCHIVE_WARN)
            return fail("cannot read " + archivePath + ": " + archiveError(in.a));
        const char *rawName = archive_entry_pathname(entry);
        const std::string name = rawName ? rawName : "";
        if (archive_entry_is_encrypted(entry))
            return fail("the entry " + name + " is encrypted");
        const mode_t type = archive_entry_filetype(entry);
        if (archive_entry_hardlink(entry) || archive_entry_symlink(entry)
            || (type != AE_IFREG && type != AE_IFDIR))
            return fail("the entry " + name + " is neither a file nor a folder");
        if (!isContainedPath(name))
            return fail("the entry " + name
                        + " has a refused name (absolute, \"..\" or control characters)");

        archive_entry_set_perm(entry, type == AE_IFDIR ? 0755 : 0644);
        if (archive_write_header(out.a, entry) < ARCHIVE_WARN)
            return fail("cannot write " + name + ": " + archiveError(out.a));
        if (type == AE_IFREG && archive_entry_size(entry) != 0) {
            if (copyData(in.a, out.a) != ARCHIVE_OK) {
                const std::string reason = archive_errno(in.a) || archive_error_string(in.a)
                                               ? archiveError(in.a)
                                               : archiveError(out.a);
                return fail("cannot unpack " + name + ": " + reason);
            }
        }
        if (archive_write_finish_entry(out.a) < ARCHIVE_WARN)
            return fail("cannot finish " + name + ": " + archiveError(out.a));
    }
    if (archive_write_close(out.a) != ARCHIVE_OK)
        return fail("cannot finish the folder " + folder + ": " + archiveError(out.a));
    return Unpacked;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--runoperation") == 0
        && std::strcmp(argv[2], "Extract") == 0)
        return extract(argv[3], argv[4]);
    if (argc == 1) {
        std::fprintf(stderr,
                     "%s: Quillora is updated by the system's package manager, not by this "
                     "program.\n",
                     ProgramName);
        return NotServed;
    }
    std::fprintf(stderr, "usage: %s --runoperation Extract <archive> <folder>\n", ProgramName);
    return NotServed;
}
