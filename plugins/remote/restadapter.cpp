/*
 * Turns a RestCommand's parameter list into percent-encoded text for Encode, and an answer body
 * into the command's answer entries for Decode. Decode picks XML, JSON or raw by the command's
 * format. The XML and JSON decoders feed an Entries counter that refuses entries once keys and
 * values together pass MaxAnswerBytes. On that refusal the partial answers are cleared and
 * 0x100000 returned; malformed documents also give 0x100000.
 */
#include "restadapter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QXmlStreamReader>

#include <cstring>
#include <vector>

namespace {

// Name and value are each encoded exactly once: everything but the unreserved characters
// becomes %XX of its UTF-8 bytes, so "+", "%", "&", "=" and spaces arrive as they were.
QByteArray Encoded(const char *text)
{
    return QUrl::toPercentEncoding(QString::fromUtf8(text));
}

// The answer entries of one decode, kept within RestAdapter::MaxAnswerBytes.
class Entries
{
public:
    explicit Entries(RestCommand *command)
        : m_command(command)
    {
    }

    // Counts before adding, so the entry that pushes the total past the limit is refused rather
    // than stored; key "id" with value "600" adds 5 bytes. Also false when AddAnswer fails.
    bool Add(const QByteArray &key, const QByteArray &value)
    {
        m_bytes += size_t(key.size()) + size_t(value.size());
        if (m_bytes > RestAdapter::MaxAnswerBytes)
            return false;
        return m_command->AddAnswer(key.constData(), value.constData(), value.size()) == 0;
    }

private:
    RestCommand *m_command;
    size_t m_bytes = 0;
};

// Strings give their UTF-8, numbers and booleans their compact JSON text, and null gives an empty
// value; objects and arrays are walked by WalkJson instead.
QByteArray JsonText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString().toUtf8();
    case QJsonValue::Double:
    case QJsonValue::Bool: {
        // The value as the JSON text writes it: 600, 1.5, true.
        QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        // Strips the brackets of the one-element array: "[1.5]" (5 bytes) becomes mid(1, 3),
        // "1.5".
        return text.mid(1, text.size() - 2);
    }
    default:
        return QByteArray();
    }
}

// Flattens nested objects depth-first into key/value entries. Objects inside arrays are walked
// too, other array elements are skipped, and the key holding an object or array gives no entry
// itself. Stops at the first refused entry.
bool WalkJson(const QJsonObject &object, Entries *entries)
{
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QJsonValue value = it.value();
        if (value.isObject()) {
            if (!WalkJson(value.toObject(), entries))
                return false;
        } else if (value.isArray()) {
            for (const QJsonValue &element : value.toArray()) {
                if (element.isObject() && !WalkJson(element.toObject(), entries))
                    return false;
            }
        } else if (!entries->Add(it.key().toUtf8(), JsonText(value))) {
            return false;
        }
    }
    return true;
}

int DecodeJson(const QByteArray &data, RestCommand *command)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // Text that is not JSON gives 0x100000 before any entry is added, so there is nothing to
    // clear.
    if (error.error != QJsonParseError::NoError || document.isNull())
        return 0x100000;
    Entries entries(command);
    // A top-level array is valid JSON but yields no entries, and the call still returns 0.
    if (document.isObject() && !WalkJson(document.object(), &entries)) {
        command->ClearAnswers();
        return 0x100000;
    }
    return 0;
}

// Each element with text gives (tag, the text of all its descendants joined), in document
// order. The texts go into one buffer; an element's text is the stretch written between its
// start and its end, so nesting costs no copies and no recursion.
int DecodeXml(const QByteArray &data, RestCommand *command)
{
    struct Element
    {
        QByteArray tag;
        int start;
        int end;
    };
    std::vector<Element> elements;
    std::vector<size_t> open;
    QByteArray text;
    QXmlStreamReader reader(data);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            open.push_back(elements.size());
            // An end of -1 marks an element not yet closed; the final loop skips it, since -1 is
            // never above its start.
            elements.push_back({reader.qualifiedName().toUtf8(), text.size(), -1});
            break;
        case QXmlStreamReader::EndElement:
            if (!open.empty()) {
                // An element's stretch ends where the text stands when it closes, so it covers its
                // own text and all nested text. For example, <a>x<b>y</b></a> gives b = "y" (1 to
                // 2) and a = "xy" (0 to 2).
                elements[open.back()].end = text.size();
                open.pop_back();
            }
            break;
        case QXmlStreamReader::Characters:
            // Whitespace between elements is layout, not text.
            if (!open.empty() && (reader.isCDATA() || !reader.isWhitespace()))
                text += reader.text().toUtf8();
            // This bounds only the joined text; the copies made for nested elements are bounded
            // later by Entries.
            if (text.size() > RestAdapter::MaxAnswerBytes)
                return 0x100000;
            break;
        default:
            break;
        }
    }
    // A document the reader rejects, or one with no element at all, is not XML of the asked
    // format.
    if (reader.hasError() || elements.empty())
        return 0x100000;
    Entries entries(command);
    for (const Element &element : elements) {
        // Empty and unclosed elements give no entry.
        if (element.end <= element.start)
            continue;
        if (!entries.Add(element.tag, text.mid(element.start, element.end - element.start))) {
            command->ClearAnswers();
            return 0x100000;
        }
    }
    return 0;
}

} // namespace

// Joins name=value with '&' in list order, which is the reverse of addition: adding a=1 then b=2
// gives "b=2&a=1". For GET a non-empty result gets a leading '?' so it can follow a URL; other
// methods get the bare form body.
QByteArray RestAdapter::EncodeParameters(const RestCommand *command)
{
    QByteArray text;
    for (const RestCommand::Pair *p = command->Parameters(); p; p = p->next) {
        if (!text.isEmpty())
            text += '&';
        text += Encoded(p->name) + '=' + Encoded(p->value);
    }
    if (command->GetMethod() == RestCommand::Get && !text.isEmpty())
        text.prepend('?');
    return text;
}

int RestAdapter::Encode(char *buffer, unsigned *length, const RestCommand *command)
{
    // A null length or command gives 0x10000.
    if (!length || !command)
        return 0x10000;
    const QByteArray text = EncodeParameters(command);
    // When the buffer is too small or missing, *length reports the size needed with 0x100000, so a
    // caller can ask for the size first. No terminating null is written.
    if (*length < unsigned(text.size()) || !buffer) {
        *length = unsigned(text.size());
        return 0x100000;
    }
    std::memcpy(buffer, text.constData(), size_t(text.size()));
    *length = unsigned(text.size());
    return 0;
}

int RestAdapter::Decode(const char *data, int *length, RestCommand *command)
{
    if (!command || !length)
        return 0x10000;
    // A command that already holds answers is left as it is, and the call succeeds.
    if (command->Answers())
        return 0;
    if (!data || *length <= 0)
        return 0x100000;
    const QByteArray body(data, *length);
    switch (command->GetFormat()) {
    case RestCommand::Xml:
        return DecodeXml(body, command);
    case RestCommand::Json:
        return DecodeJson(body, command);
    default:
        // Raw and any other format store the whole body as one entry with a null key.
        return command->AddAnswer(nullptr, body.constData(), body.size()) == 0 ? 0 : 0x100000;
    }
}
