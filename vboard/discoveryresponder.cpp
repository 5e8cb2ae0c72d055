/*
 * Listens on the shared discovery UDP port and answers each datagram equal to the discovery
 * request, sending every registered board's reply to the sender's address and port. A board's
 * script shapes its reply: skipped when silent, otherwise its scripted text if set or a reply
 * built from the board's current identity. A malformed reply is cut to three fields. It is then
 * sent copies times, at once or after delayMs.
 */
#include "discoveryresponder.h"

#include "boardprofile.h"
#include "discoveryprotocol.h"
#include "virtualboard.h"

#include <QNetworkDatagram>
#include <QStringList>
#include <QTimer>

namespace {

// The fields a malformed reply keeps: tag, id and address.
constexpr int kMalformedFields = 3;

} // namespace

DiscoveryResponder::DiscoveryResponder(QObject *parent) : QObject(parent)
{
    connect(&socket_, &QUdpSocket::readyRead, this, &DiscoveryResponder::answerPending);
}

int DiscoveryResponder::addBoard(const QString &deviceId, const QString &address, const VirtualBoard *board)
{
    // boards_ only grows by appending, so the returned index stays valid for script().
    boards_.append({deviceId, address, board, {}});
    return boards_.size() - 1;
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
        const QHostAddress to = request.senderAddress();
        const auto port = static_cast<quint16>(request.senderPort());
        for (const Board &board : qAsConst(boards_)) {
            if (board.script.silent)
                continue;
            const QByteArray reply = replyOf(board);
            const int copies = board.script.copies;
            // The lambda captures its own copies of reply, address, port and count, so a delayed
            // send uses this request's values even if the script changes before it fires.
            const auto send = [this, reply, to, port, copies] {
                for (int i = 0; i < copies; ++i)
                    socket_.writeDatagram(reply, to, port);
            };
            if (board.script.delayMs > 0)
                QTimer::singleShot(board.script.delayMs, this, send);
            else
                send();
        }
    }
}

QByteArray DiscoveryResponder::replyOf(const Board &board) const
{
    if (!board.script.text.isEmpty())
        return board.script.text;
    QStringList fields{discovery::replyTag, board.deviceId, board.address,
                       cardTypeName(board.board->profile().cardType), QString::number(board.board->profile().firmware)};
    if (board.script.malformed)
        fields = fields.mid(0, kMalformedFields);
    return fields.join(discovery::fieldSeparator).toUtf8();
}
