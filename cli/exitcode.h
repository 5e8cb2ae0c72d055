// The exit codes of zirvo-cli, as its help text and manual page document them.
#pragma once

namespace exitcode {
constexpr int success = 0;
constexpr int boardError = 1; // a board library call failed; the message names its code
constexpr int usageError = 2; // the command line is wrong, or names a line the board lacks; no line was read or written
constexpr int testFailed = 3; // selftest found a faulty line, or a loop step's write failed
constexpr int systemError = 4;   // board library not loadable, file not writable, no discovery socket
constexpr int interrupted = 130; // SIGINT or SIGTERM ended a command that does not end that way
} // namespace exitcode
