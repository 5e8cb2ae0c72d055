#include "interruption.h"

#include <csignal>
#include <cstdlib>
#include <thread>

#include <pthread.h>

namespace {

sigset_t stopSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

[[noreturn]] void takeSignalsForever(sigset_t set)
{
    for (;;) {
        int signal = 0;
        if (sigwait(&set, &signal) != 0)
            continue;
        if (Interruption::instance().requested())
            std::_Exit(128 + signal); // the second signal: the user insists
        Interruption::instance().request(signal);
    }
}

} // namespace

// Never destroyed: the signal thread runs until the process ends and may be
// waking sleepers while the static objects are torn down at exit.
Interruption &Interruption::instance()
{
    static Interruption *const interruption = new Interruption;
    return *interruption;
}

void Interruption::takeSignals()
{
    const sigset_t set = stopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread(takeSignalsForever, set).detach();
}

void Interruption::request(int signal)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        signal_.store(signal);
    }
    wake_.notify_all();
}

void Interruption::reset() { signal_.store(0); }

bool Interruption::sleepFor(std::chrono::nanoseconds duration)
{
    std::unique_lock<std::mutex> lock(mutex_);
    return wake_.wait_for(lock, duration, [this] { return requested(); });
}
