/*
 * Holds the login token behind a mutex, so every read and write happens under the lock.
 */
#include "logintoken.h"

void LoginToken::Set(const char *token)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_token = QByteArray(token ? token : "");
    // Set(nullptr) acts as Clear, while an empty string counts as logged in.
    m_set = token != nullptr;
}

void LoginToken::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_token.clear();
    m_set = false;
}

bool LoginToken::Copy(QByteArray *out) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    *out = m_set ? QByteArray(m_token.constData(), m_token.size()) : QByteArray();
    return m_set;
}

bool LoginToken::IsSet() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_set;
}
