#pragma once

#include <QByteArray>
#include <mutex>

// The account client's login token, shared with the remote translator. The translator copies
// it under the lock, so a re-login or logout on another thread never frees the text a request
// is still using.
class LoginToken
{
public:
    void Set(const char *token);
    void Clear();
    // False (and out emptied) when nobody is logged in.
    bool Copy(QByteArray *out) const;
    bool IsSet() const;

private:
    mutable std::mutex m_mutex;
    QByteArray m_token;
    bool m_set = false;
};
