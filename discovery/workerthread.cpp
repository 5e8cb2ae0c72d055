/*
 * Runs work through the starter installed for tests or, when none is set, on a new detached
 * std::thread.
 */
#include "workerthread.h"

#include <mutex>
#include <thread>

namespace {
std::mutex starterMutex;
WorkerStarter currentStarter;
} // namespace

void startDetachedWorker(std::function<void()> work)
{
    WorkerStarter starter;
    {
        std::lock_guard<std::mutex> lock(starterMutex);
        // The starter is copied so that it runs outside the lock.
        starter = currentStarter;
    }
    if (starter)
        starter(std::move(work));
    else
        std::thread(std::move(work)).detach();
}

void setWorkerStarter(WorkerStarter starter)
{
    std::lock_guard<std::mutex> lock(starterMutex);
    currentStarter = std::move(starter);
}
