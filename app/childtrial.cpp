/*
 * Runs a callable in a forked child and tells the parent whether it returned in time. The child
 * turns off core dumps, runs the work and leaves with _exit: 0 on a normal return, 1 on a throw.
 * The parent polls waitpid every millisecond until the deadline, then kills and reaps a child that
 * is still running.
 */
#include "childtrial.h"

#include <chrono>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

[[noreturn]] void runChild(const std::function<void()> &work)
{
    const rlimit noCore{0, 0}; // a crash here is expected, not something to keep
    ::setrlimit(RLIMIT_CORE, &noCore);
    bool returned = false;
    try {
        work();
        returned = true;
    } catch (...) {
    }
    ::_exit(returned ? 0 : 1); // no destructors, no exit handlers of the program
}

} // namespace

std::optional<bool> survivesInChild(const std::function<void()> &work, int timeoutMs)
{
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0)
        runChild(work);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    pid_t ended;
    while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (ended == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return false;
    }
    // A child ended by a signal gives false, and so does a waitpid error of -1.
    return ended == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
