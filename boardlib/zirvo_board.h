/*
 * ZIRVO board library interface.
 *
 * Plain C functions, one build per transport: libZIRVO_Net.so (network),
 * libZIRVO.so (serial) and libZIRVO_PCIE.so (PCIe). Every function that
 * reports an outcome returns 0 on success and an error code otherwise
 * (see boarderrortext.h for the texts).
 *
 * comno is the board number, 0 to 15. Numbers outside that range give
 * ZIRVO_ERR_COMNO; a call on a board that is not open gives ZIRVO_ERR_NOT_OPEN.
 *
 * A lost board is reopened by the library. It counts as connected again only
 * once it answers as a board; its card type and firmware are then read afresh,
 * and one event per group reports its current words (the highest group first,
 * group 0 last; the last words are those reported before the loss).
 *
 * Inside the event callback, calls that wait for a board's answer (open, reads,
 * writes, board information, frame number, delayed output, pulse generators)
 * are refused at once with ZIRVO_ERR_IN_CALLBACK, for every board: the thread
 * that runs the callback may be the one that reads the answer. The word reads
 * then give 0. iolb_board_isconnected, iolb_board_setcallback and
 * iolb_board_close may be called there.
 *
 * A serial port is held with the system's serial lock (LCK..<name> in the lock
 * folder, as serial tools and QSerialPortInfo::isBusy read it, and
 * LCK.<major>.<minor> for the device under other names) and in exclusive mode
 * from open to close; a port another running program has locked, or this one
 * has open under another number or name, is refused with ZIRVO_ERR_OPEN.
 */
#ifndef ZIRVO_BOARD_H
#define ZIRVO_BOARD_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(ZIRVO_BUILDING_LIBRARY)
#define ZIRVO_API __attribute__((visibility("default")))
#else
#define ZIRVO_API
#endif

/* Result codes the library returns. */
enum {
    ZIRVO_OK = 0,
    ZIRVO_ERR_COMNO = 1,          /* board number outside 0..15 */
    ZIRVO_ERR_OPEN = 2,           /* no board answers on the port */
    ZIRVO_ERR_NOT_OPEN = 4,       /* the board number is not open */
    ZIRVO_ERR_SECONDEVERY = 5,    /* delayed output step not one of ZIRVO_DELAY_STEP_* */
    ZIRVO_ERR_COMNO_IN_USE = 6,   /* board number already open */
    ZIRVO_ERR_PULSER_CREATE = 13, /* the line's generator is already running */
    ZIRVO_ERR_PULSER_NONE = 14,   /* the line has no running generator */
    ZIRVO_ERR_TIMEOUT = 15,
    ZIRVO_ERR_BITNO = 16,
    ZIRVO_ERR_PULSER_LIMIT = 17, /* as many generators run as the board has */
    ZIRVO_ERR_IN_CALLBACK = 18,  /* a call that waits for a board, made inside the event callback */
    ZIRVO_ERR_NOT_READY = 21,
    ZIRVO_ERR_WRITE = 22,
    ZIRVO_ERR_READ = 23,
    ZIRVO_ERR_WRITE_TIMEOUT = 24,
    ZIRVO_ERR_NOT_SUPPORTED = 25,
    ZIRVO_ERR_UNKNOWN = 26
};

/* Board numbers run from 0 to ZIRVO_MAX_BOARDS - 1. */
#define ZIRVO_MAX_BOARDS 16

/* Lines are read and reported in groups: group g holds lines g*32 to g*32+31. */
#define ZIRVO_GROUP_SIZE 32

/* The delay steps of iolb_write_delayOff: 0.1 s, 0.5 s and 1.0 s. */
enum { ZIRVO_DELAY_STEP_100MS = 18, ZIRVO_DELAY_STEP_500MS = 19, ZIRVO_DELAY_STEP_1S = 20 };

/* The delay of iolb_write_delayOff counts 1 to 9 steps. */
#define ZIRVO_DELAY_MULTIPLE_MIN 1
#define ZIRVO_DELAY_MULTIPLE_MAX 9

/* Network and serial boards run pulse generators from this firmware version on. */
#define ZIRVO_PULSER_MIN_FIRMWARE 11
/* Pulse generators running at once: network and serial boards, PCIe boards. */
#define ZIRVO_MAX_PULSERS 8
#define ZIRVO_MAX_PULSERS_PCIE 32

/*
 * Board event: called on a library thread whenever a line of a group changes.
 * user is the pointer given to iolb_board_setcallback.
 */
typedef void (*ZIR_VO_CALLBACK)(void *user, uint16_t comno, uint16_t group, uint32_t inputstatus, uint32_t outputstatus,
                                uint32_t inputstatus_last, uint32_t outputstatus_last, uint8_t framenum);

/* port: "address:port" (network), a serial port name or path (serial), "PCIE" (PCIe). */
ZIRVO_API int32_t iolb_board_open(const char *port, uint16_t comno);
ZIRVO_API int32_t iolb_board_close(uint16_t comno);
/* Non-zero while the board answers as a board, and in time: a board whose
   answers come later than a request may wait is not connected. */
ZIRVO_API int32_t iolb_board_isconnected(uint16_t comno);
ZIRVO_API int32_t iolb_board_getboardinfo(uint16_t comno, uint8_t *firmware, uint8_t *cardtype);
/* frameno may be null: then the call only tells whether the board is open and answering. */
ZIRVO_API int32_t iolb_board_getcurframeno(int16_t comno, uint8_t *frameno);
/* callback null removes it; no call of the old callback starts after this returns. */
ZIRVO_API int32_t iolb_board_setcallback(uint16_t comno, ZIR_VO_CALLBACK callback, void *user);

/* The 32 line levels of a group (bit i = line group*32+i); 0 when unreadable. */
ZIRVO_API uint32_t iolb_read_inport(uint16_t comno, uint16_t group);
ZIRVO_API uint32_t iolb_read_outport(uint16_t comno, uint16_t group);
/* Level of an output line, 0 = off. */
ZIRVO_API int32_t iolb_read_outbit(uint16_t comno, uint16_t bitno);
ZIRVO_API int32_t iolb_write_outbit(uint16_t comno, uint16_t bitno, uint8_t level);

/* Switch output 0 on now and off after multiple steps of secondevery (ZIRVO_DELAY_STEP_*). */
ZIRVO_API int32_t iolb_write_delayOff(uint16_t comno, uint8_t secondevery, uint8_t multiple);

/* Pulse generators; times in milliseconds. */
ZIRVO_API int32_t iolb_board_pulser_isbusy(uint16_t comno, uint16_t bitno, uint8_t *busy);
ZIRVO_API int32_t iolb_board_pulser_pulse(uint16_t comno, uint16_t bitno, uint8_t positive, uint16_t count,
                                          uint16_t timePositive, uint16_t timeNegative, uint16_t timeFirst);
ZIRVO_API int32_t iolb_board_pulser_terminate(uint16_t comno, int32_t bitno);

#ifdef __cplusplus
}
#endif

#endif /* ZIRVO_BOARD_H */
