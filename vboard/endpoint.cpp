/*
 * Implements the transport-independent side of a served board. Each change of the board's lines is
 * passed through the event faults and queued on every session, while the garbage and cut-frame
 * commands write straight into the session queues. Subclasses create sessions through addSession.
 * A session leaves the list when its owner destroys it or when it is detached, and the events a
 * detached session folded are added to a running total so foldedEvents keeps counting them.
 */
#include "endpoint.h"

#include "faultbytes.h"
#include "output.h"
#include "requesthandler.h"

#include <QRandomGenerator>

#include <algorithm>

Endpoint::Endpoint(const BoardProfile &profile, const BoardSettings &settings, QObject *parent)
    : QObject(parent), board_(profile), settings_(settings)
{
    // While muted, line changes are dropped here; otherwise the event faults decide how many
    // times, and in what order, sendEvent receives each one.
    connect(&board_.lines(), &BoardLines::changed, this, [this](const LineEvent &event) {
        if (!silenced())
            eventFaults_.pass(event, [this](const LineEvent &passed) { sendEvent(passed); });
    });
}

void Endpoint::setLatency(int ms, int jitterMs)
{
    settings_.latencyMs = ms;
    settings_.jitterMs = jitterMs;
}

void Endpoint::setMuted(bool muted)
{
    muted_ = muted;
    // Unmuting flushes every session at once, so what they hold goes out without waiting for
    // another trigger.
    if (!muted)
        flushSessions();
}

void Endpoint::sendGarbage(int count)
{
    // One buffer is built and the same bytes are queued on every session, bypassing the event
    // faults.
    const QByteArray bytes = randomGarbage(count);
    for (ClientSession *session : qAsConst(sessions_))
        session->queueBytes(bytes);
}

void Endpoint::sendCutFrame()
{
    // The cut is the first half of the encoded frame of sampleEvent(0), queued as raw bytes on
    // every session.
    const QByteArray cut = cutFrame(eventFrameBytes(board_.lines().sampleEvent(0)));
    for (ClientSession *session : qAsConst(sessions_))
        session->queueBytes(cut);
}

void Endpoint::reset()
{
    // Pending faults are cleared first so a lose, duplicate or held swapped event does not carry
    // over to the reset board.
    eventFaults_.clear();
    board_.reset();
}

void Endpoint::setIdentity(int cardType, int firmware)
{
    eventFaults_.clear();
    board_.setIdentity(cardType, firmware);
    // Copied into settings_ as well, so settings() reports the identity now served.
    settings_.cardType = cardType;
    settings_.firmware = firmware;
}

int Endpoint::clientCount() const
{
    // Counts only sessions that report active(), not every entry in sessions_.
    return static_cast<int>(std::count_if(sessions_.begin(), sessions_.end(),
                                          [](const ClientSession *session) { return session->active(); }));
}

quint64 Endpoint::foldedEvents() const
{
    // Starts from the total kept for detached sessions, then adds what each listed session has
    // folded.
    quint64 folded = foldedByGone_;
    for (const ClientSession *session : sessions_)
        folded += session->foldedEvents();
    return folded;
}

int Endpoint::queuedEvents() const
{
    int queued = 0;
    for (const ClientSession *session : sessions_)
        queued += session->queuedEvents();
    return queued;
}

int Endpoint::frameDelayMs()
{
    if (settings_.jitterMs == 0)
        return settings_.latencyMs;
    // bounded(-j, j + 1) draws from -j to j inclusive. For example, latency 5 and jitter 2 give 3
    // to 7, while latency 1 and jitter 3 give -2 to 4, which is clamped to 0 to 4 below.
    const int jitter = QRandomGenerator::global()->bounded(-settings_.jitterMs, settings_.jitterMs + 1);
    return std::max(0, settings_.latencyMs + jitter);
}

void Endpoint::logRequest(int client, const std::vector<uint8_t> &request, std::optional<int> result)
{
    if (!logging_)
        return;
    printLine(QString("log t=%1 board=%2 client=%3 %4 result=%5")
                  .arg(secondsSinceStart(), 0, 'f', 6)
                  .arg(id())
                  .arg(client)
                  .arg(describeRequest(request), result ? QString::number(*result) : QString("none")));
}

ClientSession *Endpoint::addSession(ClientLink link, QObject *owner)
{
    // Client ids start at 1 and increase by one per session.
    auto *session = new ClientSession(this, nextClientId_++, std::move(link), owner);
    sessions_.append(session);
    // Removing the session when it is destroyed along with its owner keeps the loops below from
    // reaching a deleted session.
    connect(session, &QObject::destroyed, this, [this, session] { sessions_.removeOne(session); });
    return session;
}

void Endpoint::detachSession(ClientSession *session)
{
    // A session that is no longer listed is ignored, so its folded count is never added twice.
    if (!sessions_.removeOne(session))
        return;
    foldedByGone_ += session->foldedEvents();
    session->detach();
}

void Endpoint::closeSessions()
{
    // Iterates over a copy so the loop is unaffected if closing a session changes sessions_.
    const QList<ClientSession *> sessions = sessions_;
    for (ClientSession *session : sessions)
        session->close();
}

void Endpoint::flushSessions()
{
    for (ClientSession *session : qAsConst(sessions_))
        session->flush();
}

void Endpoint::sendEvent(const LineEvent &event)
{
    for (ClientSession *session : qAsConst(sessions_))
        session->queueEvent(event);
}
