// One served board and its clients: the transport-independent part of an
// endpoint. Events go to every client; faults (answer delay, garbage, cut
// frames) apply to every client.
#pragma once

#include "boardprofile.h"
#include "clientsession.h"
#include "virtualboard.h"

#include <QList>
#include <QObject>
#include <QString>

class Endpoint : public QObject
{
    Q_OBJECT

public:
    explicit Endpoint(const BoardProfile &profile, QObject *parent = nullptr);

    VirtualBoard &board() { return board_; }

    // Starts serving; on failure says why.
    virtual bool start(QString *error) = 0;
    // The line printed once the endpoint serves, e.g. "ready net 127.0.0.1:6000".
    virtual QString readyLine() const = 0;
    // Goes away for a while: no connections, no bytes in or out.
    virtual void suspend(int ms) = 0;

    void setAnswerDelay(int ms);
    void sendGarbage(int count);
    void sendCutFrame();

protected:
    // The session lives as long as owner (the client's connection).
    ClientSession *addSession(ClientLink link, QObject *owner);
    void closeSessions();

    // Serves a connected stream socket (TCP or local) until it disconnects.
    template <typename Socket>
    void serveSocket(Socket *socket)
    {
        ClientSession *session = addSession({[socket](const QByteArray &bytes) { socket->write(bytes); },
                                             [socket] { socket->abort(); }},
                                            socket);
        connect(socket, &Socket::readyRead, session, [socket, session] { session->receive(socket->readAll()); });
        connect(socket, &Socket::disconnected, socket, &QObject::deleteLater);
    }

private:
    void broadcast(const QByteArray &bytes);

    VirtualBoard board_;
    QList<ClientSession *> sessions_;
    int answerDelayMs_ = 0;
};
