// Events from the recording fake: one thread per board calls its callback at
// the rate, with the event's number as the input word, so that the words a
// panel shows name the event.
#include "eventsource.h"
#include "fakeboardlib.h"

#include <thread>

namespace {

class FakeSource : public EventSource
{
public:
    // stop() runs here so each feed thread is told to end and joined before the vector is
    // destroyed; destroying a std::thread that can still be joined would call std::terminate.
    ~FakeSource() override { stop(); }

    const char *library() const override { return "fake"; }
    // A rate of 0 makes feed() send batches of 64 events with no sleep, so the board goes as fast
    // as its thread can.
    std::vector<int> defaultRates() const override { return {1000, 10000, 0}; }
    std::vector<int> defaultBoardCounts() const override { return {1, 16}; }

    QString open(int boards, int rate) override
    {
        fakeboard::reset();
        boards_ = boards;
        rate_ = rate;
        return {};
    }

    void start() override
    {
        // The flag is cleared before any thread is launched, so a start() after a stop() feeds
        // again rather than ending at once.
        stopping_ = false;
        for (int b = 0; b < boards_; ++b)
            threads_.emplace_back([this, b] { feed(b); });
    }

    void stop() override
    {
        stopping_ = true;
        for (std::thread &t : threads_)
            t.join();
        threads_.clear();
    }

private:
    void feed(int comno)
    {
        DeliveredEvents &board = delivered(comno);
        uint32_t seq = 0;
        auto next = std::chrono::steady_clock::now();
        // Events per millisecond, at least one: rate 10000 gives 10 each millisecond, and rate 500
        // is rounded up to 1, which is 1000 events a second.
        const int perMs = std::max(1, rate_ / 1000);
        while (!stopping_) {
            for (int i = 0; i < (rate_ ? perMs : 64); ++i) {
                ++seq;
                // Each event is recorded in delivered() before the library is asked to deliver it.
                // Its inputs are seq, its outputs ~seq and its frame the low byte of seq, so the
                // frame wraps every 256 events.
                board.note(seq, ~seq, static_cast<uint8_t>(seq));
                fakeboard::deliverEvent(comno, 0, seq, ~seq, 0, 0, static_cast<uint8_t>(seq));
            }
            if (rate_) {
                // The deadline moves by a fixed millisecond from the last one, not from now, so a
                // late wake-up does not add drift; when behind, sleep_until returns at once and
                // the thread catches up.
                next += std::chrono::microseconds(1000);
                std::this_thread::sleep_until(next);
            }
        }
    }

    int boards_ = 0;
    int rate_ = 0;
    std::atomic<bool> stopping_{false};
    std::vector<std::thread> threads_;
};

} // namespace

std::unique_ptr<EventSource> makeEventSource() { return std::make_unique<FakeSource>(); }
