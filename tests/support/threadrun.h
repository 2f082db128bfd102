#pragma once

// Test helpers that run work on threads of their own. Each hand-over is a thread start or
// join, which the thread sanitizer sees; waits on Qt's pool and futures it does not (Debian's
// Qt is not built for it).

#include <atomic>
#include <thread>
#include <type_traits>
#include <utility>

// Runs work on a new thread and returns its result once the thread has ended.
template<class Work> auto RunOnThread(Work &&work) -> decltype(work())
{
    using Result = decltype(work());
    if constexpr (std::is_void_v<Result>) {
        std::thread thread(std::forward<Work>(work));
        thread.join();
    } else {
        Result result{};
        std::thread thread([&] { result = work(); });
        thread.join();
        return result;
    }
}

// Work running on a thread of its own; Finished() can be polled (say by QTest::qWaitFor)
// while the calling thread goes on with its events. The destructor waits for the thread.
template<class Result> class ThreadRun
{
public:
    template<class Work>
    explicit ThreadRun(Work work)
        : m_thread([this, work] {
            m_result = work();
            m_finished.store(true);
        })
    {
    }
    ~ThreadRun() { Wait(); }
    ThreadRun(const ThreadRun &) = delete;
    ThreadRun &operator=(const ThreadRun &) = delete;

    bool Finished() const { return m_finished.load(); }
    // Waits for the thread and gives its result.
    Result Wait()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_result;
    }

private:
    Result m_result{};
    std::atomic<bool> m_finished{false};
    std::thread m_thread; // last: started once the members above exist
};
