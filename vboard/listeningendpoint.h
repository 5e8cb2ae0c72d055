// An endpoint that listens for connections (TCP or Unix-domain): suspending it
// closes every connection and stops listening until the time is up. New
// clients can be refused: a chosen number of them with a chosen code, and
// every second client of an exclusive board as in use.
#pragma once

#include "endpoint.h"

#include <QLocalSocket>
#include <QTcpSocket>
#include <QTimer>

class ListeningEndpoint : public Endpoint
{
    Q_OBJECT

public:
    ListeningEndpoint(const BoardProfile &profile, const BoardSettings &settings, QObject *parent = nullptr);

    bool start(QString *error) override { return listen(error); }
    void suspend(int ms) override;
    void refuseOpens(int result, int count) override;
    void setExclusive(bool exclusive) override { exclusive_ = exclusive; }

protected:
    virtual bool listen(QString *error) = 0;
    virtual void stopListening() = 0;

    // Serves a connected stream socket until it disconnects.
    template <typename Socket>
    void serveSocket(Socket *socket);

private:
    void resume();
    // The code a new client is refused with, if it is.
    std::optional<int> refusalOfNewClient();

    static void closeGracefully(QTcpSocket *socket) { socket->disconnectFromHost(); }
    static void closeGracefully(QLocalSocket *socket) { socket->disconnectFromServer(); }

    QTimer resumeTimer_;
    bool exclusive_;
    int refusalResult_ = 0;
    int refusalsLeft_ = 0;
};

namespace listening {
// What a client's connection holds for it at most: its input read ahead, what
// is written to it but not yet taken by the system, and what the system holds
// unsent. Bytes past the send queue go out in order, so the less is held there
// the sooner an answer overtakes the events of a client that reads slowly; the
// send queue, which sends answers first, absorbs the rest.
constexpr qint64 kReadChunk = 16 * 1024;
constexpr qint64 kWriteHighWater = 64 * 1024;
constexpr int kSystemSendBuffer = 64 * 1024;
} // namespace listening

// Caps what the system holds unsent for the socket (the kernel otherwise grows
// it to megabytes for a fast stream).
void limitSystemSendBuffer(qintptr descriptor);

template <typename Socket>
void ListeningEndpoint::serveSocket(Socket *socket)
{
    using namespace listening;
    socket->setReadBufferSize(kReadChunk);
    limitSystemSendBuffer(socket->socketDescriptor());
    const std::optional<int> refusal = refusalOfNewClient();
    // Nothing is written once the socket is closed: a client that went away
    // takes no more bytes, and none are written to a closed device.
    const auto room = [socket] { return socket->isOpen() ? kWriteHighWater - socket->bytesToWrite() : 0; };
    ClientSession *session = addSession(
        {room, [socket](const QByteArray &bytes) { socket->write(bytes); }, [socket] { closeGracefully(socket); }},
        socket);
    if (refusal)
        session->refuse(*refusal);
    const auto read = [socket, session] {
        while (session->acceptsInput() && socket->bytesAvailable() > 0)
            session->receive(socket->read(kReadChunk));
    };
    connect(socket, &Socket::readyRead, session, read);
    connect(session, &ClientSession::inputWanted, socket, read);
    connect(socket, &Socket::bytesWritten, session, &ClientSession::flush);
    connect(socket, &Socket::disconnected, this, [this, session] { detachSession(session); });
    connect(socket, &Socket::disconnected, socket, &QObject::deleteLater);
}
