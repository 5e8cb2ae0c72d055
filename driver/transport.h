// The channel to one board: each library build links exactly one transport.
#pragma once

#include <cstdint>
#include <string>

namespace zirvo {

// Opens a non-blocking byte stream to the board that port and comno name (the
// arguments of iolb_board_open). Returns the descriptor, or -1 when the board
// cannot be reached within timeoutMs.
int openBoardChannel(const std::string &port, uint16_t comno, int timeoutMs);

// Whether a transport keeps pulse generators to firmware ZIRVO_PULSER_MIN_FIRMWARE and later.
bool pulsersNeedFirmware();

} // namespace zirvo
