#pragma once

#include <functional>

// Runs work on a detached thread of its own; throws std::system_error when the
// system cannot make one.
void startDetachedWorker(std::function<void()> work);

// Replaces how workers are started (tests); an empty starter restores the default.
using WorkerStarter = std::function<void(std::function<void()>)>;
void setWorkerStarter(WorkerStarter starter);
