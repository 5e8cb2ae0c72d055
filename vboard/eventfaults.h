// Faults in a board's stream of events: the next N lost or sent twice, the
// next two swapped. The frame counter counts every event, so a lost one shows
// as a gap and a doubled one as a repeated number.
#pragma once

#include "lineevent.h"

#include <functional>
#include <optional>

class EventFaults
{
public:
    using Send = std::function<void(const LineEvent &)>;

    void lose(int count) { toLose_ = count; }
    void duplicate(int count) { toDuplicate_ = count; }
    void swapNextTwo() { swapping_ = true; }
    void clear();

    // Passes one event on through send as the faults say.
    void pass(const LineEvent &event, const Send &send);

private:
    int toLose_ = 0;
    int toDuplicate_ = 0;
    bool swapping_ = false;
    std::optional<LineEvent> held_;
};
