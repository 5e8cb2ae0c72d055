// What a board has yet to send to one client, as a real board's finite
// buffers hold it: answers (and fault bytes) in order, never dropped, and
// events in a bounded queue. When the event queue is full it keeps only the
// latest state of each group, so a client that reads too slowly sees a jump
// in the frame counter instead of the board's memory growing.
// Every item leaves no earlier than its due time (the link's latency).
#pragma once

#include "lineevent.h"

#include <QByteArray>

#include <deque>

class SendQueue
{
public:
    explicit SendQueue(int eventCapacity = kDefaultEventCapacity) : eventCapacity_(eventCapacity) {}

    // About 0.1 s of events at 40,000 a second: a reader that is held up briefly loses none.
    static constexpr int kDefaultEventCapacity = 4096;

    void setEventCapacity(int events) { eventCapacity_ = events; }
    void pushAnswer(const QByteArray &bytes, qint64 dueMs);
    void pushEvent(const LineEvent &event, qint64 dueMs);

    // The frames due at nowMs, answers first, as whole frames of at most
    // maxBytes in all (but at least one frame); empty when none is due.
    QByteArray takeDue(qint64 nowMs, qint64 maxBytes);

    bool isEmpty() const { return answers_.empty() && events_.empty(); }
    // The earliest due time of what is queued; -1 when empty.
    qint64 nextDueMs() const;
    qint64 answerBytes() const { return answerBytes_; }
    int eventCount() const { return static_cast<int>(events_.size()); }
    // Events folded into a later one of their group since the start.
    quint64 foldedEvents() const { return foldedEvents_; }
    void clearEvents() { events_.clear(); }

private:
    struct Answer {
        QByteArray bytes;
        qint64 dueMs;
    };
    struct Event {
        LineEvent event;
        qint64 dueMs;
    };

    void foldEvents();

    int eventCapacity_;
    std::deque<Answer> answers_;
    std::deque<Event> events_;
    qint64 answerBytes_ = 0;
    quint64 foldedEvents_ = 0;
};
