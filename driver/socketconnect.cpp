/*
 * Connects a non-blocking stream socket within a deadline: connectStream starts the connect and,
 * while it is still in progress, hands it to connectFinished to wait for the outcome; every
 * failure closes the descriptor and yields -1.
 */
#include "socketconnect.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace zirvo {

namespace {

bool connectFinished(int fd, int timeoutMs)
{
    pollfd pending{fd, POLLOUT, 0};
    // A timeout (0) or a poll error (-1) both count as no connection.
    if (::poll(&pending, 1, timeoutMs) != 1)
        return false;
    int error = 0;
    socklen_t size = sizeof error;
    // Writability only says the attempt ended; SO_ERROR tells whether it failed.
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

} // namespace

int connectStream(int family, const sockaddr *address, socklen_t length, int timeoutMs, int receiveBuffer)
{
    const int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // Before connecting, so that the window the peer is offered stays this small.
    if (receiveBuffer > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    if (::connect(fd, address, length) == 0)
        return fd;
    if ((errno == EINPROGRESS || errno == EAGAIN) && connectFinished(fd, timeoutMs))
        return fd;
    ::close(fd);
    return -1;
}

} // namespace zirvo
