#pragma once
// Where a virtual board is served and the port text that opens it, for the
// transport of the board library this test is linked with. Each transport
// defines these in its own file (boardendpoint_<variant>.cpp).

#include "loopbackport.h"

#include <QByteArray>
#include <QIODevice>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

struct BoardEndpoint {
    QTemporaryDir dir;
    quint16 tcpPort = freeLoopbackPort();

    BoardEndpoint();

    // The options that serve board comno.
    QStringList serve(int comno = 0) const;
    // The text iolb_board_open takes for board comno.
    QByteArray port(int comno = 0) const;
    // A connection of another program to board 0; none where the transport
    // has no second connection (a serial board's terminal).
    std::unique_ptr<QIODevice> connectAnotherClient() const;
};

// Generators a board runs at once on this transport, and whether they need
// the pulser firmware.
extern const int kPulserLimit;
extern const bool kPulsersNeedFirmware11;
// Whether another program can connect to a board beside the library.
extern const bool kSecondClientConnects;
// Whether the library reaches a board served again at the endpoint after the
// first one quit: a serial board served again has a terminal of its own, which
// is not the device the library opened.
extern const bool kServedAgainIsReached;
