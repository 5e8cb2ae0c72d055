/*
 * Serves one PCIe board over a local socket whose path comes from the board number. Start-up
 * creates the socket's directory, probes the path for a live server and only then listens. A
 * left-over socket file is removed just before listening. Each new connection is handed to the
 * listening base class.
 */
#include "pcieendpoint.h"

#include "pciepath.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>

namespace {

constexpr int kProbeMs = 200;

} // namespace

PcieEndpoint::PcieEndpoint(int boardNumber, const BoardProfile &profile, const BoardSettings &settings, QObject *parent)
    : ListeningEndpoint(profile, settings, parent), boardNumber_(boardNumber),
      path_(QString::fromStdString(zirvo::pcieSocketPath(boardNumber)))
{
    connect(&server_, &QLocalServer::newConnection, this, &PcieEndpoint::acceptClients);
}

bool PcieEndpoint::start(QString *error)
{
    // The socket's directory may not exist yet, and QLocalServer will not create it.
    if (!QDir().mkpath(QFileInfo(path_).absolutePath())) {
        *error = QString("cannot create the directory of %1").arg(path_);
        return false;
    }
    // The probe must come before listen(), because listen() removes whatever socket file is at the
    // path, including the file of a board that is still running.
    if (servedElsewhere()) {
        *error = QString("%1 is already served by another board").arg(path_);
        return false;
    }
    return listen(error);
}

QString PcieEndpoint::readyLine() const { return QString("ready pcie %1 %2").arg(boardNumber_).arg(path_); }

bool PcieEndpoint::listen(QString *error)
{
    QLocalServer::removeServer(path_); // a socket file left behind by a board that died
    if (server_.listen(path_))
        return true;
    *error = QString("cannot listen on %1: %2").arg(path_, server_.errorString());
    return false;
}

// A socket file that still accepts connections belongs to a live board.
bool PcieEndpoint::servedElsewhere() const
{
    QLocalSocket probe;
    probe.connectToServer(path_);
    // Waits at most kProbeMs; a refused or missing socket counts as not served.
    return probe.waitForConnected(kProbeMs);
}

void PcieEndpoint::acceptClients()
{
    // Drains every pending connection, since one newConnection signal may stand for several
    // clients.
    while (QLocalSocket *socket = server_.nextPendingConnection())
        serveSocket(socket);
}
