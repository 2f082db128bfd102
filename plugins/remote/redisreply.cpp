/*
 * Frees the node's text and each element, and so their subtrees, in turn.
 */
#include "redisreply.h"

RedisReply::~RedisReply()
{
    delete[] text;
    for (RedisReply *e : elements)
        delete e;
}
