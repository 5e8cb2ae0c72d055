#include "discoveryresponder.h"

#include "discoveryprotocol.h"

#include <QNetworkDatagram>
#include <QStringList>

DiscoveryResponder::DiscoveryResponder(QObject *parent) : QObject(parent)
{
    connect(&socket_, &QUdpSocket::readyRead, this, &DiscoveryResponder::answerPending);
}

void DiscoveryResponder::addBoard(const QString &deviceId, const QString &address, const QString &cardType,
                                  int firmware)
{
    const QStringList fields{discovery::replyTag, deviceId, address, cardType, QString::number(firmware)};
    replies_.append(fields.join(discovery::fieldSeparator).toUtf8());
}

// Shared, so that several virtual boards (and a test's own responder) all hear
// the broadcasts on the one port.
bool DiscoveryResponder::start(QString *error)
{
    if (socket_.bind(QHostAddress::AnyIPv4, discovery::port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint))
        return true;
    *error = QString("cannot bind UDP port %1: %2").arg(discovery::port).arg(socket_.errorString());
    return false;
}

void DiscoveryResponder::answerPending()
{
    while (socket_.hasPendingDatagrams()) {
        const QNetworkDatagram request = socket_.receiveDatagram();
        if (request.data() != discovery::request)
            continue;
        for (const QByteArray &reply : qAsConst(replies_))
            socket_.writeDatagram(reply, request.senderAddress(), static_cast<quint16>(request.senderPort()));
    }
}
