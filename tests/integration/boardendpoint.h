#pragma once
// Where a virtual board is served and the port text that opens it, for the
// transport of the board library this test is linked with.

#include "loopbackport.h"

#include <QTemporaryDir>

struct BoardEndpoint {
    QTemporaryDir dir;
    quint16 tcpPort = freeLoopbackPort();

    BoardEndpoint()
    {
#if defined(ZIRVO_TEST_PCIE)
        qputenv("ZIRVO_PCIE_DIR", dir.path().toUtf8()); // read by the library and the board
#endif
    }

    // The options that serve board comno.
    QStringList serve(int comno = 0) const
    {
#if defined(ZIRVO_TEST_NET)
        return {QStringLiteral("--net"), address(comno)};
#elif defined(ZIRVO_TEST_COM)
        return {QStringLiteral("--serial"), ttyPath(comno)};
#else
        return {QStringLiteral("--pcie"), QString::number(comno)};
#endif
    }

    // The text iolb_board_open takes for board comno.
    QByteArray port(int comno = 0) const
    {
#if defined(ZIRVO_TEST_NET)
        return address(comno).toUtf8();
#elif defined(ZIRVO_TEST_COM)
        return ttyPath(comno).toUtf8();
#else
        Q_UNUSED(comno);
        return "PCIE";
#endif
    }

    QString address(int comno) const { return QStringLiteral("127.0.0.1:%1").arg(tcpPort + comno); }
    QString ttyPath(int comno) const { return dir.filePath(QStringLiteral("ttyV%1").arg(comno)); }
};

// Generators a board runs at once on this transport.
#if defined(ZIRVO_TEST_PCIE)
constexpr int kPulserLimit = 32;
constexpr bool kPulsersNeedFirmware11 = false;
#else
constexpr int kPulserLimit = 8;
constexpr bool kPulsersNeedFirmware11 = true;
#endif
