// Byte-level access to a board's channel: a non-blocking descriptor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zirvo {

bool isSocket(int fd);

// Writes all of bytes before the deadline; false on an error or timeout.
bool writeAll(int fd, bool socket, const std::vector<uint8_t> &bytes, int timeoutMs);

// Appends what the channel holds now to buffer, at most maxBytes; false when
// the peer closed the channel or it failed. A read that returns less than
// asked counts as all the channel held.
bool readAvailable(int fd, std::vector<uint8_t> &buffer, std::size_t maxBytes);

// Waits until fd is readable or wakeFd is (then false), at most timeoutMs.
bool waitReadable(int fd, int wakeFd, int timeoutMs);

} // namespace zirvo
