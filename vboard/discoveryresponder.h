// Answers UDP discovery requests for the network boards served: one reply
// datagram per board, sent back to the requester's address and port. Each
// board's replies can be scripted: another text, cut short, sent several
// times, late, or not at all.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QUdpSocket>
#include <QVector>

class VirtualBoard;

// How a board answers discovery requests.
struct DiscoveryScript {
    bool silent = false;
    bool malformed = false; // the reply cut short after the address
    QByteArray text;        // instead of the board's own reply, when not empty
    int copies = 1;
    int delayMs = 0;
};

class DiscoveryResponder : public QObject
{
    Q_OBJECT

public:
    explicit DiscoveryResponder(QObject *parent = nullptr);

    // One board: its reply is "RESP:INFO;" id ";" address ";" card type ";"
    // firmware, from the board's identity at the time of the request.
    // Returns the board's index.
    int addBoard(const QString &deviceId, const QString &address, const VirtualBoard *board);
    DiscoveryScript &script(int board) { return boards_[board].script; }
    bool start(QString *error);

private:
    struct Board {
        QString deviceId;
        QString address;
        const VirtualBoard *board;
        DiscoveryScript script;
    };

    void answerPending();
    QByteArray replyOf(const Board &board) const;

    QUdpSocket socket_;
    QVector<Board> boards_;
};
