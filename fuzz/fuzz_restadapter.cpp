// Feeds arbitrary bytes to the REST answer decoder in each answer format (the first byte
// chooses it), and checks that parameters built from the same bytes survive the encoding:
// a server that percent-decodes the query gets back exactly what was added.
#include "restadapter.h"
#include "restcommand.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

void Decode(int format, const char *data, int size)
{
    RestAdapter adapter;
    RestCommand command(RestCommand::Get, format, 0);
    int length = size;
    const int result = adapter.Decode(data, &length, &command);
    size_t total = 0;
    for (const RestCommand::Pair *p = command.Answers(); p; p = p->next) {
        if (p->name)
            total += std::strlen(p->name);
        total += std::strlen(p->value);
    }
    if (result != 0 && command.Answers())
        __builtin_trap(); // a refused answer leaves no entries behind
    if (total > size_t(RestAdapter::MaxAnswerBytes))
        __builtin_trap();
    if (format == RestCommand::Raw && result == 0 && size > 0
        && std::memcmp(command.Answers()->value, data, std::strlen(command.Answers()->value)) != 0)
        __builtin_trap();
}

void RoundTrip(const char *data, int size)
{
    // Zero bytes end C strings: split the input there into names and values.
    QList<QByteArray> texts = QByteArray(data, size).split('\0');
    if (texts.size() % 2)
        texts.append(QByteArray());
    RestCommand command(RestCommand::Post, RestCommand::Xml, 0);
    for (int i = 0; i < texts.size(); i += 2)
        command.AddParameter(texts.at(i).constData(), texts.at(i + 1).constData());
    const QByteArray encoded = RestAdapter::EncodeParameters(&command);
    const QList<QByteArray> items = encoded.split('&');
    if (items.size() != texts.size() / 2)
        __builtin_trap();
    // The list runs in reverse order of addition.
    for (int i = 0; i < items.size(); ++i) {
        const QByteArray &item = items.at(i);
        const int equals = item.indexOf('=');
        const int pair = 2 * (items.size() - 1 - i);
        if (equals < 0
            || QByteArray::fromPercentEncoding(item.left(equals))
                   != QString::fromUtf8(texts.at(pair)).toUtf8()
            || QByteArray::fromPercentEncoding(item.mid(equals + 1))
                   != QString::fromUtf8(texts.at(pair + 1)).toUtf8())
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    if (size < 1 || size > 1 << 20)
        return 0;
    const char *data = reinterpret_cast<const char *>(bytes) + 1;
    const int length = int(size - 1);
    Decode(bytes[0] % 3, data, length);
    if (length < 4096)
        RoundTrip(data, length);
    return 0;
}
