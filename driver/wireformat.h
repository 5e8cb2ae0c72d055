// Framing of the byte stream between the board library and a board.
//
// A frame is: 0xA5 0x5A, payload length (1..64), payload, CRC-8 of length and
// payload. decodeFrame is a pure function over a byte buffer: it skips garbage
// and cut frames and resynchronises on the next valid frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace zirvo::wire {

constexpr uint8_t kStart0 = 0xA5;
constexpr uint8_t kStart1 = 0x5A;
constexpr std::size_t kMaxPayload = 64;
constexpr std::size_t kFrameOverhead = 4; // two start bytes, length, checksum

// CRC-8 (polynomial 0x07) of size bytes.
uint8_t crc8(const uint8_t *data, std::size_t size, uint8_t crc = 0);

// The frame carrying payload; payload must hold 1..kMaxPayload bytes.
std::vector<uint8_t> encodeFrame(const std::vector<uint8_t> &payload);

struct DecodeResult {
    std::size_t consumed = 0; // bytes at the front the caller may drop
    bool complete = false;    // payload holds the first valid frame
    std::vector<uint8_t> payload;
};

// Finds the first valid frame in data. When none is complete yet, consumed
// counts only the bytes that can never start one, so the caller keeps the rest
// and calls again once more bytes have arrived.
DecodeResult decodeFrame(const uint8_t *data, std::size_t size);

// Hands the payload of every whole frame in buffer to onPayload, in order, and
// drops what was taken (frames and skipped garbage), keeping an unfinished
// frame for later. The buffer is trimmed once: trimming after each frame would
// move the remaining bytes again for every frame of a long stream.
template <typename OnPayload>
void takeFrames(std::vector<uint8_t> &buffer, OnPayload &&onPayload)
{
    std::size_t taken = 0;
    for (;;) {
        DecodeResult frame = decodeFrame(buffer.data() + taken, buffer.size() - taken);
        taken += frame.consumed;
        if (!frame.complete)
            break;
        onPayload(std::move(frame.payload));
    }
    buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(taken));
}

} // namespace zirvo::wire
