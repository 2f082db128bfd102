#pragma once

#include <mutex>
#include <vector>

// Lets one thread end the blocking network waits of a stream that another thread drives: a
// host lookup, a connection being made, a write or a read. Once tripped it stays tripped.
class StreamAbort
{
public:
    StreamAbort() = default;
    ~StreamAbort();
    StreamAbort(const StreamAbort &) = delete;
    StreamAbort &operator=(const StreamAbort &) = delete;

    // Shuts every watched socket down, so the waits on it end at once; later waits do not
    // start. Safe from any thread.
    void Trip();
    bool Tripped() const;

    // Watches the socket `descriptor` until Forget: a trip shuts it down. Gives the handle to
    // hand to Forget, or -1 when already tripped or the socket cannot be watched (the caller
    // then gives up). The socket is watched through a duplicate of its own, so it may be
    // closed before Forget without a later trip reaching another socket that reuses the number.
    int Watch(int descriptor);
    void Forget(int handle);

private:
    mutable std::mutex m_mutex;
    bool m_tripped = false;
    std::vector<int> m_watched;
};
