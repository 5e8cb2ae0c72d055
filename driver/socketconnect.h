// Connecting a socket without blocking past a deadline.
#pragma once

#include <sys/socket.h>

namespace zirvo {

// Creates a non-blocking stream socket of family and connects it to address
// within timeoutMs. Returns the descriptor or -1.
int connectStream(int family, const sockaddr *address, socklen_t length, int timeoutMs);

} // namespace zirvo
