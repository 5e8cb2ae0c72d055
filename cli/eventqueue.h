// Board events handed from the library's thread to the command's: the
// callback only stamps and queues, the command prints.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

struct BoardEvent {
    std::chrono::system_clock::time_point arrived;
    uint16_t group = 0;
    uint32_t inputs = 0;
    uint32_t outputs = 0;
    uint32_t inputsLast = 0;
    uint32_t outputsLast = 0;
    uint8_t frame = 0;
};

class EventQueue
{
public:
    // At most capacity events wait; later ones are dropped (and counted), so a
    // reader that cannot keep up costs frames, which the frame counter shows, not memory.
    explicit EventQueue(std::size_t capacity);

    // The board library's callback; user is the queue.
    static void callback(void *user, uint16_t comno, uint16_t group, uint32_t inputs, uint32_t outputs,
                         uint32_t inputsLast, uint32_t outputsLast, uint8_t frame);

    // The waiting events, after waiting up to timeout for the first.
    std::vector<BoardEvent> take(std::chrono::milliseconds timeout);
    uint64_t dropped() const;

private:
    void push(const BoardEvent &event);

    const std::size_t capacity_;
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<BoardEvent> events_;
    uint64_t dropped_ = 0;
};
