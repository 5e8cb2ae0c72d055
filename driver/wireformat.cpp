#include "wireformat.h"

#include <algorithm>
#include <array>

namespace zirvo::wire {

namespace {

// The CRC of each byte value, bit by bit: a board streams tens of thousands
// of frames a second, and every one is checked.
constexpr std::array<uint8_t, 256> crcTable()
{
    std::array<uint8_t, 256> table{};
    for (int value = 0; value < 256; ++value) {
        uint8_t crc = static_cast<uint8_t>(value);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<uint8_t>((crc & 0x80) ? (crc << 1) ^ 0x07 : crc << 1);
        table[static_cast<std::size_t>(value)] = crc;
    }
    return table;
}

constexpr std::array<uint8_t, 256> kCrcTable = crcTable();

// Length of the valid frame starting at pos, or 0 when there is none (yet).
std::size_t completeFrameAt(const uint8_t *data, std::size_t size, std::size_t pos)
{
    if (size - pos < kFrameOverhead + 1 || data[pos] != kStart0 || data[pos + 1] != kStart1)
        return 0;
    const std::size_t length = data[pos + 2];
    if (length == 0 || length > kMaxPayload || size - pos < length + kFrameOverhead)
        return 0;
    const uint8_t expected = crc8(data + pos + 2, length + 1);
    return data[pos + 3 + length] == expected ? length + kFrameOverhead : 0;
}

// True when the bytes from pos could still grow into a valid frame.
bool couldStartFrame(const uint8_t *data, std::size_t size, std::size_t pos)
{
    const std::size_t available = size - pos;
    if (data[pos] != kStart0)
        return false;
    if (available >= 2 && data[pos + 1] != kStart1)
        return false;
    if (available >= 3 && (data[pos + 2] == 0 || data[pos + 2] > kMaxPayload))
        return false;
    return available < 3 || available < data[pos + 2] + kFrameOverhead;
}

DecodeResult frameResult(const uint8_t *data, std::size_t pos, std::size_t frameLength)
{
    DecodeResult result;
    result.consumed = pos + frameLength;
    result.complete = true;
    result.payload.assign(data + pos + 3, data + pos + frameLength - 1);
    return result;
}

} // namespace

uint8_t crc8(const uint8_t *data, std::size_t size, uint8_t crc)
{
    for (std::size_t i = 0; i < size; ++i)
        crc = kCrcTable[crc ^ data[i]];
    return crc;
}

std::vector<uint8_t> encodeFrame(const std::vector<uint8_t> &payload)
{
    std::vector<uint8_t> frame(payload.size() + kFrameOverhead);
    frame[0] = kStart0;
    frame[1] = kStart1;
    frame[2] = static_cast<uint8_t>(payload.size());
    std::copy(payload.begin(), payload.end(), frame.begin() + 3);
    frame.back() = crc8(frame.data() + 2, payload.size() + 1);
    return frame;
}

DecodeResult decodeFrame(const uint8_t *data, std::size_t size)
{
    // A start that is still incomplete may be a cut frame: a complete frame
    // further on wins over it, so a lost tail never stalls the stream.
    std::size_t firstPending = size;
    for (std::size_t pos = 0; pos < size; ++pos) {
        if (const std::size_t length = completeFrameAt(data, size, pos))
            return frameResult(data, pos, length);
        if (firstPending == size && couldStartFrame(data, size, pos))
            firstPending = pos;
    }
    DecodeResult result;
    result.consumed = firstPending;
    return result;
}

} // namespace zirvo::wire
