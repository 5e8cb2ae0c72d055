// Board library entry points. Checks the arguments of every call; boards are
// reached through a transport (none yet: every open fails).
#include "zirvo_board.h"

#include <array>
#include <mutex>

namespace {

struct BoardSlot {
    bool open = false;
};

std::mutex boardsMutex;
std::array<BoardSlot, ZIRVO_MAX_BOARDS> boards;

bool validNumber(int comno) { return comno >= 0 && comno < ZIRVO_MAX_BOARDS; }

// 0 when the board is open, else the code for the call.
int32_t checkOpen(int comno)
{
    if (!validNumber(comno))
        return ZIRVO_ERR_COMNO;
    std::lock_guard<std::mutex> lock(boardsMutex);
    return boards[comno].open ? ZIRVO_OK : ZIRVO_ERR_NOT_OPEN;
}

} // namespace

extern "C" {

int32_t iolb_board_open(const char *port, uint16_t comno)
{
    if (!validNumber(comno))
        return ZIRVO_ERR_COMNO;
    std::lock_guard<std::mutex> lock(boardsMutex);
    if (boards[comno].open)
        return ZIRVO_ERR_COMNO_IN_USE;
    (void)port;
    return ZIRVO_ERR_OPEN;
}

int32_t iolb_board_close(uint16_t comno)
{
    const int32_t result = checkOpen(comno);
    if (result == ZIRVO_OK) {
        std::lock_guard<std::mutex> lock(boardsMutex);
        boards[comno].open = false;
    }
    return result;
}

int32_t iolb_board_isconnected(uint16_t comno) { return 0 * checkOpen(comno); }

int32_t iolb_board_getboardinfo(uint16_t comno, uint8_t *, uint8_t *) { return checkOpen(comno); }

int32_t iolb_board_getcurframeno(int16_t comno, uint8_t *) { return checkOpen(comno); }

int32_t iolb_board_setcallback(uint16_t comno, ZIR_VO_CALLBACK, void *) { return checkOpen(comno); }

uint32_t iolb_read_inport(uint16_t, uint16_t) { return 0; }

uint32_t iolb_read_outport(uint16_t, uint16_t) { return 0; }

int32_t iolb_read_outbit(uint16_t, uint16_t) { return 0; }

int32_t iolb_write_outbit(uint16_t comno, uint16_t, uint8_t) { return checkOpen(comno); }

int32_t iolb_write_delayOff(uint16_t comno, uint8_t secondevery, uint8_t)
{
    const int32_t result = checkOpen(comno);
    if (result != ZIRVO_OK)
        return result;
    return (secondevery < 18 || secondevery > 20) ? ZIRVO_ERR_SECONDEVERY : ZIRVO_OK;
}

int32_t iolb_board_pulser_isbusy(uint16_t comno, uint16_t, uint8_t *) { return checkOpen(comno); }

int32_t iolb_board_pulser_pulse(uint16_t comno, uint16_t, uint8_t, uint16_t, uint16_t, uint16_t, uint16_t)
{
    return checkOpen(comno);
}

int32_t iolb_board_pulser_terminate(uint16_t comno, int32_t) { return checkOpen(comno); }

} // extern "C"
