// One client of a board: collects its bytes into frames, answers each request
// in order (late by the answer delay, if one is set) and carries the board's
// events and any fault bytes to it.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QQueue>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <vector>

class VirtualBoard;

// How a session reaches its peer.
struct ClientLink {
    std::function<void(const QByteArray &)> send;
    std::function<void()> close;
};

class ClientSession : public QObject
{
    Q_OBJECT

public:
    ClientSession(VirtualBoard *board, ClientLink link, QObject *parent = nullptr);

    void setAnswerDelay(int ms) { answerDelayMs_ = ms; }
    void receive(const QByteArray &bytes);
    void send(const QByteArray &bytes) { link_.send(bytes); }
    void close() { link_.close(); }

private:
    struct PendingRequest {
        std::vector<uint8_t> payload;
        qint64 dueMs;
    };

    void answerDue();
    void answer(const std::vector<uint8_t> &request);

    VirtualBoard *board_;
    ClientLink link_;
    std::vector<uint8_t> buffer_;
    QQueue<PendingRequest> pending_;
    QElapsedTimer clock_;
    QTimer answerTimer_;
    int answerDelayMs_ = 0;
};
