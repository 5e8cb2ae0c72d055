#pragma once

#include <condition_variable>
#include <mutex>

// Counts the detached workers that still use a window. Its destructor, run as
// the window is destroyed, waits for them, so no worker outlives its window.
class PortRunTracker
{
public:
    PortRunTracker() = default;
    PortRunTracker(const PortRunTracker &) = delete;
    PortRunTracker &operator=(const PortRunTracker &) = delete;
    ~PortRunTracker();

    void started();
    // The worker's last use of the window; nothing of it may be touched after this.
    void finished();

private:
    std::mutex mutex;
    std::condition_variable allFinished;
    int running = 0;
};
