#pragma once

#include <QString>

#include <cstddef>

class QImage;

// Small helpers shared across the program.

// Index of the common property key names.
enum PropertyKeyIndex {
    KeyPath = 0,
    KeyFilePath = 1,
    KeyName = 2,
    KeyUser = 3,
    KeyPass = 4,
    KeyVersion = 5,
    KeyAuthor = 6,
    KeyDescription = 7,
    KeySpritePath = 8,
    KeyAuto = 9,
    KeyYes = 10,
    KeyNo = 11,
};
constexpr int PropertyKeyCount = 12;

// The common property key name of that index ("PATH", "FILE_PATH", "NAME", ...); null for an
// index outside the table, which string bags refuse as a key.
const char *PropertyKey(int index);

// A new[] copy of length bytes of text with a zero after them, for structures that own C
// strings (free it with delete[]); text may be null when length is 0.
char *NewText(const char *text, std::size_t length);
// The same for a zero-terminated text; null for null.
char *NewText(const char *text);

// True exactly when the text is "Y"; false for null.
bool IsYes(const char *text);

// Home page of an online translator: 0 Google Translate, 1 Bing Translator, 2 and 3 two other
// free translation pages; an empty string for any other kind.
const char *OnlineTranslatorUrl(int kind);

// A cheap measure of how much two images differ: the share of differing 32-bit words of their
// scan lines (the last word of each line is skipped) over the smaller byte count, so equal
// images give 0 and images of equal size that differ everywhere give about 0.25 at most.
// Null or empty images give 0.
float ImageDifference(const QImage *a, const QImage *b);

// Whether the caller runs on the application's own (GUI) thread; false without an application.
bool OnGuiThread();

// Where projects go unless the user chooses another folder: "Quillora" in the user's
// documents folder. Each user has their own, and the program's own folder, which an
// installed program may not write and all users share, is never offered.
QString DefaultProjectFolder();

// Makes the folder with every missing folder above it. Empty when it is then there and
// writable; otherwise why not, in the system's words.
QString MakeWritableFolder(const QString &folder);
// Why MakeWritableFolder would refuse the folder, found without making anything: a file in
// its way or a place that cannot be written. Empty when nothing speaks against it.
QString WritableFolderRefusal(const QString &folder);
