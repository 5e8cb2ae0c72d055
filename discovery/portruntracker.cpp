#include "portruntracker.h"

PortRunTracker::~PortRunTracker()
{
    std::unique_lock<std::mutex> lock(mutex);
    allFinished.wait(lock, [this] { return running == 0; });
}

void PortRunTracker::started()
{
    std::lock_guard<std::mutex> lock(mutex);
    ++running;
}

void PortRunTracker::finished()
{
    // Notified under the lock: the waiting destructor cannot free the tracker before this returns.
    std::lock_guard<std::mutex> lock(mutex);
    --running;
    allFinished.notify_all();
}
