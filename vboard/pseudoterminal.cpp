/*
 * Opens a pseudo-terminal with a non-blocking master, holds the slave open and puts both sides in
 * raw mode. Clients open the slave by slavePath(). The owner reads and writes the master through
 * read() and writeSome(), which return at once instead of blocking. The destructor closes both
 * descriptors, including after a failed open().
 */
#include "pseudoterminal.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

QString systemError(const char *what)
{
    return QString("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(errno)));
}

bool makeRaw(int fd)
{
    termios settings;
    if (::tcgetattr(fd, &settings) != 0)
        return false;
    ::cfmakeraw(&settings);
    return ::tcsetattr(fd, TCSANOW, &settings) == 0;
}

} // namespace

PseudoTerminal::~PseudoTerminal()
{
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
}

bool PseudoTerminal::open(QString *error)
{
    // O_NONBLOCK on the master lets read() and writeSome() return at once when there is nothing to
    // read or no room left.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0) {
        *error = systemError("posix_openpt");
        return false;
    }
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        *error = systemError("grantpt/unlockpt");
        return false;
    }
    // The name is copied into slavePath_ before the slave is opened, so it is kept even if that
    // open fails.
    char name[256];
    if (::ptsname_r(master_, name, sizeof name) != 0) {
        *error = systemError("ptsname_r");
        return false;
    }
    slavePath_ = QString::fromLocal8Bit(name);
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    // Both ends are made raw so no echo or line editing alters the bytes in either direction.
    if (slave_ < 0 || !makeRaw(slave_) || !makeRaw(master_)) {
        *error = systemError("opening the terminal");
        return false;
    }
    return true;
}

QByteArray PseudoTerminal::read(qint64 maxBytes)
{
    QByteArray bytes;
    char chunk[4096];
    ssize_t count;
    // Stops at maxBytes, at end of file, or when read returns -1, which includes EAGAIN once the
    // non-blocking master has nothing left.
    while (bytes.size() < maxBytes
           && (count = ::read(master_, chunk, std::min<size_t>(sizeof chunk, maxBytes - bytes.size()))) > 0)
        bytes.append(chunk, static_cast<int>(count));
    return bytes;
}

qint64 PseudoTerminal::writeSome(const char *data, qint64 size)
{
    qint64 written = 0;
    while (written < size) {
        const ssize_t count = ::write(master_, data + written, static_cast<size_t>(size - written));
        // A signal that interrupts write is retried rather than treated as a full terminal.
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break; // full: the rest waits
        written += count;
    }
    return written;
}
