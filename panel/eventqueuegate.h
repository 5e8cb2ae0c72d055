#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// Holds a board library's thread back while the window's thread is behind
// with one panel's events. Each event is a queued signal, and the window's
// queue has no bound of its own; held back, the events wait in the library,
// whose queue is bounded and which then leaves the board to the transport's
// flow control.
//
// The window's thread may itself be waiting for the held thread: a request
// reads its answer behind the events the library holds. So the gate opens
// once the window has taken no event of any panel for kStallMs, and stays
// open until the window takes one again; a wait can delay the window's
// request by that long but never deadlock it.
class EventQueueGate
{
public:
    // Events posted to the window and not yet taken, above which the library waits.
    static constexpr int kQueuedLimit = 2048;
    // The library goes on once the window has brought them down to this.
    static constexpr int kResumeLevel = kQueuedLimit / 2;
    // Time without any event taken after which the window counts as held elsewhere.
    static constexpr int kStallMs = 5;

    // Before one event is posted: on a library's thread, waits while the
    // window is behind; on the window's own thread, which cannot wait for
    // itself, only counts it.
    void enter();
    // The window's thread, as it takes one event.
    void taken();
    // No wait from now on: the panel is going.
    void close();

    int queued() const { return queued_.load(std::memory_order_relaxed); }

private:
    void waitForWindow();

    // The thread that made the gate: the window's.
    const std::thread::id windowThread_ = std::this_thread::get_id();
    std::atomic<int> queued_{0};
    std::atomic<bool> waiting_{false};
    // The window's progress at which it was found held; the gate stays open until it moves on.
    std::atomic<uint64_t> stalledAt_{UINT64_MAX};
    std::mutex mutex_;
    std::condition_variable drained_;
    bool closed_ = false;
};
