// Feeds arbitrary bytes to the reply decoder, whole and in two pieces the way the receive loop
// does, and encodes a command built from the same bytes.
#include "redisadapter.h"
#include "rediscommand.h"
#include "redisreply.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Visits the reply tree down to depth 8 and reads every text to its terminator.
void walk(const RedisReply *r, int depth)
{
    if (!r || depth > 8)
        return;
    if (r->text)
        (void)std::strlen(r->text);
    for (int i = 0; i < r->count; ++i)
        walk(r->element(i), depth + 1);
}

// Feeds bytes 0..cut first and then cut..size, as the receive loop does. Decode reports in length
// how many bytes it consumed; those bytes leave pending, and the rest is kept for the next piece.
void decodeInPieces(const char *data, int size, int cut)
{
    RedisAdapter adapter;
    RedisCommand command("X");
    std::vector<char> pending;
    const int pieces[2][2] = {{0, cut}, {cut, size}};
    for (const auto &p : pieces) {
        pending.insert(pending.end(), data + p[0], data + p[1]);
        int length = int(pending.size());
        const int result = adapter.Decode(pending.data(), &length, &command);
        // The consumed count must lie between zero and the bytes pending.
        if (length < 0 || size_t(length) > pending.size())
            __builtin_trap();
        pending.erase(pending.begin(), pending.begin() + length);
        // Only result 0x100000 moves on to the second piece; any other result ends decoding.
        if (result != 0x100000)
            break;
    }
    walk(command.GetReply(), 0);
    adapter.Reset();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    const char *bytes = reinterpret_cast<const char *>(data);
    const int n = int(size);
    // Decoded once as a single piece and once split in half: size 10 gives pieces 0..5 and 5..10.
    decodeInPieces(bytes, n, n);
    decodeInPieces(bytes, n, n / 2);

    // Encoding: arguments cut from the input, strings zero-terminated by a copy.
    std::vector<char> text(bytes, bytes + size);
    text.push_back(0);
    // The command name is the input up to its first zero byte, taken from the terminated copy.
    RedisCommand command(text.data());
    // Up to 64 steps, each adding a four-byte integer and the bytes from i to the end of the
    // input.
    for (size_t i = 0; i + 4 <= size && i < 256; i += 4) {
        int value;
        std::memcpy(&value, bytes + i, sizeof(value));
        command.AddArgument(value);
        command.AddArgument(bytes + i, int(size - i));
    }
    RedisAdapter adapter;
    unsigned length = 0;
    // The sizing call must return 0x100000 before the real encode is tried. That encode must then
    // succeed and report no more than the size it was given.
    if (adapter.Encode(nullptr, &length, &command) == 0x100000) {
        std::vector<char> out(length);
        unsigned given = length;
        if (adapter.Encode(out.data(), &given, &command) != 0 || given > length)
            __builtin_trap();
    }
    return 0;
}
