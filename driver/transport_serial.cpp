// Serial boards: the named tty in raw mode. A bare name such as ttyS0 (as the
// port enumeration reports it) means /dev/ttyS0; a path is used as given. The
// path is resolved once, at open: reconnections reopen that device only, never
// what a link names later, nor a pseudo-terminal the system has since made
// under the same number for another program. The port is held with the
// system's serial lock and in exclusive mode.
#include "seriallock.h"
#include "transport.h"
#include "zirvo_board.h"

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace zirvo {

namespace {

std::string ttyPath(const std::string &port) { return port.find('/') == std::string::npos ? "/dev/" + port : port; }

bool makeRaw(int fd)
{
    termios settings;
    if (::tcgetattr(fd, &settings) != 0)
        return false;
    ::cfmakeraw(&settings);
    ::cfsetispeed(&settings, B115200);
    ::cfsetospeed(&settings, B115200);
    settings.c_cflag |= CLOCAL | CREAD;
    return ::tcsetattr(fd, TCSANOW, &settings) == 0;
}

// UNIX98 pseudo-terminal slaves (/dev/pts/N) have these majors.
constexpr unsigned kPtySlaveMajorFirst = 136;
constexpr unsigned kPtySlaveMajorLast = 143;

bool isPseudoTerminal(dev_t rdev) { return major(rdev) >= kPtySlaveMajorFirst && major(rdev) <= kPtySlaveMajorLast; }

bool sameTime(const timespec &a, const timespec &b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

class SerialPort : public BoardPort
{
public:
    SerialPort(std::string device, const struct stat &opened, std::unique_ptr<SerialLock> lock)
        : device_(std::move(device)), opened_(opened), lock_(std::move(lock))
    {
    }

    int connect(int) override
    {
        struct stat info;
        if (::stat(device_.c_str(), &info) != 0 || !sameDevice(info))
            return -1; // another program's terminal is not even opened
        const int fd = ::open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return -1;
        if (::fstat(fd, &info) != 0 || !sameDevice(info) || !::isatty(fd) || ::tcgetattr(fd, &before_) != 0) {
            ::close(fd);
            return -1;
        }
        ::ioctl(fd, TIOCEXCL); // further opens fail, except for privileged processes
        if (!makeRaw(fd)) {
            disconnect(fd, false);
            return -1;
        }
        ::tcflush(fd, TCIOFLUSH); // bytes queued before we came are stale
        return fd;
    }

    void disconnect(int fd, bool answered) override
    {
        if (!answered)
            ::tcsetattr(fd, TCSANOW, &before_); // not a board: leave the terminal as it was
        ::ioctl(fd, TIOCNXCL);
        ::close(fd);
    }

private:
    // The device the board was opened on. A pseudo-terminal's number goes to
    // the next terminal made once the board's is gone; that one is made anew.
    bool sameDevice(const struct stat &info) const
    {
        return S_ISCHR(info.st_mode) && info.st_rdev == opened_.st_rdev
            && (!isPseudoTerminal(info.st_rdev) || sameTime(info.st_ctim, opened_.st_ctim));
    }

    const std::string device_;
    const struct stat opened_;
    const std::unique_ptr<SerialLock> lock_;
    termios before_{};
};

} // namespace

std::unique_ptr<BoardPort> makeBoardPort(const std::string &port, uint16_t, int32_t *refusal)
{
    *refusal = ZIRVO_ERR_OPEN;
    if (port.empty())
        return nullptr;
    char resolved[PATH_MAX];
    struct stat info;
    if (!::realpath(ttyPath(port).c_str(), resolved) || ::stat(resolved, &info) != 0 || !S_ISCHR(info.st_mode))
        return nullptr;
    std::unique_ptr<SerialLock> lock = SerialLock::take(resolved, info.st_rdev);
    if (!lock)
        return nullptr;
    return std::make_unique<SerialPort>(resolved, info, std::move(lock));
}

bool pulsersNeedFirmware() { return true; }

} // namespace zirvo
