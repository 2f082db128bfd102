#pragma once

#include "dbprovider.h"

#include <QString>
#include <memory>
#include <vector>

class QByteArray;

// Reads and writes the project and settings files. It knows nothing of projects: a tree of
// element registrations says, per tag and parent tag, how a string bag becomes a model
// object and back. Keys of a bag become attributes of its element; "RAW" is the element's
// CDATA text and "DEL" asks the writer to delete the bag once written.
//
// Files are UTF-8 with a byte-order mark. Saving goes through a temporary file that replaces
// the old file only once it is completely on disk. Loading refuses anything that is not
// well-formed UTF-8 XML, any document type declaration, and files of absurd depth or size.
class XMLProvider : public DBProvider
{
public:
    static const char *const ProviderName; // "XMLProvider", also the root element's tag

    enum : int {
        FileError = 0x300,
        InvalidFile = 0x500,
        NotFound = 0x30000,
    };

    // Limits of what Load accepts; the files the program writes stay far below them.
    static const int MaxDepth = 256;
    static const qint64 MaxFileSize = qint64(256) << 20;
    static const int MaxElements = 1000000;
    // Sum over all elements of the squared attribute count; bounds the parser's quadratic
    // duplicate check (about a second at the limit).
    static const qint64 MaxAttributeWork = qint64(300000000);
    // Longest attribute name written (after escaping); the parser refuses longer ones.
    static const int MaxNameLength = 4000;

    XMLProvider();
    ~XMLProvider() override;

    int Register(const char *parentTag, const char *tag, CreateCallback create, ReadCallback read,
                 WriteCallback write) override;
    int Save(const char *path, const char *tag) override;
    // The same, handing back the bytes written (when the write succeeded).
    int Save(const char *path, const char *tag, QByteArray *written);
    int Load(const char *path, const char *tag) override;

    // Why the last Save failed to write its file, in the system's words; empty after a
    // successful one.
    QString LastError() const { return m_lastError; }

    // Whether an element of that tag is registered anywhere in the tree.
    bool HasElement(const char *tag) const { return FindNode(m_root.get(), tag) != nullptr; }

    // Load and Save without the file: the same bytes, held in memory.
    int LoadData(const QByteArray &data, const char *tag);
    int SaveData(const char *tag, QByteArray *out);

    // Attribute names: a key with characters other than ASCII letters, digits, "_", "-" and
    // "." (a language name with a blank or a Greek letter, say) is written in a reversible
    // escaped form ("_x0020_"); decoding leaves names in the plain form as they are.
    static QString EncodeName(const std::string &key);
    static std::string DecodeName(const QString &name);

    struct Node;
    struct Element;

private:
    Node *FindNode(Node *from, const char *tag) const;
    int WriteElement(QByteArray &out, std::list<StringProperty *> *list, Node *node);
    int ReadElement(const Element *element, StringProperty *parent, Node *node);

    std::unique_ptr<Node> m_root;
    QString m_lastError;
};
