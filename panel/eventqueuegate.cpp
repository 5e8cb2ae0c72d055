#include "eventqueuegate.h"

#include <chrono>

namespace {

// Events taken by every panel of the window: the window is draining its
// queue as long as this moves, whichever panel's events it is at.
std::atomic<uint64_t> windowProgress{0};

} // namespace

void EventQueueGate::enter()
{
    if (queued_.fetch_add(1, std::memory_order_relaxed) < kQueuedLimit)
        return;
    if (std::this_thread::get_id() == windowThread_)
        return;
    if (windowProgress.load(std::memory_order_relaxed) == stalledAt_.load(std::memory_order_relaxed))
        return; // the window is held elsewhere, perhaps by this thread
    waitForWindow();
}

void EventQueueGate::waitForWindow()
{
    std::unique_lock<std::mutex> lock(mutex_);
    waiting_ = true;
    uint64_t seen = windowProgress.load(std::memory_order_relaxed);
    while (!closed_ && queued_.load() > kResumeLevel) {
        if (drained_.wait_for(lock, std::chrono::milliseconds(kStallMs)) != std::cv_status::timeout)
            continue;
        const uint64_t now = windowProgress.load(std::memory_order_relaxed);
        if (now == seen) {
            stalledAt_ = now;
            break;
        }
        seen = now;
    }
    waiting_ = false;
}

void EventQueueGate::taken()
{
    windowProgress.fetch_add(1, std::memory_order_relaxed);
    if (queued_.fetch_sub(1) - 1 != kResumeLevel || !waiting_.load())
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    drained_.notify_all();
}

void EventQueueGate::close()
{
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    drained_.notify_all();
}
