/*
 * Encodes commands as Redis protocol arrays of bulk strings and decodes replies bit by bit as
 * bytes arrive. Decode keeps its progress between calls: m_current is the element being read,
 * m_stack[0..m_top] holds the arrays still waiting for elements, and m_failed stays set after a
 * protocol error. A finished reply goes to the command, and the adapter keeps no reference to it.
 * Reset drops the partial state and clears the failure.
 */
#include "redisadapter.h"
#include "commonhelpers.h"
#include "redisreply.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// Position of the CR of the first CR LF at or after from, or -1.
long long findLineEnd(const char *data, long long from, long long end)
{
    // memchr searches only up to end - 1, so data[i + 1] can always be read. A CR that is not
    // followed by LF is passed over, and the search goes on after it.
    for (long long i = from; i + 1 < end; ++i) {
        const void *cr = std::memchr(data + i, '\r', size_t(end - 1 - i));
        if (!cr)
            return -1;
        i = static_cast<const char *>(cr) - data;
        if (data[i + 1] == '\n')
            return i;
    }
    return -1;
}

// An integer reply: optional sign, then decimal digits; anything else reads as -1.
long long parseInteger(const char *text, long long size)
{
    long long i = 0;
    bool negative = false;
    if (i < size && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == size)
        return -1;
    // The limit is one larger for negatives, so "-9223372036854775808" still parses.
    const unsigned long long limit = (unsigned long long)LLONG_MAX + (negative ? 1 : 0);
    unsigned long long value = 0;
    for (; i < size; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        const unsigned digit = unsigned(text[i] - '0');
        // This holds exactly when value * 10 + digit stays within limit, so the check itself
        // cannot overflow.
        if (value > (limit - digit) / 10)
            return -1;
        value = value * 10 + digit;
    }
    // The negation is done in unsigned arithmetic, which avoids signed overflow at the lowest
    // value.
    return negative ? (long long)(0ULL - value) : (long long)value;
}

// A length in a bulk or array header: -1 (null) or 0 .. INT_MAX; false for anything else.
bool parseLength(const char *text, long long size, long long *value)
{
    // "-1" is the only negative length accepted; "-2" fails below.
    if (size == 2 && text[0] == '-' && text[1] == '1') {
        *value = -1;
        return true;
    }
    // Ten digits at most, so the value fits in a long long before it is compared with INT_MAX.
    // "2147483648" is rejected by that comparison.
    if (size <= 0 || size > 10)
        return false;
    long long v = 0;
    for (long long i = 0; i < size; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        v = v * 10 + (text[i] - '0');
    }
    if (v > INT_MAX)
        return false;
    *value = v;
    return true;
}

int decimalLength(int value)
{
    char digits[16];
    // snprintf returns the number of characters the value needs, which is its decimal length.
    return std::snprintf(digits, sizeof(digits), "%d", value);
}

int decimalLength(unsigned long long value)
{
    char digits[24];
    return std::snprintf(digits, sizeof(digits), "%llu", value);
}

} // namespace

RedisAdapter::~RedisAdapter()
{
    // Frees any partly decoded reply still held.
    Reset();
}

int RedisAdapter::Encode(char *buffer, unsigned *length, const RedisCommand *command)
{
    if (!length || !command)
        return 0x10000;
    const char *name = command->GetName();
    const unsigned long long nameLength = std::strlen(name);
    const int count = command->GetArgumentCount();

    // The customary estimate, raised to the exact size when that is larger (long headers).
    unsigned long long estimate = nameLength + 12;
    // The exact size of the name's part. For "GET" with the one argument "k" it comes to 13 + 7 =
    // 20 bytes, the length of "*2\r\n$3\r\nGET\r\n$1\r\nk\r\n". The estimate for that command is
    // 28.
    unsigned long long exact = 1 + decimalLength((unsigned long long)count + 1) + 2 + 1
                               + decimalLength(nameLength) + 2 + nameLength + 2;
    for (int i = 0; i < count; ++i) {
        const RedisArgument &a = command->GetArgument(i);
        unsigned long long size = 0;
        switch (a.type) {
        case RedisArgument::Integer:
            size = decimalLength(a.integer);
            estimate += 12 + 16;
            break;
        case RedisArgument::String:
            size = std::strlen(a.text);
            estimate += 12 + size;
            break;
        default:
            size = (unsigned long long)a.length;
            estimate += 12 + size;
            break;
        }
        exact += 1 + decimalLength(size) + 2 + size + 2;
    }
    // The buffer must hold the larger of the two, but *length later reports only the bytes
    // actually written.
    const unsigned long long needed = estimate > exact ? estimate : exact;
    if (needed > UINT_MAX)
        return 0x10000;
    // A null buffer is treated like one that is too small: the caller learns the size and calls
    // again.
    if (!buffer || *length < needed) {
        *length = unsigned(needed);
        return 0x100000;
    }

    char *out = buffer;
    out += std::sprintf(out, "*%d\r\n$%llu\r\n", count + 1, nameLength);
    std::memcpy(out, name, size_t(nameLength));
    out += nameLength;
    *out++ = '\r';
    *out++ = '\n';
    for (int i = 0; i < count; ++i) {
        const RedisArgument &a = command->GetArgument(i);
        char digits[16];
        const char *bytes;
        size_t size;
        if (a.type == RedisArgument::Integer) {
            // Integers go out as bulk strings of their decimal text, so 42 is sent as
            // "$2\r\n42\r\n".
            size = size_t(std::snprintf(digits, sizeof(digits), "%d", a.integer));
            bytes = digits;
        } else if (a.type == RedisArgument::String) {
            size = std::strlen(a.text);
            bytes = a.text;
        } else {
            // Counted bytes are copied as counted: a zero byte inside them is data.
            size = size_t(a.length);
            bytes = a.text;
        }
        out += std::sprintf(out, "$%zu\r\n", size);
        if (size)
            std::memcpy(out, bytes, size);
        out += size;
        *out++ = '\r';
        *out++ = '\n';
    }
    *length = unsigned(out - buffer);
    return 0;
}

int RedisAdapter::fail(int *length, long long position)
{
    // The failure sticks: every later Decode returns 0x300000 and consumes nothing until Reset.
    m_failed = true;
    *length = int(position);
    return 0x300000;
}

int RedisAdapter::Decode(const char *data, int *length, RedisCommand *command)
{
    if (!length)
        return 0x10000;
    if (!command) {
        *length = 0;
        return 0x10000;
    }
    // A command that already holds a reply takes no more bytes, and the bytes stay for the next
    // command.
    if (command->HasReply()) {
        *length = 0;
        return 0;
    }
    // Null data or a non-positive length counts as no bytes, so Decode just reports that it needs
    // more.
    const long long end = (data && *length > 0) ? *length : 0;
    if (m_failed) {
        *length = 0;
        return 0x300000;
    }
    long long pos = 0;
    for (;;) {
        if (!m_current)
            m_current = new RedisReply;
        RedisReply *node = m_current;

        // The type byte is consumed once and stored in the node. A resumed call gets data that
        // starts after it, and goes straight to the line.
        if (node->type == RedisReply::Unread) {
            if (pos >= end) {
                *length = int(pos);
                return 0x100000;
            }
            switch (data[pos]) {
            case ':':
                node->type = RedisReply::Integer;
                break;
            case '$':
                node->type = RedisReply::Bulk;
                break;
            case '*':
                node->type = RedisReply::Array;
                break;
            case '+':
                node->type = RedisReply::Status;
                break;
            case '-':
                node->type = RedisReply::Error;
                break;
            // An unknown type byte is not consumed, and the node stays in m_current until Reset
            // frees it.
            default:
                node->type = RedisReply::Error;
                node->text = NewText("Protocol error", 14);
                node->length = 14;
                return fail(length, pos);
            }
            ++pos;
        }

        const long long lineEnd = findLineEnd(data, pos, end);
        if (lineEnd < 0) {
            *length = int(pos);
            return 0x100000;
        }
        const char *line = data + pos;
        const long long lineSize = lineEnd - pos;

        switch (node->type) {
        case RedisReply::Integer:
            node->integer = parseInteger(line, lineSize);
            pos = lineEnd + 2;
            break;
        case RedisReply::Status:
        case RedisReply::Error:
            node->text = NewText(line, size_t(lineSize));
            node->length = int(lineSize);
            pos = lineEnd + 2;
            break;
        case RedisReply::Bulk: {
            long long size = 0;
            if (!parseLength(line, lineSize, &size))
                return fail(length, pos);
            if (size < 0) {
                node->type = RedisReply::Null;
                pos = lineEnd + 2;
                break;
            }
            // Header, the bytes and their two closing bytes must all be here.
            const long long elementEnd = lineEnd + 2 + size + 2;
            // For example, with "$5\r\nhel" only the "$" is consumed, and the next call must start
            // with "5\r\nhello\r\n".
            if (elementEnd > end) {
                *length = int(pos);
                return 0x100000;
            }
            node->text = NewText(data + lineEnd + 2, size_t(size));
            node->length = int(size);
            pos = elementEnd;
            break;
        }
        case RedisReply::Array: {
            long long size = 0;
            if (!parseLength(line, lineSize, &size))
                return fail(length, pos);
            pos = lineEnd + 2;
            if (size < 0) {
                node->type = RedisReply::Null;
                break;
            }
            node->count = int(size);
            if (size > 0) {
                // Nesting is capped at MaxDepth open arrays, which keeps m_stack within its
                // bounds.
                if (m_top + 1 >= MaxDepth)
                    return fail(length, pos);
                // Room grows as elements arrive, so a large announced count costs nothing
                // until its elements are really here.
                node->elements.reserve(size_t(size < 64 ? size : 64));
                m_stack[++m_top] = node;
                m_current = nullptr;
                // The array header is complete, so its first element is read next. An empty array
                // falls through and completes at once as an element.
                continue;
            }
            break;
        }
        default:
            return fail(length, pos);
        }

        // The element is complete: store it in the open arrays, closing those that fill up.
        RedisReply *element = node;
        m_current = nullptr;
        bool replyDone = true;
        // Closing one array may fill its parent too. For "*2\r\n:1\r\n:2\r\n" the second integer
        // fills the array, the stack empties, and 12 bytes are reported as consumed.
        while (m_top >= 0) {
            RedisReply *array = m_stack[m_top];
            array->elements.push_back(element);
            if (array->elements.size() < size_t(array->count)) {
                replyDone = false;
                break;
            }
            m_stack[m_top--] = nullptr;
            element = array;
        }
        if (replyDone) {
            // Bytes after the reply are left unconsumed for the next command.
            command->SetReply(element);
            *length = int(pos);
            return 0;
        }
    }
}

int RedisAdapter::Reset()
{
    delete m_current;
    m_current = nullptr;
    // Arrays still open are not yet stored in their parents: each is freed on its own.
    for (int i = 0; i <= m_top; ++i) {
        delete m_stack[i];
        m_stack[i] = nullptr;
    }
    m_top = -1;
    // Clearing the failure lets the adapter decode again from a fresh reply.
    m_failed = false;
    return 0;
}
