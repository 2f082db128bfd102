#pragma once

// Holds the engine's jobs right before their admission check asks the page
// (qGlyphEngine::SetPageCheckPause(&AdmissionGate::Pause)) until the test opens the gate:
// work that stays queued or running for as long as a test needs it to.

#include <chrono>
#include <condition_variable>
#include <mutex>

struct AdmissionGate
{
    std::mutex mutex;
    std::condition_variable changed;
    bool reached = false;
    bool open = false;

    static AdmissionGate &Instance()
    {
        static AdmissionGate gate;
        return gate;
    }
    // On the worker: waits for the gate to open.
    static void Pause()
    {
        AdmissionGate &gate = Instance();
        std::unique_lock<std::mutex> lock(gate.mutex);
        gate.reached = true;
        gate.changed.notify_all();
        gate.changed.wait(lock, [&gate] { return gate.open; });
    }
    void Reset()
    {
        std::lock_guard<std::mutex> lock(mutex);
        reached = open = false;
    }
    // Whether a job waits at the gate (or passed it).
    bool Reached()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return reached;
    }
    bool WaitReached(int seconds = 30)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(seconds), [this] { return reached; });
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }
};
