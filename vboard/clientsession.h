// One client of a board: collects its bytes into frames, answers each request
// in order (late by the answer delay, if one is set, and as the board's
// request faults say) and carries the board's events and fault bytes to it
// through a bounded send queue, at the pace its transport takes them.
#pragma once

#include "lineevent.h"
#include "sendqueue.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QQueue>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class VirtualBoard;

// How a session reaches its peer.
struct ClientLink {
    std::function<qint64()> room; // bytes the transport takes now; 0 when it is full or closed
    std::function<void(const QByteArray &)> send;
    std::function<void()> close; // once what was sent has gone out
};

// What a session needs of the board it serves.
class SessionHost
{
public:
    virtual ~SessionHost() = default;
    virtual VirtualBoard &board() = 0;
    // Muted or away: nothing is answered or sent.
    virtual bool silenced() const = 0;
    virtual int answerDelayMs() const = 0;
    // The delay of the next frame sent: the latency, give or take the jitter.
    virtual int frameDelayMs() = 0;
    // A result code or no answer (RequestFaults::kNoAnswer) when a fault is aimed at the request.
    virtual std::optional<int> takeRequestFault(uint8_t op) = 0;
    // result is empty when the request went unanswered.
    virtual void logRequest(int client, const std::vector<uint8_t> &request, std::optional<int> result) = 0;
};

class ClientSession : public QObject
{
    Q_OBJECT

public:
    ClientSession(SessionHost *host, int id, ClientLink link, QObject *parent = nullptr);

    int id() const { return id_; }
    // Refused or disconnected: no client of the board any more.
    bool active() const { return !refusal_ && !detached_; }
    quint64 foldedEvents() const { return queue_.foldedEvents(); }
    int queuedEvents() const { return queue_.eventCount(); }
    void setEventCapacity(int events) { queue_.setEventCapacity(events); }

    // False while answers back up: the transport then leaves the client's
    // bytes unread, so a client that sends without reading is held back by
    // its own link instead of growing the board's memory.
    bool acceptsInput() const;
    void receive(const QByteArray &bytes);
    void queueEvent(const LineEvent &event);
    void queueBytes(const QByteArray &bytes); // fault bytes, in line with the answers
    // The first request is answered with result, then the client is disconnected.
    void refuse(int result);
    // Sends what is due and fits the transport; called again when it has room.
    void flush();
    // The connection is gone: nothing more is written.
    void detach();
    void close() { link_.close(); }

signals:
    void inputWanted(); // answers have drained: the transport may hand over more input

private:
    struct PendingRequest {
        std::vector<uint8_t> payload;
        qint64 dueMs;
    };

    void answerDue();
    void answer(const std::vector<uint8_t> &request);
    std::optional<std::vector<uint8_t>> replyTo(const std::vector<uint8_t> &request);
    qint64 nextFrameDueMs();
    void scheduleFlush(qint64 atMs);
    void wakeInput();

    SessionHost *host_;
    int id_;
    ClientLink link_;
    std::vector<uint8_t> buffer_;
    QQueue<PendingRequest> pending_;
    SendQueue queue_;
    QElapsedTimer clock_;
    QTimer answerTimer_;
    QTimer flushTimer_;
    qint64 lastFrameDueMs_ = 0;
    std::optional<int> refusal_;
    bool closing_ = false;
    bool detached_ = false;
    bool inputPaused_ = false;
};
