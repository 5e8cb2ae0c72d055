// Serial boards: the named tty in raw mode. A bare name such as ttyS0 (as the
// port enumeration reports it) means /dev/ttyS0; a path is used as given.
#include "transport.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace zirvo {

namespace {

std::string ttyPath(const std::string &port)
{
    return port.find('/') == std::string::npos ? "/dev/" + port : port;
}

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

} // namespace

int openBoardChannel(const std::string &port, uint16_t, int)
{
    if (port.empty())
        return -1;
    const int fd = ::open(ttyPath(port).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (!::isatty(fd) || !makeRaw(fd)) {
        ::close(fd);
        return -1;
    }
    ::tcflush(fd, TCIOFLUSH); // bytes queued before we came are stale
    return fd;
}

bool pulsersNeedFirmware() { return true; }

} // namespace zirvo
