// Fuzzes the frame decoder the way the board library's reader uses it: decode,
// drop the consumed bytes, repeat until nothing is consumed and nothing is
// complete. Every frame handed out must be a real frame of the input, and what
// is left over must still be able to grow into a frame.
#include "wireformat.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace wire = zirvo::wire;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkFrame(const uint8_t *data, const wire::DecodeResult &result)
{
    check(result.payload.size() >= 1 && result.payload.size() <= wire::kMaxPayload);
    const std::vector<uint8_t> frame = wire::encodeFrame(result.payload);
    check(result.consumed >= frame.size());
    // The frame ends exactly where the consumed bytes end.
    check(std::equal(frame.begin(), frame.end(), data + result.consumed - frame.size()));
    const wire::DecodeResult again = wire::decodeFrame(frame.data(), frame.size());
    check(again.complete && again.consumed == frame.size() && again.payload == result.payload);
}

// A start byte, then (where present) the second start byte and a usable length,
// and fewer bytes than that length needs.
void checkCouldStillBeAFrame(const uint8_t *data, std::size_t size)
{
    if (size == 0)
        return;
    check(data[0] == wire::kStart0);
    if (size >= 2)
        check(data[1] == wire::kStart1);
    if (size >= 3) {
        check(data[2] >= 1 && data[2] <= wire::kMaxPayload);
        check(size < data[2] + wire::kFrameOverhead);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::size_t offset = 0;
    for (;;) {
        const std::size_t left = size - offset;
        const wire::DecodeResult result = wire::decodeFrame(data + offset, left);
        check(result.consumed <= left);
        if (result.complete)
            checkFrame(data + offset, result);
        else
            check(result.payload.empty());
        offset += result.consumed;
        if (!result.complete) {
            checkCouldStillBeAFrame(data + offset, size - offset);
            if (result.consumed == 0)
                break;
        }
    }
    return 0;
}
