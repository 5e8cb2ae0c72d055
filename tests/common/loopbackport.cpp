#include "loopbackport.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>

quint16 firstEphemeralPort()
{
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (range.open(QIODevice::ReadOnly)) {
        const uint first = QString::fromLatin1(range.readAll()).simplified().section(' ', 0, 0).toUInt();
        if (first > 2048 && first <= 65535)
            return static_cast<quint16>(first);
    }
    return 32768;
}

// Picked at random below the range of outgoing connections: a port from that
// range may be taken by the client socket of a test running beside this one
// before the board listens on it.
quint16 freeLoopbackPort()
{
    const quint16 end = firstEphemeralPort();
    const quint16 begin = end > 12000 ? 10000 : 1025;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const auto port = static_cast<quint16>(QRandomGenerator::global()->bounded(begin, end));
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, port))
            return port;
    }
    return 0;
}
