/*
 * Byte-level helpers for a board's non-blocking descriptor: writeAll loops on send or write until
 * every byte has gone out, polling for writability whenever the descriptor is full; readAvailable
 * appends whatever is waiting now; waitReadable polls the channel together with a wake descriptor.
 */
#include "channelio.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zirvo {

bool isSocket(int fd)
{
    struct stat info;
    return ::fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode);
}

bool writeAll(int fd, bool socket, const std::vector<uint8_t> &bytes, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t written = 0;
    while (written < bytes.size()) {
        // Sockets use MSG_NOSIGNAL, so writing to a closed peer gives an error instead of raising
        // SIGPIPE.
        const ssize_t n = socket ? ::send(fd, bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL)
                                 : ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A zero return or EAGAIN falls through to wait for POLLOUT within the time that is left.
        if (n < 0 && errno != EAGAIN)
            return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd writable{fd, POLLOUT, 0};
        // The time left is recomputed each round, so retries all stay within the one timeoutMs.
        if (left.count() <= 0 || ::poll(&writable, 1, static_cast<int>(left.count())) <= 0)
            return false;
    }
    return true;
}

bool readAvailable(int fd, std::vector<uint8_t> &buffer, std::size_t maxBytes)
{
    uint8_t chunk[4096];
    std::size_t read = 0;
    while (read < maxBytes) {
        // The limit is checked only between 4096-byte chunks: with maxBytes at 10000, three full
        // chunks read 12288 bytes.
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            buffer.insert(buffer.end(), chunk, chunk + n);
            read += static_cast<std::size_t>(n);
            if (static_cast<std::size_t>(n) < sizeof chunk)
                return true; // all there was: one read less than waiting for EAGAIN
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A return of 0 means the peer closed the channel, so it gives false; EAGAIN means the
        // channel is drained, which counts as success.
        return n < 0 && errno == EAGAIN;
    }
    return true;
}

bool waitReadable(int fd, int wakeFd, int timeoutMs)
{
    pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    // A negative wakeFd polls the channel alone.
    const int ready = ::poll(fds, wakeFd >= 0 ? 2 : 1, timeoutMs);
    // A wake-up wins even when fd is readable too; POLLHUP and POLLERR count as readable so that
    // the next read reports the closure.
    return ready > 0 && !(fds[1].revents & POLLIN) && (fds[0].revents & (POLLIN | POLLHUP | POLLERR));
}

} // namespace zirvo
