// Where bench_event_path's events come from: the recording fake fed by threads
// of the benchmark (bench_event_path), or the network library against virtual
// boards (bench_event_path_net). Both note each event a panel's callback gets,
// so that the words a panel shows can be traced back to when they arrived.
#pragma once

#include "zirvo_board.h"

#include <QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

inline int64_t benchNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The events that reached one board's panel callback, numbered from 1. Only
// the watched board keeps the time of each (a ring of the latest ones); every
// board keeps its last words.
class DeliveredEvents
{
public:
    static constexpr int ringBits = 18;
    static constexpr uint32_t ringMask = (1u << ringBits) - 1;

    struct Words {
        uint32_t inputs = 0;
        uint32_t outputs = 0;
        uint8_t frame = 0;
        bool operator==(const Words &o) const { return inputs == o.inputs && outputs == o.outputs && frame == o.frame; }
    };

    void watch() { ring_ = std::vector<Entry>(1u << ringBits); }

    // One writer: the thread that calls the board's callback.
    void note(uint32_t inputs, uint32_t outputs, uint8_t frame)
    {
        const uint32_t seq = last_.load(std::memory_order_relaxed) + 1;
        if (!ring_.empty()) {
            Entry &entry = ring_[seq & ringMask];
            entry.atNs.store(benchNowNs(), std::memory_order_relaxed);
            entry.words.store(uint64_t(inputs) << 32 | outputs, std::memory_order_relaxed);
            entry.frame.store(frame, std::memory_order_relaxed);
        }
        lastWords_.store(uint64_t(inputs) << 32 | outputs, std::memory_order_relaxed);
        last_.store(seq, std::memory_order_release);
    }

    uint32_t lastSeq() const { return last_.load(std::memory_order_acquire); }
    uint32_t lastInputs() const { return uint32_t(lastWords_.load(std::memory_order_relaxed) >> 32); }
    uint32_t lastOutputs() const { return uint32_t(lastWords_.load(std::memory_order_relaxed)); }

    // The first event after `after` (up to lastSeq, within the ring) with these
    // words, or 0.
    uint32_t find(uint32_t after, const Words &shown) const
    {
        const uint32_t last = lastSeq();
        const uint32_t first = last > ringMask ? std::max(after + 1, last - ringMask) : after + 1;
        for (uint32_t seq = first; seq <= last && seq != 0; ++seq) {
            if (wordsOf(seq) == shown)
                return seq;
        }
        return 0;
    }
    int64_t arrivedNs(uint32_t seq) const { return ring_[seq & ringMask].atNs.load(std::memory_order_relaxed); }

private:
    struct Entry {
        std::atomic<int64_t> atNs{0};
        std::atomic<uint64_t> words{0};
        std::atomic<uint8_t> frame{0};
    };
    Words wordsOf(uint32_t seq) const
    {
        const Entry &entry = ring_[seq & ringMask];
        const uint64_t words = entry.words.load(std::memory_order_relaxed);
        return {uint32_t(words >> 32), uint32_t(words), entry.frame.load(std::memory_order_relaxed)};
    }

    std::vector<Entry> ring_;
    std::atomic<uint32_t> last_{0};
    std::atomic<uint64_t> lastWords_{0};
};

class EventSource
{
public:
    virtual ~EventSource() = default;

    // "fake" or "net", as the benchmark's lines name it.
    virtual const char *library() const = 0;
    // The rates run when none is given; 0 asks for the highest the source can.
    virtual std::vector<int> defaultRates() const = 0;
    virtual std::vector<int> defaultBoardCounts() const = 0;
    // The rate as the line prints it (the highest one as a number of its own).
    virtual int shownRate(int rate) const { return rate; }

    // Opens boards 0 … boards-1, ready for their panels; the events start here
    // or with start(). An empty result is success.
    virtual QString open(int boards, int rate) = 0;
    // How many calls of the library's open that took, or -1 when it does not open boards.
    virtual int openAttempts() const { return -1; }
    virtual void start() = 0;
    // Ends the events; afterwards no more reach the callbacks.
    virtual void stop() = 0;

    DeliveredEvents &delivered(int comno) { return delivered_[comno]; }

protected:
    std::vector<DeliveredEvents> delivered_ = std::vector<DeliveredEvents>(ZIRVO_MAX_BOARDS);
};

std::unique_ptr<EventSource> makeEventSource();
