// Messages carried in frames between the board library and a board.
//
// Request:  op, seq, arguments.
// Response: op | kReplyBit, seq, result code (u8, the library's codes), values
//           (values only when the result is 0).
// Event:    kOpEvent, 0, group (u16), inputs, outputs, last inputs, last outputs
//           (u32 each), frame (u8). A board sends one on every change of a line
//           of the group, after counting its 8-bit frame number up by one.
// Numbers are little-endian. A board answers every request, in order, to the
// peer that sent it; frames it cannot read are skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zirvo::wire {

enum Op : uint8_t {
    kOpPing = 0x01,        // -> (nothing)
    kOpInfo = 0x02,        // -> firmware u8, card type u8
    kOpFrameNo = 0x03,     // -> frame u8
    kOpReadIn = 0x04,      // group u16 -> word u32
    kOpReadOut = 0x05,     // group u16 -> word u32
    kOpReadOutBit = 0x06,  // bit u16 -> level u8
    kOpWriteOutBit = 0x07, // bit u16, level u8
    kOpDelayOff = 0x08,    // secondevery u8, multiple u8
    kOpPulserBusy = 0x09,  // bit u16 -> busy u8
    kOpPulserPulse = 0x0A, // bit u16, positive u8, count u16, high u16, low u16, first u16
    kOpPulserStop = 0x0B,  // bit u16, kAllPulsers for every generator
    kOpEvent = 0x40,
};

constexpr uint8_t kReplyBit = 0x80;
constexpr uint16_t kAllPulsers = 0xFFFF;
constexpr std::size_t kEventPayloadSize = 21;

// Appends little-endian fields to a payload.
class PayloadWriter
{
public:
    PayloadWriter(uint8_t op, uint8_t seq) : bytes_{op, seq} {}
    PayloadWriter &u8(uint8_t value)
    {
        bytes_.push_back(value);
        return *this;
    }
    PayloadWriter &u16(uint16_t value) { return u8(value & 0xFF).u8(value >> 8); }
    PayloadWriter &u32(uint32_t value) { return u16(value & 0xFFFF).u16(value >> 16); }
    const std::vector<uint8_t> &bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// Reads little-endian fields from a payload; reading past the end gives 0 and
// clears ok(), so a short message is detected once at the end.
class PayloadReader
{
public:
    PayloadReader(const uint8_t *data, std::size_t size) : data_(data), size_(size) {}
    explicit PayloadReader(const std::vector<uint8_t> &bytes) : PayloadReader(bytes.data(), bytes.size()) {}
    uint8_t u8()
    {
        if (pos_ >= size_) {
            ok_ = false;
            return 0;
        }
        return data_[pos_++];
    }
    uint16_t u16()
    {
        const uint16_t low = u8();
        return static_cast<uint16_t>(low | (u8() << 8));
    }
    uint32_t u32()
    {
        const uint32_t low = u16();
        return low | (static_cast<uint32_t>(u16()) << 16);
    }
    bool ok() const { return ok_; }

private:
    const uint8_t *data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

} // namespace zirvo::wire
