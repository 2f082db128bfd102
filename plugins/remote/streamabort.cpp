/*
 * Keeps duplicates of the watched sockets under one mutex. Watch makes the duplicate, and Trip
 * sets the flag and shuts every duplicate down, which ends waits on the original because both name
 * one socket. Forget or the destructor closes the duplicates.
 */
#include "streamabort.h"

#include <algorithm>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

StreamAbort::~StreamAbort()
{
    for (const int handle : m_watched)
        ::close(handle);
}

void StreamAbort::Trip()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tripped = true;
    for (const int handle : m_watched)
        ::shutdown(handle, SHUT_RDWR);
}

bool StreamAbort::Tripped() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_tripped;
}

int StreamAbort::Watch(int descriptor)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_tripped || descriptor < 0)
        return -1;
    const int handle = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (handle >= 0)
        m_watched.push_back(handle);
    return handle;
}

void StreamAbort::Forget(int handle)
{
    if (handle < 0)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto at = std::find(m_watched.begin(), m_watched.end(), handle);
    if (at == m_watched.end())
        return;
    m_watched.erase(at);
    ::close(handle);
}
