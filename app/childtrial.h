#pragma once

#include <functional>
#include <optional>

// Runs work in a child process (fork), for work that may end the process that
// does it: the child ends as soon as work returns. True when work returned (or
// threw nothing) within timeoutMs; false when it threw, crashed or took longer
// (the child is then killed); nothing when no child could be made.
//
// The child copies only the calling thread, so work must not wait for another
// thread of the program.
std::optional<bool> survivesInChild(const std::function<void()> &work, int timeoutMs);
