#include "xmlprovider.h"

#include "stringproperty.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTextCodec>
#include <QXmlStreamReader>

#include <cstring>
#include "savefile.h"

const char *const XMLProvider::ProviderName = "XMLProvider";

struct XMLProvider::Node
{
    const char *tag = nullptr;
    CreateCallback create = nullptr;
    ReadCallback read = nullptr;
    WriteCallback write = nullptr;
    std::vector<std::unique_ptr<Node>> children;
};

// One element of a parsed file. The whole file is parsed before any callback runs, so a
// malformed file reads nothing at all.
struct XMLProvider::Element
{
    QString name;
    std::vector<std::pair<QString, QString>> attributes;
    std::vector<std::unique_ptr<Element>> children;
    bool hasRaw = false; // the first content node was a CDATA section
    bool plainTextFirst = false;
    QString raw;
};

namespace {

const char AppPrefix[] = "${app}";

// QString::fromUtf8 takes a leading U+FEFF for a byte-order mark and drops it; in a value
// it is a character like any other, however many there are.
QString FromUtf8(const char *data, int size = -1)
{
    static QTextCodec *const codec = QTextCodec::codecForMib(106);
    if (size < 0)
        size = int(std::strlen(data));
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return codec->toUnicode(data, size, &state);
}

QString ResolveAppPath(const char *path)
{
    const size_t prefix = sizeof(AppPrefix) - 1;
    if (std::strncmp(path, AppPrefix, prefix) == 0)
        return QCoreApplication::applicationDirPath() + FromUtf8(path + prefix);
    return FromUtf8(path);
}

// QString::fromUcs4 would take a lone U+FEFF for a byte-order mark and drop it.
void AppendCodePoint(QString &out, uint c)
{
    if (QChar::requiresSurrogates(c)) {
        out.append(QChar(QChar::highSurrogate(c)));
        out.append(QChar(QChar::lowSurrogate(c)));
    } else {
        out.append(QChar(ushort(c)));
    }
}

bool IsXmlChar(uint c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF)
           || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Names are written with ASCII letters, digits, "_", "-" and "." only. Parsers disagree on
// which other characters a name may hold (the XML editions differ), so everything else is
// escaped.
bool IsPlainNameChar(uint c, bool first)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_')
        return true;
    return !first && ((c >= '0' && c <= '9') || c == '-' || c == '.');
}

int HexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Parses "_x" + 4 or 8 hex digits + "_" at pos; returns its length, 0 when there is none.
int EscapeAt(const QString &name, int pos, uint *code)
{
    if (pos + 1 >= name.size() || name.at(pos) != QLatin1Char('_')
        || name.at(pos + 1) != QLatin1Char('x'))
        return 0;
    for (int digits : {4, 8}) {
        const int end = pos + 2 + digits;
        if (end >= name.size() || name.at(end) != QLatin1Char('_'))
            continue;
        uint value = 0;
        bool ok = true;
        for (int i = pos + 2; i < end && ok; ++i) {
            const int h = HexValue(name.at(i));
            ok = h >= 0;
            value = (value << 4) | uint(h < 0 ? 0 : h);
        }
        if (ok && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF)) {
            *code = value;
            return digits + 3;
        }
    }
    return 0;
}

void AppendEscape(QString &out, uint code)
{
    out += QLatin1String("_x");
    out += QString::number(code, 16).toUpper().rightJustified(code > 0xFFFF ? 8 : 4,
                                                              QLatin1Char('0'));
    out += QLatin1Char('_');
}

// Text for an attribute value or a CDATA section: characters XML cannot carry are dropped
// (a stray control character must never make a file unreadable).
QString XmlSafeText(const char *utf8)
{
    const QString text = FromUtf8(utf8);
    const QVector<uint> codes = text.toUcs4();
    QString out;
    out.reserve(text.size());
    for (uint c : codes) {
        if (IsXmlChar(c))
            AppendCodePoint(out, c);
    }
    return out;
}

void AppendAttributeValue(QByteArray &out, const QString &value)
{
    QString escaped;
    escaped.reserve(value.size() + 8);
    for (QChar c : value) {
        switch (c.unicode()) {
        case '&':
            escaped += QLatin1String("&amp;");
            break;
        case '<':
            escaped += QLatin1String("&lt;");
            break;
        case '>':
            escaped += QLatin1String("&gt;");
            break;
        case '"':
            escaped += QLatin1String("&quot;");
            break;
        // Kept as references: a parser turns literal white space in attributes into blanks.
        case '\t':
            escaped += QLatin1String("&#9;");
            break;
        case '\n':
            escaped += QLatin1String("&#10;");
            break;
        case '\r':
            escaped += QLatin1String("&#13;");
            break;
        default:
            escaped += c;
        }
    }
    out += escaped.toUtf8();
}

void AppendCData(QByteArray &out, const QString &text)
{
    // "]]>" would end the section early: split it across two sections. A carriage return
    // would be read back as a line feed, so it travels as a character reference between
    // sections; the reader joins the pieces again.
    QByteArray body = text.toUtf8();
    body.replace("]]>", "]]]]><![CDATA[>");
    body.replace("\r", "]]>&#13;<![CDATA[");
    out += "<![CDATA[";
    out += body;
    out += "]]>";
}

// Strict UTF-8 check, refusing NUL too: Qt's decoders silently replace malformed bytes, which would
// let a damaged file read as something else.
bool IsValidUtf8(const QByteArray &data)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data.constData());
    const auto *end = p + data.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c == 0)
            return false; // no XML text may hold it, and keys and values end at it
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra;
        uint code;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        if ((extra == 2 && code < 0x800) || (extra == 3 && code < 0x10000) || code > 0x10FFFF
            || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        p += extra + 1;
    }
    return true;
}

// Qt's parser compares every attribute of an element with all the others before handing it
// over, so an element with a huge number of attributes would take minutes. A quick scan
// adds up the squared attribute counts of the start tags and refuses files above a budget
// that real files never come near.
bool AttributeWorkWithinBudget(const QByteArray &data)
{
    const qint64 budget = qint64(XMLProvider::MaxAttributeWork);
    const char *p = data.constData();
    const char *end = p + data.size();
    qint64 work = 0;
    auto skipPast = [&](const char *marker) {
        const int length = int(std::strlen(marker));
        const int at = data.indexOf(marker, int(p - data.constData()));
        p = at < 0 ? end : data.constData() + at + length;
    };
    while (p < end) {
        if (*p != '<') {
            ++p;
            continue;
        }
        if (end - p >= 4 && std::memcmp(p, "<!--", 4) == 0) {
            skipPast("-->");
        } else if (end - p >= 9 && std::memcmp(p, "<![CDATA[", 9) == 0) {
            skipPast("]]>");
        } else if (end - p >= 2 && (p[1] == '?' || p[1] == '!')) {
            skipPast(">");
        } else {
            qint64 count = 0;
            for (++p; p < end && *p != '>'; ++p) {
                if (*p == '"' || *p == '\'') {
                    const char quote = *p;
                    for (++p; p < end && *p != quote; ++p) {
                    }
                } else if (*p == '=') {
                    ++count;
                }
            }
            work += count * count;
            if (work > budget)
                return false;
        }
    }
    return true;
}

std::unique_ptr<XMLProvider::Element> ParseDocument(const QString &text)
{
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    std::unique_ptr<XMLProvider::Element> root;
    std::vector<XMLProvider::Element *> stack;
    int elements = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            // No document type and no entity of its own: nothing is expanded and nothing
            // outside the file is ever read.
            return nullptr;
        case QXmlStreamReader::StartElement: {
            if (int(stack.size()) >= XMLProvider::MaxDepth || ++elements > XMLProvider::MaxElements)
                return nullptr;
            auto element = std::make_unique<XMLProvider::Element>();
            element->name = reader.name().toString();
            const QXmlStreamAttributes attributes = reader.attributes();
            element->attributes.reserve(attributes.size());
            for (const QXmlStreamAttribute &a : attributes)
                element->attributes.emplace_back(a.qualifiedName().toString(),
                                                 a.value().toString());
            XMLProvider::Element *raw = element.get();
            if (stack.empty()) {
                if (root)
                    return nullptr;
                root = std::move(element);
            } else {
                XMLProvider::Element *parent = stack.back();
                parent->children.push_back(std::move(element));
            }
            stack.push_back(raw);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (stack.empty())
                return nullptr;
            stack.pop_back();
            break;
        case QXmlStreamReader::Characters: {
            if (stack.empty())
                break;
            XMLProvider::Element *current = stack.back();
            if (!current->children.empty())
                break;
            if (current->hasRaw) {
                current->raw += reader.text();
            } else if (!current->plainTextFirst) {
                if (reader.isCDATA()) {
                    current->hasRaw = true;
                    current->raw = reader.text().toString();
                } else if (!reader.isWhitespace()) {
                    current->plainTextFirst = true;
                }
            }
            break;
        }
        default:
            break;
        }
    }
    if (reader.hasError() || !root || !stack.empty())
        return nullptr;
    return root;
}

} // namespace

XMLProvider::XMLProvider()
    : DBProvider(ProviderName)
    , m_root(std::make_unique<Node>())
{
    m_root->tag = ProviderName;
}

XMLProvider::~XMLProvider() = default;

QString XMLProvider::EncodeName(const std::string &key)
{
    if (key.empty())
        return QStringLiteral("_x0000_");
    const QVector<uint> codes = FromUtf8(key.data(), int(key.size())).toUcs4();
    QString out;
    for (int i = 0; i < codes.size(); ++i) {
        const uint c = codes.at(i);
        // An underscore before "x" is escaped itself, so decoding is never ambiguous.
        const bool escapeUnderscore = c == '_' && i + 1 < codes.size() && codes.at(i + 1) == 'x';
        if (!escapeUnderscore && IsPlainNameChar(c, i == 0))
            AppendCodePoint(out, c);
        else
            AppendEscape(out, c);
    }
    return out;
}

std::string XMLProvider::DecodeName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (int i = 0; i < name.size();) {
        uint code = 0;
        const int length = EscapeAt(name, i, &code);
        if (length > 0) {
            if (code != 0)
                AppendCodePoint(out, code);
            i += length;
        } else {
            out.append(name.at(i));
            ++i;
        }
    }
    return out.toUtf8().toStdString();
}

XMLProvider::Node *XMLProvider::FindNode(Node *from, const char *tag) const
{
    if (!from || !tag)
        return nullptr;
    if (from->tag && std::strcmp(from->tag, tag) == 0)
        return from;
    for (const auto &child : from->children) {
        if (Node *found = FindNode(child.get(), tag))
            return found;
    }
    return nullptr;
}

int XMLProvider::Register(const char *parentTag, const char *tag, CreateCallback create,
                          ReadCallback read, WriteCallback write)
{
    if (!parentTag || !tag)
        return 0x10000;
    // Every node bearing the parent tag gets the new child, the root included.
    std::vector<Node *> parents;
    std::vector<Node *> pending{m_root.get()};
    while (!pending.empty()) {
        Node *node = pending.back();
        pending.pop_back();
        if (std::strcmp(node->tag, parentTag) == 0)
            parents.push_back(node);
        for (const auto &child : node->children)
            pending.push_back(child.get());
    }
    if (parents.empty())
        return NotFound;
    for (Node *parent : parents) {
        auto node = std::make_unique<Node>();
        node->tag = tag;
        node->create = create;
        node->read = read;
        node->write = write;
        parent->children.push_back(std::move(node));
    }
    return 0;
}

int XMLProvider::WriteElement(QByteArray &out, std::list<StringProperty *> *list, Node *node)
{
    if (!node || !list)
        return 0;
    // Bags marked "DEL" are deleted once the whole list is written: a bag that occurs twice
    // in a list is then written twice but deleted once.
    std::vector<StringProperty *> written;
    for (StringProperty *bag : *list) {
        if (!bag)
            continue;
        out += "\n<";
        out += node->tag;

        // The bag stays as it is: "RAW" becomes the CDATA text but is kept, since writing is
        // also how the project is compared with its file. A "DEL" bag goes once written.
        QString raw;
        char *value = nullptr;
        const bool hasRaw = bag->Get(StringProperty::RawKey, value) == 0;
        if (hasRaw)
            raw = XmlSafeText(value);
        const bool deleteBag = bag->Remove(StringProperty::DelKey) == 0;

        for (const auto &entry : *bag) {
            if (entry.first == StringProperty::RawKey)
                continue;
            const QString name = EncodeName(entry.first);
            // Parsers cap name lengths (Qt at 4 KiB): a longer name would make the whole
            // file unreadable, so such a key, which the program never makes, is left out.
            if (name.size() > MaxNameLength)
                continue;
            out += ' ';
            out += name.toUtf8();
            out += "=\"";
            AppendAttributeValue(out, XmlSafeText(entry.second));
            out += '"';
        }

        QByteArray children;
        for (const auto &child : node->children) {
            if (!node->write)
                break;
            std::list<StringProperty *> *childList = node->write(bag, child->tag);
            if (childList)
                WriteElement(children, childList, child.get());
        }

        if (!hasRaw && children.isEmpty()) {
            out += "/>";
        } else {
            out += '>';
            if (hasRaw)
                AppendCData(out, raw);
            out += children;
            if (!children.isEmpty())
                out += '\n';
            out += "</";
            out += node->tag;
            out += '>';
        }
        if (deleteBag)
            written.push_back(bag);
    }
    delete list;
    for (StringProperty *bag : written)
        delete bag;
    return 0;
}

int XMLProvider::Save(const char *path, const char *tag)
{
    return Save(path, tag, nullptr);
}

int XMLProvider::Save(const char *path, const char *tag, QByteArray *written)
{
    m_lastError.clear();
    Node *node = FindNode(m_root.get(), tag);
    if (!node)
        return NotFound;
    if (!path || !*path)
        return FileError;

    // The new content goes to a temporary file beside the target, is flushed to disk and
    // only then renamed over the old file: a failed save never costs the old file.
    QSaveFile file(ResolveAppPath(path));
    if (!file.open(QIODevice::WriteOnly)) {
        m_lastError = file.errorString();
        return FileError;
    }

    QByteArray out;
    SaveData(tag, &out);
    if (file.write(out) != out.size()) {
        m_lastError = file.errorString();
        return FileError;
    }
    if (!CommitSaveFile(file, &m_lastError))
        return FileError;

    // A temporary file an older version of the program left behind is of no use any more.
    const QString stale = file.fileName() + QStringLiteral(".tmp");
    if (QFile::exists(stale))
        QFile::remove(stale);
    if (written)
        *written = std::move(out);
    return 0;
}

int XMLProvider::SaveData(const char *tag, QByteArray *out)
{
    Node *node = FindNode(m_root.get(), tag);
    if (!node)
        return NotFound;
    QByteArray body;
    if (node->write)
        WriteElement(body, node->write(nullptr, node->tag), node);
    *out = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<";
    *out += ProviderName;
    if (body.isEmpty()) {
        *out += "/>\n";
    } else {
        *out += '>';
        *out += body;
        *out += "\n</";
        *out += ProviderName;
        *out += ">\n";
    }
    return 0;
}

int XMLProvider::Load(const char *path, const char *tag)
{
    if (!path)
        return FileError;
    if (!FindNode(m_root.get(), tag))
        return NotFound;
    QFile file(FromUtf8(path));
    if (!file.open(QIODevice::ReadOnly))
        return FileError;
    if (file.size() > MaxFileSize)
        return InvalidFile;
    const QByteArray data = file.readAll();
    file.close();
    return LoadData(data, tag);
}

int XMLProvider::LoadData(const QByteArray &data, const char *tag)
{
    if (!FindNode(m_root.get(), tag))
        return NotFound;
    const bool bom = data.startsWith("\xEF\xBB\xBF");
    const QByteArray bytes = bom ? data.mid(3) : data;
    if (!IsValidUtf8(bytes) || !AttributeWorkWithinBudget(bytes))
        return InvalidFile;
    // Decoded here, so an encoding declaration cannot make the parser read it differently.
    const std::unique_ptr<Element> root = ParseDocument(FromUtf8(bytes.constData(), bytes.size()));
    if (!root)
        return InvalidFile;
    return ReadElement(root.get(), nullptr, m_root.get());
}

int XMLProvider::ReadElement(const Element *element, StringProperty *parent, Node *node)
{
    if (!node || !element)
        return 0;
    if (element->name != QLatin1String(node->tag))
        return 0;

    StringProperty *bag = parent;
    if (node->create) {
        bag = node->create(parent);
        if (!bag)
            return NotFound;
        for (const auto &attribute : element->attributes) {
            const std::string key = DecodeName(attribute.first);
            // "DEL" would make a later save delete a bag its owner still holds, and "RAW"
            // only ever comes from the element's CDATA text: neither is taken from a file.
            if (key == StringProperty::DelKey || key == StringProperty::RawKey)
                continue;
            bag->Set(key, attribute.second.toUtf8().constData());
        }
    }
    if (bag && element->hasRaw && element->children.empty())
        bag->Set(StringProperty::RawKey, element->raw.toUtf8().constData());

    int result = 0;
    for (const auto &child : element->children) {
        for (const auto &childNode : node->children)
            result |= ReadElement(child.get(), bag, childNode.get());
    }
    if (node->read)
        node->read(bag, parent);
    return result;
}
