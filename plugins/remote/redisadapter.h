#pragma once

#include "protocoladapter.h"
#include "rediscommand.h"

class RedisReply;

// Encoder of requests (arrays of bulk strings) and incremental decoder of replies in the
// Redis serialization protocol, version 2. The decoder trusts nothing it is given: every
// length and position is checked before use, and a malformed reply gives 0x300000.
class RedisAdapter : public ProtocolAdapter<RedisCommand>
{
public:
    enum { MaxDepth = 3 };

    RedisAdapter() = default;
    ~RedisAdapter() override;
    RedisAdapter(const RedisAdapter &) = delete;
    RedisAdapter &operator=(const RedisAdapter &) = delete;

    int Encode(char *buffer, unsigned *length, const RedisCommand *command) override;
    int Decode(const char *data, int *length, RedisCommand *command) override;
    int Reset() override;

private:
    int fail(int *length, long long position);

    RedisReply *m_current = nullptr;
    RedisReply *m_stack[MaxDepth] = {};
    int m_top = -1;
    bool m_failed = false;
};
