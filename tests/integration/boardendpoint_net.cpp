// Network boards: one loopback TCP port per board number.
#include "boardendpoint.h"
#include "zirvo_board.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace {

QString address(const BoardEndpoint &endpoint, int comno)
{
    // Board comno is served at tcpPort + comno: with tcpPort 5000, boards 0 to 3 use ports 5000 to
    // 5003.
    return QStringLiteral("127.0.0.1:%1").arg(endpoint.tcpPort + comno);
}

} // namespace

BoardEndpoint::BoardEndpoint() = default;

QStringList BoardEndpoint::serve(int comno) const { return {QStringLiteral("--net"), address(*this, comno)}; }

QByteArray BoardEndpoint::port(int comno) const { return address(*this, comno).toUtf8(); }

std::unique_ptr<QIODevice> BoardEndpoint::connectAnotherClient() const
{
    auto socket = std::make_unique<QTcpSocket>();
    // Always board 0's port, whatever boards the endpoint serves.
    socket->connectToHost(QHostAddress::LocalHost, tcpPort);
    // Null instead of an unconnected socket when nothing accepts within 3000 ms.
    return socket->waitForConnected(3000) ? std::move(socket) : nullptr;
}

const int kPulserLimit = ZIRVO_MAX_PULSERS;
const bool kPulsersNeedFirmware11 = true;
const bool kSecondClientConnects = true;
const bool kServedAgainIsReached = true;
