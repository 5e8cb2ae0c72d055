/*
 * Runs the one background thread that serves all open boards: boards are added and removed under a
 * mutex, and their descriptors sit in one epoll set together with an eventfd used to interrupt the
 * wait. Each round reads the ready channels, then either delivers queued events once the burst
 * window has passed or sleeps out the rest of the window. Every kHousekeepingMs the thread calls
 * keepAlive on each board. The thread starts with the first add and is joined, or detached, when
 * the last board goes, each run with its own ending flag.
 */
#include "ioloop.h"

#include "boardconnection.h"

#include <algorithm>
#include <chrono>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace zirvo {

namespace {

using Clock = std::chrono::steady_clock;

// Board keys must be nonzero so that the eventfd's entry can be told apart from them.
constexpr uint64_t kWakeKey = 0; // board keys start at 1
constexpr int kMaxReady = 64;

bool anyQueued(const std::vector<std::shared_ptr<BoardConnection>> &all)
{
    return std::any_of(all.begin(), all.end(), [](const auto &board) { return board->hasEvents(); });
}

// A full queue holds up its board's reading, and maybe a caller's answer behind its events.
bool anyFull(const std::vector<std::shared_ptr<BoardConnection>> &all)
{
    return std::any_of(all.begin(), all.end(), [](const auto &board) { return board->queueFull(); });
}

timespec timespecUntil(Clock::time_point when)
{
    // Clamped to zero so that ppoll never gets a negative time; with 1.5 ms left the result is {0,
    // 1500000}.
    const auto left = std::max(Clock::duration::zero(), when - Clock::now());
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    return {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

int msUntil(Clock::time_point when)
{
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(when - Clock::now()).count();
    // Rounded up so the wait cannot end just before the deadline and spin: 1 µs left waits 1 ms.
    return left <= 0 ? 0 : static_cast<int>((left + 999) / 1000);
}

} // namespace

IoLoop &IoLoop::instance()
{
    // Never destroyed, like the registry: its thread may be calling a callback at exit.
    static IoLoop *loop = new IoLoop;
    return *loop;
}

IoLoop::IoLoop() : epollFd_(::epoll_create1(EPOLL_CLOEXEC)), wakeFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    epoll_event wake{};
    wake.events = EPOLLIN;
    wake.data.u64 = kWakeKey;
    ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, wakeFd_, &wake);
}

void IoLoop::ensureRunning()
{
    if (thread_.joinable())
        return;
    // Each thread gets a fresh flag, so the stop flag of an older thread that is still finishing
    // never touches a new one.
    auto ending = std::make_shared<std::atomic<bool>>(false);
    ending_ = ending;
    thread_ = std::thread([this, ending] { run(*ending); });
}

void IoLoop::add(const std::shared_ptr<BoardConnection> &board)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Started under the lock, so two concurrent adds cannot both start a thread.
        ensureRunning();
        boards_.push_back(board);
    }
    // Wakes the loop, which may be blocked without a timeout, so that it sees the new board.
    wake();
}

// The thread ends with the last board, so that a library without open boards
// runs no code of its own and can be unloaded.
void IoLoop::remove(const BoardConnection *board)
{
    std::thread ending;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        boards_.erase(
            std::remove_if(boards_.begin(), boards_.end(), [board](const auto &b) { return b.get() == board; }),
            boards_.end());
        // Nothing more to do while boards remain or when no thread is running.
        if (!boards_.empty() || !thread_.joinable())
            return;
        *ending_ = true;
        ending = std::move(thread_);
    }
    wake();
    // A thread cannot join itself, which is the case when remove is called from a callback on the
    // loop's thread.
    if (ending.get_id() == std::this_thread::get_id())
        ending.detach(); // closed from a callback: the thread ends once it returns
    else
        ending.join();
}

void IoLoop::watch(int fd, uint64_t key)
{
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = key;
    ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &event);
}

void IoLoop::setReading(int fd, uint64_t key, bool reading)
{
    epoll_event event{};
    // A MOD without EPOLLIN keeps the descriptor registered, so reading can resume with another
    // MOD instead of adding it again.
    event.events = reading ? uint32_t(EPOLLIN) : 0u;
    event.data.u64 = key;
    ::epoll_ctl(epollFd_, EPOLL_CTL_MOD, fd, &event);
}

void IoLoop::unwatch(int fd) { ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr); }

void IoLoop::wake()
{
    const uint64_t one = 1;
    if (::write(wakeFd_, &one, sizeof one) < 0) {
        // The counter is full: the loop is due to wake anyway.
    }
}

void IoLoop::drainWake()
{
    uint64_t count = 0;
    // The eventfd is non-blocking, so this ends once the counter has been read.
    while (::read(wakeFd_, &count, sizeof count) > 0) {
    }
}

std::vector<std::shared_ptr<BoardConnection>> IoLoop::boards()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return boards_;
}

bool IoLoop::hasBoards()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return !boards_.empty();
}

void IoLoop::readReady(int ready, const void *events, const std::vector<std::shared_ptr<BoardConnection>> &all)
{
    const auto *list = static_cast<const epoll_event *>(events);
    for (int i = 0; i < ready; ++i) {
        const uint64_t key = list[i].data.u64;
        if (key == kWakeKey) {
            drainWake();
            continue;
        }
        // Boards are matched by key within this round's copy of the list; a key whose board was
        // removed meanwhile is skipped.
        const auto board = std::find_if(all.begin(), all.end(), [key](const auto &b) { return b->key() == key; });
        if (board != all.end())
            (*board)->readFromLoop();
    }
}

void IoLoop::run(const std::atomic<bool> &ending)
{
    const auto window = std::chrono::microseconds(delivery::kBurstWindowUs);
    Clock::time_point lastDelivery{};
    Clock::time_point nextHousekeeping = Clock::now() + std::chrono::milliseconds(delivery::kHousekeepingMs);
    bool queued = false;
    epoll_event events[kMaxReady];
    while (!ending) {
        int ready = 0;
        if (queued) {
            // Events wait for the burst: sleep out the window without waking
            // for every arrival, then read whatever came meanwhile at once.
            pollfd wake{wakeFd_, POLLIN, 0};
            const timespec left = timespecUntil(lastDelivery + window);
            // A wake during the window, such as a new board or a freed queue, ends the sleep
            // early.
            if ((left.tv_sec > 0 || left.tv_nsec > 0) && ::ppoll(&wake, 1, &left, nullptr) > 0)
                drainWake();
            // A zero timeout collects whatever arrived during the window without blocking.
            ready = ::epoll_wait(epollFd_, events, kMaxReady, 0);
        } else {
            // With no boards the wait is unlimited until the next wake; otherwise it ends at the
            // next housekeeping.
            ready = ::epoll_wait(epollFd_, events, kMaxReady, hasBoards() ? msUntil(nextHousekeeping) : -1);
        }
        // A copy, so the loop's work and callbacks run without holding the mutex while boards are
        // added or removed.
        const std::vector<std::shared_ptr<BoardConnection>> all = boards();
        readReady(ready, events, all);
        queued = anyQueued(all);
        // With the last delivery long past, an event goes out at once; a second event 300 µs after
        // that delivery waits about 700 µs more, unless a full queue forces delivery early.
        if (queued && (Clock::now() >= lastDelivery + window || anyFull(all))) {
            lastDelivery = Clock::now();
            for (const auto &board : all)
                board->deliverQueued();
            // Reading resumes only after every board has delivered, so any queue that was full now
            // has room.
            for (const auto &board : all)
                board->resumeReading(); // what a full queue held back
            queued = anyQueued(all);
        }
        if (Clock::now() >= nextHousekeeping) {
            for (const auto &board : all)
                board->keepAlive();
            // Scheduled from now, so a slow round delays the next housekeeping rather than
            // bunching rounds together.
            nextHousekeeping = Clock::now() + std::chrono::milliseconds(delivery::kHousekeepingMs);
        }
    }
}

} // namespace zirvo
