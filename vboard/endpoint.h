// One served board and its clients: the transport-independent part of an
// endpoint, with the faults and timing a test can set on it. Events go to
// every client through the board's event faults; latency, mutes and request
// faults apply to every client.
#pragma once

#include "boardprofile.h"
#include "boardsettings.h"
#include "clientsession.h"
#include "eventfaults.h"
#include "requestfaults.h"
#include "virtualboard.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class Endpoint : public QObject, public SessionHost
{
    Q_OBJECT

public:
    Endpoint(const BoardProfile &profile, const BoardSettings &settings, QObject *parent = nullptr);

    VirtualBoard &board() override { return board_; }
    const VirtualBoard &board() const { return board_; }
    const BoardSettings &settings() const { return settings_; }

    // How status and the log name the board: "net:ADDR:PORT", "serial:PATH", "pcie:N".
    virtual QString id() const = 0;
    // Whether a command's @target names this board (its id or a short form).
    virtual bool matches(const QString &target) const = 0;
    // Starts serving; on failure says why.
    virtual bool start(QString *error) = 0;
    // The line printed once the endpoint serves, e.g. "ready net 127.0.0.1:6000".
    virtual QString readyLine() const = 0;
    // Goes away for a while: no connections, no bytes in or out.
    virtual void suspend(int ms) = 0;

    virtual Transport transport() const = 0;
    // Refuses the next count opens with result; count 0 ends refusing.
    virtual void refuseOpens(int result, int count) = 0;
    // Transport-specific settings; the others ignore them.
    virtual void setExclusive(bool) {}
    virtual void setBaud(int) {}
    // Status fields of the transport, such as a serial board's "baud=115200".
    virtual QStringList transportStatus() const { return {}; }

    void setAnswerDelay(int ms) { answerDelayMs_ = ms; }
    void setLatency(int ms, int jitterMs);
    void setMuted(bool muted);
    void setLogging(bool on) { logging_ = on; }
    void sendGarbage(int count);
    void sendCutFrame();
    RequestFaults &requestFaults() { return requestFaults_; }
    EventFaults &eventFaults() { return eventFaults_; }
    void reset();
    void setIdentity(int cardType, int firmware);

    bool muted() const { return muted_; }
    int clientCount() const;
    quint64 foldedEvents() const;
    int queuedEvents() const;

    // SessionHost
    bool silenced() const override { return muted_; }
    int answerDelayMs() const override { return answerDelayMs_; }
    int frameDelayMs() override;
    std::optional<int> takeRequestFault(uint8_t op) override { return requestFaults_.take(op); }
    void logRequest(int client, const std::vector<uint8_t> &request, std::optional<int> result) override;

protected:
    // The session lives as long as owner (the client's connection).
    ClientSession *addSession(ClientLink link, QObject *owner);
    // The session's connection is gone: it gets nothing more.
    void detachSession(ClientSession *session);
    void closeSessions();
    void flushSessions();

private:
    void sendEvent(const LineEvent &event);

    VirtualBoard board_;
    BoardSettings settings_;
    QList<ClientSession *> sessions_;
    RequestFaults requestFaults_;
    EventFaults eventFaults_;
    int answerDelayMs_ = 0;
    bool muted_ = false;
    bool logging_ = false;
    int nextClientId_ = 1;
    quint64 foldedByGone_ = 0; // events folded for clients that have left
};
