/*
 * Serves one board over TCP. Each pending connection on the server is set for small writes and
 * handed to serveSocket. Once bound, the address and port name the board in its id, its ready line
 * and target matching.
 */
#include "netendpoint.h"

#include <QTcpSocket>

NetEndpoint::NetEndpoint(const NetAddress &address, const BoardProfile &profile, const BoardSettings &settings,
                         QObject *parent)
    : ListeningEndpoint(profile, settings, parent), address_(address)
{
    connect(&server_, &QTcpServer::newConnection, this, &NetEndpoint::acceptClients);
}

bool NetEndpoint::start(QString *error)
{
    if (!listen(error))
        return false;
    address_.port = server_.serverPort(); // the same port again after a suspend
    return true;
}

QString NetEndpoint::readyLine() const { return "ready net " + hostAndPort(); }

bool NetEndpoint::matches(const QString &target) const
{
    // Matches the bare port, ADDR:PORT or the full id, each built from the bound port, so a board
    // asked for port 0 is matched by the port the system chose.
    return target == QString::number(address_.port) || target == hostAndPort() || target == id();
}

QString NetEndpoint::hostAndPort() const { return address_.text + ':' + QString::number(address_.port); }

bool NetEndpoint::listen(QString *error)
{
    if (server_.listen(address_.address, address_.port))
        return true;
    *error = QString("cannot listen on %1: %2").arg(hostAndPort(), server_.errorString());
    return false;
}

void NetEndpoint::acceptClients()
{
    // Drains every pending connection in one call, since a single newConnection signal can stand
    // for several.
    while (QTcpSocket *socket = server_.nextPendingConnection()) {
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1); // events are tiny
        serveSocket(socket);
    }
}
