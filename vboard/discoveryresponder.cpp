#include "discoveryresponder.h"

#include <QNetworkDatagram>
#include <QStringList>

namespace {

const QByteArray kRequest = "CMD:GET_INFO;";

} // namespace

DiscoveryResponder::DiscoveryResponder(QObject *parent) : QObject(parent)
{
    connect(&socket_, &QUdpSocket::readyRead, this, &DiscoveryResponder::answerPending);
}

void DiscoveryResponder::addBoard(const QString &deviceId, const QString &address, const QString &cardType,
                                  int firmware)
{
    const QStringList fields{"RESP:INFO", deviceId, address, cardType, QString::number(firmware)};
    replies_.append(fields.join(';').toUtf8());
}

// Shared, so that several virtual boards (and a test's own responder) all hear
// the broadcasts on the one port.
bool DiscoveryResponder::start(QString *error)
{
    if (socket_.bind(QHostAddress::AnyIPv4, kPort, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint))
        return true;
    *error = QString("cannot bind UDP port %1: %2").arg(kPort).arg(socket_.errorString());
    return false;
}

void DiscoveryResponder::answerPending()
{
    while (socket_.hasPendingDatagrams()) {
        const QNetworkDatagram request = socket_.receiveDatagram();
        if (request.data() != kRequest)
            continue;
        for (const QByteArray &reply : qAsConst(replies_))
            socket_.writeDatagram(reply, request.senderAddress(), static_cast<quint16>(request.senderPort()));
    }
}
