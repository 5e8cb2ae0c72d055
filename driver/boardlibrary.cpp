// Board library entry points: argument checks, then one request to the board.
// Every call returns within the library's timeouts (boardconnection.h).
#include "boardregistry.h"
#include "protocol.h"
#include "transport.h"
#include "zirvo_board.h"

#include <memory>

using zirvo::BoardConnection;
using zirvo::BoardRegistry;
using zirvo::Reply;
using zirvo::wire::PayloadReader;
using zirvo::wire::PayloadWriter;

namespace {

// Sends the request to board comno; the reply's result is the call's code.
Reply ask(int comno, const PayloadWriter &request, int32_t timeoutResult = ZIRVO_ERR_TIMEOUT)
{
    std::shared_ptr<BoardConnection> board;
    const int32_t found = BoardRegistry::instance().find(comno, board);
    if (found != ZIRVO_OK)
        return {found, {}};
    return board->request(request.bytes(), timeoutResult);
}

// A write-type request: no answer in time is a write timeout.
int32_t command(int comno, const PayloadWriter &request) { return ask(comno, request, ZIRVO_ERR_WRITE_TIMEOUT).result; }

// The 32-bit value a read request answers with, 0 when it fails.
uint32_t readWord(int comno, const PayloadWriter &request)
{
    const Reply reply = ask(comno, request);
    PayloadReader values(reply.values);
    const uint32_t word = values.u32();
    return reply.result == ZIRVO_OK && values.ok() ? word : 0;
}

// Pulse generators need a recent firmware on some transports.
int32_t checkPulsers(int comno)
{
    std::shared_ptr<BoardConnection> board;
    const int32_t found = BoardRegistry::instance().find(comno, board);
    if (found != ZIRVO_OK)
        return found;
    return zirvo::pulsersNeedFirmware() && board->firmware() < ZIRVO_PULSER_MIN_FIRMWARE ? ZIRVO_ERR_NOT_SUPPORTED
                                                                                         : ZIRVO_OK;
}

PayloadWriter requestOf(zirvo::wire::Op op) { return PayloadWriter(op, 0); }

} // namespace

extern "C" {

int32_t iolb_board_open(const char *port, uint16_t comno) { return BoardRegistry::instance().open(port, comno); }

int32_t iolb_board_close(uint16_t comno) { return BoardRegistry::instance().close(comno); }

int32_t iolb_board_isconnected(uint16_t comno)
{
    std::shared_ptr<BoardConnection> board;
    return BoardRegistry::instance().find(comno, board) == ZIRVO_OK && board->connected() ? 1 : 0;
}

int32_t iolb_board_getboardinfo(uint16_t comno, uint8_t *firmware, uint8_t *cardtype)
{
    const Reply reply = ask(comno, requestOf(zirvo::wire::kOpInfo));
    PayloadReader values(reply.values);
    const uint8_t firmwareValue = values.u8();
    const uint8_t cardTypeValue = values.u8();
    if (reply.result != ZIRVO_OK)
        return reply.result;
    if (!values.ok())
        return ZIRVO_ERR_READ;
    if (firmware)
        *firmware = firmwareValue;
    if (cardtype)
        *cardtype = cardTypeValue;
    return ZIRVO_OK;
}

int32_t iolb_board_getcurframeno(int16_t comno, uint8_t *frameno)
{
    const Reply reply = ask(comno, requestOf(zirvo::wire::kOpFrameNo));
    PayloadReader values(reply.values);
    const uint8_t frame = values.u8();
    if (reply.result != ZIRVO_OK)
        return reply.result;
    if (!values.ok())
        return ZIRVO_ERR_READ;
    if (frameno)
        *frameno = frame;
    return ZIRVO_OK;
}

int32_t iolb_board_setcallback(uint16_t comno, ZIR_VO_CALLBACK callback, void *user)
{
    std::shared_ptr<BoardConnection> board;
    const int32_t found = BoardRegistry::instance().find(comno, board);
    if (found == ZIRVO_OK)
        board->setCallback(callback, user);
    return found;
}

uint32_t iolb_read_inport(uint16_t comno, uint16_t group)
{
    return readWord(comno, requestOf(zirvo::wire::kOpReadIn).u16(group));
}

uint32_t iolb_read_outport(uint16_t comno, uint16_t group)
{
    return readWord(comno, requestOf(zirvo::wire::kOpReadOut).u16(group));
}

int32_t iolb_read_outbit(uint16_t comno, uint16_t bitno)
{
    const Reply reply = ask(comno, requestOf(zirvo::wire::kOpReadOutBit).u16(bitno));
    PayloadReader values(reply.values);
    const uint8_t level = values.u8();
    return reply.result == ZIRVO_OK && values.ok() ? level : 0;
}

int32_t iolb_write_outbit(uint16_t comno, uint16_t bitno, uint8_t level)
{
    return command(comno, requestOf(zirvo::wire::kOpWriteOutBit).u16(bitno).u8(level ? 1 : 0));
}

int32_t iolb_write_delayOff(uint16_t comno, uint8_t secondevery, uint8_t multiple)
{
    std::shared_ptr<BoardConnection> board;
    const int32_t found = BoardRegistry::instance().find(comno, board);
    if (found != ZIRVO_OK)
        return found;
    if (secondevery < ZIRVO_DELAY_STEP_100MS || secondevery > ZIRVO_DELAY_STEP_1S)
        return ZIRVO_ERR_SECONDEVERY;
    return command(comno, requestOf(zirvo::wire::kOpDelayOff).u8(secondevery).u8(multiple));
}

int32_t iolb_board_pulser_isbusy(uint16_t comno, uint16_t bitno, uint8_t *busy)
{
    if (const int32_t refused = checkPulsers(comno))
        return refused;
    const Reply reply = ask(comno, requestOf(zirvo::wire::kOpPulserBusy).u16(bitno));
    PayloadReader values(reply.values);
    const uint8_t flag = values.u8();
    if (reply.result != ZIRVO_OK)
        return reply.result;
    if (!values.ok())
        return ZIRVO_ERR_READ;
    if (busy)
        *busy = flag;
    return ZIRVO_OK;
}

int32_t iolb_board_pulser_pulse(uint16_t comno, uint16_t bitno, uint8_t positive, uint16_t count, uint16_t timePositive,
                                uint16_t timeNegative, uint16_t timeFirst)
{
    if (const int32_t refused = checkPulsers(comno))
        return refused;
    return command(comno,
                   requestOf(zirvo::wire::kOpPulserPulse)
                       .u16(bitno)
                       .u8(positive ? 1 : 0)
                       .u16(count)
                       .u16(timePositive)
                       .u16(timeNegative)
                       .u16(timeFirst));
}

int32_t iolb_board_pulser_terminate(uint16_t comno, int32_t bitno)
{
    if (const int32_t refused = checkPulsers(comno))
        return refused;
    // A negative number stops every generator of the board.
    if (bitno >= zirvo::wire::kAllPulsers)
        return ZIRVO_ERR_BITNO;
    const uint16_t line = bitno < 0 ? zirvo::wire::kAllPulsers : static_cast<uint16_t>(bitno);
    return command(comno, requestOf(zirvo::wire::kOpPulserStop).u16(line));
}

} // extern "C"
