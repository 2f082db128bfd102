#pragma once

#include <cstddef>
#include <vector>

// One node of a decoded reply tree.
class RedisReply
{
public:
    enum Type { Unread = 0, Integer = 1, Bulk = 3, Array = 4, Error = 5, Status = 6, Null = 7 };

    RedisReply() = default;
    ~RedisReply();
    RedisReply(const RedisReply &) = delete;
    RedisReply &operator=(const RedisReply &) = delete;

    int type = Unread;
    long long integer = 0;
    // Bulk, error and status texts, zero-terminated; length excludes the terminator.
    char *text = nullptr;
    int length = 0;
    // Arrays: the announced element count, and the elements read so far (all of them once
    // the array is complete).
    int count = 0;
    std::vector<RedisReply *> elements;

    bool isArray() const { return type == Array; }
    bool isBulk() const { return type == Bulk; }
    bool isInteger() const { return type == Integer; }
    // Element i of a complete array, or null.
    const RedisReply *element(int i) const
    {
        return (type == Array && i >= 0 && std::size_t(i) < elements.size())
                   ? elements[std::size_t(i)]
                   : nullptr;
    }
};
