#include "restcommand.h"

#include <cstring>

namespace {

char *Copy(const char *text, int length)
{
    char *copy = new char[size_t(length) + 1];
    std::memcpy(copy, text, size_t(length));
    copy[length] = 0;
    return copy;
}

char *Copy(const char *text)
{
    return Copy(text, int(std::strlen(text)));
}

} // namespace

RestCommand::RestCommand(int method, int format, int protocol)
    : m_method(method)
    , m_format(format)
    , m_protocol(protocol)
{
}

RestCommand::~RestCommand()
{
    FreeList(m_parameters);
    FreeList(m_headers);
    FreeList(m_answers);
}

void RestCommand::FreeList(Pair *&list)
{
    while (list) {
        Pair *next = list->next;
        delete[] list->name;
        delete[] list->value;
        delete list;
        list = next;
    }
}

int RestCommand::AddParameter(const char *name, const char *value)
{
    if (!name || !value)
        return 0x10000;
    m_parameters = new Pair{Copy(name), Copy(value), m_parameters};
    return 0;
}

int RestCommand::AddHeader(const char *name, const char *value)
{
    if (!name || !value)
        return 0x10000;
    m_headers = new Pair{Copy(name), Copy(value), m_headers};
    return 0;
}

int RestCommand::AddAnswer(const char *key, const char *value, int length)
{
    if (!value || length < 0)
        return 0x10000;
    m_answers = new Pair{key ? Copy(key) : nullptr, Copy(value, length), m_answers};
    return 0;
}

void RestCommand::ClearAnswers()
{
    FreeList(m_answers);
}
