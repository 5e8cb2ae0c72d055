/*
 * Answers board requests from a table of operations. Each entry pairs an op code with a command
 * name, an argument layout and a handler. answerRequest and refuseRequest both go through replyOf,
 * which reads the op and sequence bytes and builds a Reply. The Reply is then filled by the chosen
 * handler or by a fixed result code. operationNamed, operationNames and describeRequest use the
 * same table, so the names for commands and the log follow the op codes used on the wire.
 */
#include "requesthandler.h"

#include "protocol.h"
#include "virtualboard.h"
#include "zirvo_board.h"

#include <functional>

using namespace zirvo::wire;

namespace {

// The reply under construction; the values are sent only when the result is 0.
class Reply
{
public:
    Reply(uint8_t op, uint8_t seq) : op_(op), seq_(seq) {}
    void setResult(int result) { result_ = result; }
    PayloadWriter &values() { return values_; }
    std::vector<uint8_t> bytes() const
    {
        // The result is cast to one byte, so codes are expected to fit in uint8_t.
        std::vector<uint8_t> reply{static_cast<uint8_t>(op_ | kReplyBit), seq_, static_cast<uint8_t>(result_)};
        if (result_ == ZIRVO_OK)
            reply.insert(reply.end(), values_.bytes().begin() + 2, values_.bytes().end());
        return reply;
    }

private:
    uint8_t op_;
    uint8_t seq_;
    int result_ = ZIRVO_OK;
    PayloadWriter values_{0, 0}; // its two header bytes are not part of the values
};

// Each handler reads all its arguments first and acts only when they were
// all there; false means the request was too short.
using Handler = bool (*)(VirtualBoard &, PayloadReader &, Reply &);

bool ping(VirtualBoard &, PayloadReader &, Reply &) { return true; }

bool info(VirtualBoard &board, PayloadReader &, Reply &reply)
{
    reply.values()
        .u8(static_cast<uint8_t>(board.profile().firmware))
        .u8(static_cast<uint8_t>(board.profile().cardType));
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
    // The value is still written after a failing read, but bytes() leaves it out because the
    // result is not ZIRVO_OK.
    reply.setResult((board.*Read)(where, &value));
    // The value width picks the wire field: 32-bit group reads give a u32, single-line reads a u8.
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
    // Fields are read in the order of the "pulse" argument layout in kOperations; one missing
    // field makes ok() false and drops the request.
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
    // An unknown op still gets a reply, carrying ZIRVO_ERR_NOT_SUPPORTED and echoing the op and
    // seq.
    reply.setResult(ZIRVO_ERR_NOT_SUPPORTED);
    return true;
}

struct Operation {
    uint8_t op;
    const char *name;      // as commands and the log name it
    const char *arguments; // the argument fields: name:u8 or name:u16, in order
    Handler handler;
};

// The table order is the order operationNames() lists names in. The arguments strings must match
// what each handler reads, since describeRequest decodes fields from them.
const Operation kOperations[] = {
    {kOpPing, "ping", "", ping},
    {kOpInfo, "info", "", info},
    {kOpFrameNo, "frame", "", frameNo},
    {kOpReadIn, "read-in", "group:u16", readValue<uint32_t, &VirtualBoard::readInputs>},
    {kOpReadOut, "read-out", "group:u16", readValue<uint32_t, &VirtualBoard::readOutputs>},
    {kOpReadOutBit, "read-bit", "line:u16", readValue<uint8_t, &VirtualBoard::readOutput>},
    {kOpWriteOutBit, "write", "line:u16 level:u8", writeOutputBit},
    {kOpDelayOff, "delay-off", "step:u8 multiple:u8", delayOff},
    {kOpPulserBusy, "pulser-busy", "line:u16", readValue<uint8_t, &VirtualBoard::pulserBusy>},
    {kOpPulserPulse, "pulse", "line:u16 positive:u8 count:u16 high:u16 low:u16 first:u16", pulserPulse},
    {kOpPulserStop, "pulse-stop", "line:u16", pulserStop},
};

const Operation *operationOf(uint8_t op)
{
    for (const Operation &operation : kOperations) {
        if (operation.op == op)
            return &operation;
    }
    return nullptr;
}

// Both public reply paths share this: an empty result means the frame had no op and seq, or the
// filler found its arguments short.
std::optional<std::vector<uint8_t>> replyOf(const std::vector<uint8_t> &request,
                                            const std::function<bool(uint8_t op, PayloadReader &, Reply &)> &fill)
{
    PayloadReader args(request);
    const uint8_t op = args.u8();
    const uint8_t seq = args.u8();
    if (!args.ok())
        return std::nullopt;
    Reply reply(op, seq);
    // A false return from a handler means arguments were missing, so the request is skipped
    // without any reply.
    if (!fill(op, args, reply))
        return std::nullopt;
    return reply.bytes();
}

} // namespace

std::optional<std::vector<uint8_t>> answerRequest(VirtualBoard &board, const std::vector<uint8_t> &request)
{
    return replyOf(request, [&board](uint8_t op, PayloadReader &args, Reply &reply) {
        const Operation *operation = operationOf(op);
        return (operation ? operation->handler : unsupported)(board, args, reply);
    });
}

std::optional<std::vector<uint8_t>> refuseRequest(const std::vector<uint8_t> &request, int result)
{
    // Any arguments are ignored, so a request with just op and seq is enough to get the refusal.
    return replyOf(request, [result](uint8_t, PayloadReader &, Reply &reply) {
        reply.setResult(result);
        return true;
    });
}

int operationNamed(const QString &name)
{
    for (const Operation &operation : kOperations) {
        if (name == QLatin1String(operation.name))
            return operation.op;
    }
    return -1;
}

QStringList operationNames()
{
    QStringList names;
    for (const Operation &operation : kOperations)
        names << operation.name;
    return names;
}

QString describeRequest(const std::vector<uint8_t> &request)
{
    PayloadReader fields(request);
    const uint8_t op = fields.u8();
    // Only the sequence byte's position matters here; the log line does not show it.
    fields.u8(); // seq
    const Operation *operation = operationOf(op);
    // Unknown ops are shown in two-digit hex, e.g. op 7 as "op=0x07".
    if (!operation)
        return QString("op=0x%1").arg(op, 2, 16, QLatin1Char('0'));
    QString text = QString("op=%1").arg(operation->name);
    const QStringList arguments = QString(operation->arguments).split(' ', Qt::SkipEmptyParts);
    for (const QString &argument : arguments) {
        const uint32_t value = argument.endsWith("u16") ? fields.u16() : fields.u8();
        // A truncated request logs only the fields that were fully present.
        if (!fields.ok())
            break;
        text += QString(" %1=%2").arg(argument.section(':', 0, 0)).arg(value);
    }
    return text;
}
