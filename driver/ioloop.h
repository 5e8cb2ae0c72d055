// The library's one I/O thread: it reads every open board's channel (epoll),
// keeps each board alive (pings, silence, reconnection) and calls the event
// callbacks. Events that arrive while events are flowing are collected for up
// to kBurstWindowUs and then delivered back to back, board by board, so that a
// receiver that wakes per call (a queued signal to a window's thread) wakes
// once per burst rather than once per event. A lone event after a quiet spell
// is delivered at once. Answers never go through here: a caller reads its own
// (BoardConnection::request), so they wait for no window.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zirvo {

class BoardConnection;

namespace delivery {
// Events that come within this of the last delivery wait for the next one.
constexpr int kBurstWindowUs = 1000;
// Housekeeping period (pings, silence, reconnection) when nothing else wakes the loop.
constexpr int kHousekeepingMs = 100;
} // namespace delivery

class IoLoop
{
public:
    static IoLoop &instance();

    // Serves board (housekeeping and delivery) until remove; starts the thread on first use.
    void add(const std::shared_ptr<BoardConnection> &board);
    void remove(const BoardConnection *board);

    // The loop reads fd for the board with key while reading is on. It is
    // switched off while a caller reads the channel itself or while the
    // board's event queue is full, which leaves the bytes to the transport's
    // flow control.
    void watch(int fd, uint64_t key);
    void setReading(int fd, uint64_t key, bool reading);
    void unwatch(int fd);

    // Has the loop look at every board's queue and paused channel again.
    void wake();

private:
    IoLoop();
    void ensureRunning();
    void run(const std::atomic<bool> &ending);
    std::vector<std::shared_ptr<BoardConnection>> boards();
    bool hasBoards();
    void readReady(int ready, const void *events, const std::vector<std::shared_ptr<BoardConnection>> &all);
    void drainWake();

    std::mutex mutex_;
    std::vector<std::shared_ptr<BoardConnection>> boards_;
    const int epollFd_;
    const int wakeFd_;
    std::thread thread_;
    std::shared_ptr<std::atomic<bool>> ending_; // the running thread's own: a new one may start before it has ended
};

} // namespace zirvo
