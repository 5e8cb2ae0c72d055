#include "localaddresses.h"

QStringList ipv4PortList(const QList<QHostAddress> &addresses)
{
    const QHostAddress loopback(QHostAddress::LocalHost);
    QStringList ports;
    for (const QHostAddress &address : addresses) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && address != loopback)
            ports.append(address.toString());
    }
    ports.append(loopback.toString());
    return ports;
}
