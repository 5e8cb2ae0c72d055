/*
 * Applies pending faults to each event in a fixed order: losing first, then a pending swap holding
 * one event back, then doubling.
 */
#include "eventfaults.h"

#include <utility>

void EventFaults::clear()
{
    toLose_ = 0;
    toDuplicate_ = 0;
    swapping_ = false;
    held_.reset();
}

void EventFaults::pass(const LineEvent &event, const Send &send)
{
    if (toLose_ > 0) {
        --toLose_;
        return;
    }
    if (swapping_ && !held_) {
        held_ = event; // sent after the next one
        return;
    }
    const int copies = toDuplicate_ > 0 ? 2 : 1;
    if (toDuplicate_ > 0)
        --toDuplicate_;
    for (int i = 0; i < copies; ++i)
        send(event);
    if (held_) {
        swapping_ = false;
        // The held event follows the one just sent, so with a swap pending A then B arrive as B,
        // A.
        send(*std::exchange(held_, std::nullopt));
    }
}
