#include "requesthandler.h"

#include "protocol.h"
#include "virtualboard.h"
#include "zirvo_board.h"

using namespace zirvo::wire;

namespace {

// The reply under construction; the values are sent only when the result is 0.
class Reply {
public:
    Reply(uint8_t op, uint8_t seq) : op_(op), seq_(seq) {}
    void setResult(int result) { result_ = result; }
    PayloadWriter &values() { return values_; }
    std::vector<uint8_t> bytes() const
    {
        std::vector<uint8_t> reply{static_cast<uint8_t>(op_ | kReplyBit), seq_, static_cast<uint8_t>(result_)};
        if (result_ == ZIRVO_OK)
            reply.insert(reply.end(), values_.bytes().begin() + 2, values_.bytes().end());
        return reply;
    }

private:
    uint8_t op_;
    uint8_t seq_;
    int result_ = ZIRVO_OK;
    PayloadWriter values_{0, 0};   // its two header bytes are not part of the values
};

// Each handler reads all its arguments first and acts only when they were
// all there; false means the request was too short.
using Handler = bool (*)(VirtualBoard &, PayloadReader &, Reply &);

bool ping(VirtualBoard &, PayloadReader &, Reply &) { return true; }

bool info(VirtualBoard &board, PayloadReader &, Reply &reply)
{
    reply.values().u8(static_cast<uint8_t>(board.profile().firmware)).u8(static_cast<uint8_t>(board.profile().cardType));
    return true;
}

bool frameNo(VirtualBoard &board, PayloadReader &, Reply &reply)
{
    reply.values().u8(board.lines().frame());
    return true;
}

// Read-only requests: one u16 argument (a group or a line), one value back.
template <typename Value, int (VirtualBoard::*Read)(int, Value *) const>
bool readValue(VirtualBoard &board, PayloadReader &args, Reply &reply)
{
    const uint16_t where = args.u16();
    if (!args.ok())
        return false;
    Value value = 0;
    reply.setResult((board.*Read)(where, &value));
    if constexpr (sizeof(Value) == 4)
        reply.values().u32(value);
    else
        reply.values().u8(value);
    return true;
}

bool writeOutputBit(VirtualBoard &board, PayloadReader &args, Reply &reply)
{
    const uint16_t line = args.u16();
    const uint8_t level = args.u8();
    if (!args.ok())
        return false;
    reply.setResult(board.writeOutput(line, level != 0));
    return true;
}

bool delayOff(VirtualBoard &board, PayloadReader &args, Reply &reply)
{
    const uint8_t secondEvery = args.u8();
    const uint8_t multiple = args.u8();
    if (!args.ok())
        return false;
    reply.setResult(board.delayOff(secondEvery, multiple));
    return true;
}

bool pulserPulse(VirtualBoard &board, PayloadReader &args, Reply &reply)
{
    const uint16_t line = args.u16();
    PulseTrain train;
    train.positive = args.u8() != 0;
    train.count = args.u16();
    train.highMs = args.u16();
    train.lowMs = args.u16();
    train.firstMs = args.u16();
    if (!args.ok())
        return false;
    reply.setResult(board.startPulser(line, train));
    return true;
}

bool pulserStop(VirtualBoard &board, PayloadReader &args, Reply &reply)
{
    const uint16_t line = args.u16();
    if (!args.ok())
        return false;
    reply.setResult(board.stopPulser(line));
    return true;
}

bool unsupported(VirtualBoard &, PayloadReader &, Reply &reply)
{
    reply.setResult(ZIRVO_ERR_NOT_SUPPORTED);
    return true;
}

Handler handlerOf(uint8_t op)
{
    switch (op) {
    case kOpPing: return ping;
    case kOpInfo: return info;
    case kOpFrameNo: return frameNo;
    case kOpReadIn: return readValue<uint32_t, &VirtualBoard::readInputs>;
    case kOpReadOut: return readValue<uint32_t, &VirtualBoard::readOutputs>;
    case kOpReadOutBit: return readValue<uint8_t, &VirtualBoard::readOutput>;
    case kOpWriteOutBit: return writeOutputBit;
    case kOpDelayOff: return delayOff;
    case kOpPulserBusy: return readValue<uint8_t, &VirtualBoard::pulserBusy>;
    case kOpPulserPulse: return pulserPulse;
    case kOpPulserStop: return pulserStop;
    default: return unsupported;
    }
}

} // namespace

std::optional<std::vector<uint8_t>> answerRequest(VirtualBoard &board, const std::vector<uint8_t> &request)
{
    PayloadReader args(request);
    const uint8_t op = args.u8();
    const uint8_t seq = args.u8();
    if (!args.ok())
        return std::nullopt;
    Reply reply(op, seq);
    if (!handlerOf(op)(board, args, reply))
        return std::nullopt;
    return reply.bytes();
}
