// What a board is and how its lines stand, asked on a fresh channel before the
// channel counts as a board's: at open and on every reconnection, so that the
// library never takes whatever now answers at the address for the board it had,
// and can report the lines that changed while the board was away.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace zirvo {

// Groups asked for; the largest card has 160 lines, five groups.
constexpr int kMaxGroups = 8;

struct GroupWords {
    uint32_t inputs = 0;
    uint32_t outputs = 0;
};

struct BoardSnapshot {
    uint8_t firmware = 0;
    uint8_t cardType = 0;
    uint8_t frame = 0;
    std::vector<GroupWords> groups;                // group 0 first; every group the board reads
    std::vector<std::vector<uint8_t>> laterFrames; // payloads after the reads, in order, for the reader
    std::vector<uint8_t> unread;                   // bytes of a frame not yet complete
};

// Asks identity, frame number and the words of every group at once and waits
// for all answers. Empty when the peer does not answer as a board (identity,
// frame and group 0 must all be answered) within timeoutMs, or when wakeFd
// becomes readable. An event of a group that arrives before that group's words
// is left out: the words are newer.
std::optional<BoardSnapshot> takeSnapshot(int fd, bool socket, int wakeFd, int timeoutMs);

} // namespace zirvo
