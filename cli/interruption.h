// SIGINT and SIGTERM as a request to stop: watch and loop end as if their time
// were up, the other commands as soon as they can. A second signal ends the
// program at once.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

class Interruption
{
public:
    static Interruption &instance();

    // Blocks both signals in this thread and every thread started later, and
    // takes them on a thread of its own. Call first in main, before any thread starts.
    static void takeSignals();

    void request(int signal);
    bool requested() const { return signal_.load() != 0; }
    int signal() const { return signal_.load(); }
    // Forgets a request (tests run several commands in one process).
    void reset();

    // Sleeps for duration or until a request comes; true when one came.
    bool sleepFor(std::chrono::nanoseconds duration);

private:
    Interruption() = default;

    std::atomic<int> signal_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
};
