// PCIe boards: sockets in the endpoint's directory, opened by board number alone.
#include "boardendpoint.h"
#include "zirvo_board.h"

#include <QDir>
#include <QLocalSocket>

BoardEndpoint::BoardEndpoint()
{
    qputenv("ZIRVO_PCIE_DIR", dir.path().toUtf8()); // read by the library and the board
}

QStringList BoardEndpoint::serve(int comno) const { return {QStringLiteral("--pcie"), QString::number(comno)}; }

QByteArray BoardEndpoint::port(int /*comno*/) const { return "PCIE"; }

std::unique_ptr<QIODevice> BoardEndpoint::connectAnotherClient() const
{
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(QDir(dir.path()).filePath(QStringLiteral("board0.sock")));
    return socket->waitForConnected(3000) ? std::move(socket) : nullptr;
}

const int kPulserLimit = ZIRVO_MAX_PULSERS_PCIE;
const bool kPulsersNeedFirmware11 = false;
const bool kSecondClientConnects = true;
const bool kServedAgainIsReached = true;
