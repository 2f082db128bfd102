#pragma once

#include <memory>
#include <vector>

class RedisReply;

// One argument of a request.
struct RedisArgument
{
    enum Type { Integer = 1, String = 2, Bytes = 3 };
    int type;
    int integer;      // Integer
    const char *text; // String (zero-terminated) or Bytes; not owned
    int length;       // Bytes
};

// A request to the translation server and, once received, its reply. Texts are not copied:
// they must live until the command has been sent.
class RedisCommand
{
public:
    explicit RedisCommand(const char *name);
    ~RedisCommand();
    RedisCommand(const RedisCommand &) = delete;
    RedisCommand &operator=(const RedisCommand &) = delete;

    int AddArgument(const RedisArgument &argument);
    int AddArgument(int value);
    int AddArgument(const char *text);
    int AddArgument(const char *bytes, int length);

    const char *GetName() const { return m_name; }
    int GetArgumentCount() const { return int(m_arguments.size()); }
    const RedisArgument &GetArgument(int i) const { return m_arguments[size_t(i)]; }

    const RedisReply *GetReply() const { return m_reply.get(); }
    bool HasReply() const { return m_reply != nullptr; }
    void SetReply(RedisReply *reply);

private:
    const char *m_name;
    std::vector<RedisArgument> m_arguments;
    std::unique_ptr<RedisReply> m_reply;
};
