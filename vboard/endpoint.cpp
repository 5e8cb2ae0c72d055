#include "endpoint.h"

#include "faultbytes.h"

Endpoint::Endpoint(const BoardProfile &profile, QObject *parent) : QObject(parent), board_(profile)
{
    connect(&board_.lines(), &BoardLines::eventFrame, this, &Endpoint::broadcast);
}

void Endpoint::setAnswerDelay(int ms)
{
    answerDelayMs_ = ms;
    for (ClientSession *session : qAsConst(sessions_))
        session->setAnswerDelay(ms);
}

void Endpoint::sendGarbage(int count)
{
    broadcast(randomGarbage(count));
}

void Endpoint::sendCutFrame()
{
    broadcast(cutFrame(board_.lines().sampleEventFrame(0)));
}

ClientSession *Endpoint::addSession(ClientLink link, QObject *owner)
{
    auto *session = new ClientSession(&board_, std::move(link), owner);
    session->setAnswerDelay(answerDelayMs_);
    sessions_.append(session);
    connect(session, &QObject::destroyed, this, [this, session] { sessions_.removeOne(session); });
    return session;
}

void Endpoint::closeSessions()
{
    const QList<ClientSession *> sessions = sessions_;
    for (ClientSession *session : sessions)
        session->close();
}

void Endpoint::broadcast(const QByteArray &bytes)
{
    for (ClientSession *session : qAsConst(sessions_))
        session->send(bytes);
}
