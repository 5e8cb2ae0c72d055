/*
 * Hands events from the library's callback thread to the command thread under one mutex. push
 * appends an event, or counts a drop when the queue is full. take waits for the first event, then
 * swaps out the whole batch, leaving the queue empty.
 */
#include "eventqueue.h"

EventQueue::EventQueue(std::size_t capacity) : capacity_(capacity) {}

void EventQueue::callback(void *user, uint16_t, uint16_t group, uint32_t inputs, uint32_t outputs, uint32_t inputsLast,
                          uint32_t outputsLast, uint8_t frame)
{
    if (user)
        static_cast<EventQueue *>(user)->push(
            {std::chrono::system_clock::now(), group, inputs, outputs, inputsLast, outputsLast, frame});
}

void EventQueue::push(const BoardEvent &event)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (events_.size() >= capacity_) {
            ++dropped_;
            return;
        }
        events_.push_back(event);
    }
    // Notifying after the lock is released lets the woken reader take the mutex at once.
    arrived_.notify_one();
}

std::vector<BoardEvent> EventQueue::take(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(mutex_);
    arrived_.wait_for(lock, timeout, [this] { return !events_.empty(); });
    std::vector<BoardEvent> taken;
    taken.swap(events_);
    return taken;
}

uint64_t EventQueue::dropped() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return dropped_;
}
