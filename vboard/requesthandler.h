// Turns one request payload into the board's reply payload.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

class VirtualBoard;

// The reply: op | reply bit, seq, result code and, on success, the values.
// Empty when the request is too short to read; such a frame is skipped.
std::optional<std::vector<uint8_t>> answerRequest(VirtualBoard &board, const std::vector<uint8_t> &request);
