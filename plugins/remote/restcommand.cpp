/*
 * Owns copies of every text it is given. Each addition pushes a new node at the head of its list,
 * and the destructor frees all three lists through FreeList.
 */
#include "restcommand.h"

#include "commonhelpers.h"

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

// Takes the list by reference and leaves it null, so after ClearAnswers the command has no answers
// and later additions start afresh.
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

// The three Add methods share one rule: a null input gives 0x10000 and adds nothing.
int RestCommand::AddParameter(const char *name, const char *value)
{
    if (!name || !value)
        return 0x10000;
    m_parameters = new Pair{NewText(name), NewText(value), m_parameters};
    return 0;
}

int RestCommand::AddHeader(const char *name, const char *value)
{
    if (!name || !value)
        return 0x10000;
    m_headers = new Pair{NewText(name), NewText(value), m_headers};
    return 0;
}

int RestCommand::AddAnswer(const char *key, const char *value, int length)
{
    if (!value || length < 0)
        return 0x10000;
    // The value is copied with the given length; the key may be null for a raw answer.
    m_answers = new Pair{NewText(key), NewText(value, size_t(length)), m_answers};
    return 0;
}

void RestCommand::ClearAnswers()
{
    FreeList(m_answers);
}
