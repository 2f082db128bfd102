/*
 * Builds a request from a name and a list of arguments, checking each argument before storing it,
 * and keeps the reply once one is set. The typed overloads all go through the RedisArgument
 * overload, so its checks apply to every argument.
 */
#include "rediscommand.h"
#include "redisreply.h"

RedisCommand::RedisCommand(const char *name)
    : m_name(name ? name : "")
{
}

RedisCommand::~RedisCommand() = default;

int RedisCommand::AddArgument(const RedisArgument &argument)
{
    // Strings need text, and Bytes need text and a length of at least 0. Any other type gives
    // 0x10000 and leaves the list unchanged. Integers are stored without checks.
    switch (argument.type) {
    case RedisArgument::Integer:
        break;
    case RedisArgument::String:
        if (!argument.text)
            return 0x10000;
        break;
    case RedisArgument::Bytes:
        if (!argument.text || argument.length < 0)
            return 0x10000;
        break;
    default:
        return 0x10000;
    }
    m_arguments.push_back(argument);
    return 0;
}

int RedisCommand::AddArgument(int value)
{
    return AddArgument(RedisArgument{RedisArgument::Integer, value, nullptr, 0});
}

int RedisCommand::AddArgument(const char *text)
{
    return AddArgument(RedisArgument{RedisArgument::String, 0, text, 0});
}

int RedisCommand::AddArgument(const char *bytes, int length)
{
    return AddArgument(RedisArgument{RedisArgument::Bytes, 0, bytes, length});
}

void RedisCommand::SetReply(RedisReply *reply)
{
    // Takes ownership of the reply and deletes any reply set before.
    m_reply.reset(reply);
}
