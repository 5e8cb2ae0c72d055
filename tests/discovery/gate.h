#pragma once
// Holds a worker thread at one point until the test lets it through, so that the
// test can act while a run is known to be in progress.

#include <condition_variable>
#include <mutex>

class Gate
{
public:
    // Worker side: announce the arrival, then wait until the gate is open.
    void pass()
    {
        std::unique_lock<std::mutex> lock(mutex);
        arrivals = true;
        opened.wait(lock, [this] { return isOpen; });
    }

    bool hasArrival() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return arrivals;
    }

    void open()
    {
        std::lock_guard<std::mutex> lock(mutex);
        isOpen = true;
        opened.notify_all();
    }

private:
    mutable std::mutex mutex;
    std::condition_variable opened;
    bool arrivals = false;
    bool isOpen = false;
};
