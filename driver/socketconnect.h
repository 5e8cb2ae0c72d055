// Connecting a socket without blocking past a deadline.
#pragma once

#include <sys/socket.h>

namespace zirvo {

// Creates a non-blocking stream socket of family and connects it to address
// within timeoutMs. Returns the descriptor or -1. A receiveBuffer above 0
// fixes the socket's receive buffer to about that many bytes.
int connectStream(int family, const sockaddr *address, socklen_t length, int timeoutMs, int receiveBuffer = 0);

} // namespace zirvo
