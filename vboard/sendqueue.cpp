/*
 * Queues outgoing bytes under two FIFO lists, one for answer frames and one for line events, each
 * entry with the time it becomes due. takeDue drains due answers first, then due events, up to a
 * byte budget. The caller can wait until nextDueMs. When the event list reaches its capacity,
 * foldEvents merges it down to one event per group before the new event is added.
 */
#include "sendqueue.h"

#include <algorithm>
#include <map>
#include <vector>

void SendQueue::pushAnswer(const QByteArray &bytes, qint64 dueMs)
{
    answers_.push_back({bytes, dueMs});
    answerBytes_ += bytes.size();
}

void SendQueue::pushEvent(const LineEvent &event, qint64 dueMs)
{
    // Folding happens before the push, so the new event is never merged with those already queued.
    if (static_cast<int>(events_.size()) >= eventCapacity_)
        foldEvents();
    events_.push_back({event, dueMs});
}

QByteArray SendQueue::takeDue(qint64 nowMs, qint64 maxBytes)
{
    QByteArray bytes;
    // The first due answer is always taken even when larger than maxBytes, so an oversized frame
    // cannot stall the queue; later ones must fit.
    while (!answers_.empty() && answers_.front().dueMs <= nowMs
           && (bytes.isEmpty() || bytes.size() + answers_.front().bytes.size() <= maxBytes)) {
        bytes += answers_.front().bytes;
        answerBytes_ -= answers_.front().bytes.size();
        answers_.pop_front();
    }
    // Events come only after every due answer, and never ahead of an answer that is not yet due.
    // Like answers, the first one is taken whatever its size.
    while (!events_.empty() && events_.front().dueMs <= nowMs && bytes.size() < maxBytes) {
        const QByteArray frame = eventFrameBytes(events_.front().event);
        if (!bytes.isEmpty() && bytes.size() + frame.size() > maxBytes)
            break;
        bytes += frame;
        events_.pop_front();
    }
    return bytes;
}

qint64 SendQueue::nextDueMs() const
{
    if (isEmpty())
        return -1;
    if (answers_.empty())
        return events_.front().dueMs;
    if (events_.empty())
        return answers_.front().dueMs;
    return std::min(answers_.front().dueMs, events_.front().dueMs);
}

// One event per group: from the words before its first queued change to those
// after its last, carrying the last one's frame number and due time. The
// groups keep the order of their last changes.
void SendQueue::foldEvents()
{
    struct Folded {
        Event event;
        std::size_t lastPosition;
    };
    std::map<uint16_t, Folded> byGroup;
    for (std::size_t position = 0; position < events_.size(); ++position) {
        const Event &queued = events_[position];
        // The first event of a group is copied whole; later ones overwrite only inputs, outputs,
        // frame and due time, leaving its other fields from the first.
        const auto [found, first] = byGroup.try_emplace(queued.event.group, Folded{queued, position});
        if (first)
            continue;
        ++foldedEvents_;
        Folded &folded = found->second;
        folded.event.event.inputs = queued.event.inputs;
        folded.event.event.outputs = queued.event.outputs;
        folded.event.event.frame = queued.event.frame;
        folded.event.dueMs = queued.dueMs;
        folded.lastPosition = position;
    }
    std::vector<Folded> kept;
    for (const auto &entry : byGroup)
        kept.push_back(entry.second);
    // Queued A1, B1, A2 fold to B then A, because A's last change came after B's.
    std::sort(kept.begin(), kept.end(),
              [](const Folded &a, const Folded &b) { return a.lastPosition < b.lastPosition; });
    events_.clear();
    for (const Folded &folded : kept)
        events_.push_back(folded.event);
}
