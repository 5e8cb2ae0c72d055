// The channel to one board: each library build links exactly one transport.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <unistd.h>

namespace zirvo {

// Where one open board is reached, fixed when it is opened: a reconnection
// reaches the same place (for a serial port the same device, not whatever a
// link names later), and what the port must hold meanwhile stays held.
class BoardPort
{
public:
    virtual ~BoardPort() = default;
    // A non-blocking byte stream to the board, or -1 when it cannot be reached within timeoutMs.
    virtual int connect(int timeoutMs) = 0;
    // Closes a stream from connect(). answered is false when nothing on it
    // answered as a board: what connect changed on the device is put back first.
    virtual void disconnect(int fd, bool answered)
    {
        static_cast<void>(answered);
        ::close(fd);
    }
};

// The port that the arguments of iolb_board_open name, or null with *refusal
// set to the result code when there is none to be had.
std::unique_ptr<BoardPort> makeBoardPort(const std::string &port, uint16_t comno, int32_t *refusal);

// Whether a transport keeps pulse generators to firmware ZIRVO_PULSER_MIN_FIRMWARE and later.
bool pulsersNeedFirmware();

} // namespace zirvo
