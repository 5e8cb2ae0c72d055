// Answers UDP discovery requests for the network boards served: one reply
// datagram per board, sent back to the requester's address and port.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QUdpSocket>
#include <QVector>

class DiscoveryResponder : public QObject
{
    Q_OBJECT

public:
    explicit DiscoveryResponder(QObject *parent = nullptr);

    // One board: its reply is "RESP:INFO;" id ";" address ";" card type ";" firmware.
    void addBoard(const QString &deviceId, const QString &address, const QString &cardType, int firmware);
    bool start(QString *error);

private:
    void answerPending();

    QUdpSocket socket_;
    QVector<QByteArray> replies_;
};
