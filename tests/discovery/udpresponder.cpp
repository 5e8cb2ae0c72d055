/*
 * Runs a UDP responder on a thread of its own. The constructor starts that thread and blocks until
 * the thread reports whether the discovery port could be bound, so isListening is settled before
 * construction ends. The thread waits for datagrams in 10 ms steps and records each one under the
 * mutex, numbered in order of arrival. It then hands that number and a reply function, aimed at
 * the sender's address and port, to the handler. heard and waitForRequests read the record from
 * the test's thread; the destructor sets stopping and joins, so the loop ends within about one 10
 * ms wait.
 */
#include "udpresponder.h"

#include "discoveryreply.h"

#include <QElapsedTimer>
#include <QThread>
#include <QUdpSocket>

#include <future>

namespace {
constexpr int pollMs = 10;
// With the 200 µs pause between tries, a reply is given up after roughly 40 ms of refused sends.
constexpr int sendAttempts = 200;

// A full send queue is a moment's congestion on the loopback, not a lost reply.
bool sendPersistently(QUdpSocket &socket, const QByteArray &datagram, const QHostAddress &to, quint16 port)
{
    for (int attempt = 0; attempt < sendAttempts; ++attempt) {
        if (socket.writeDatagram(datagram, to, port) == datagram.size())
            return true;
        QThread::usleep(200);
    }
    return false;
}

QByteArray readDatagram(QUdpSocket &socket, QHostAddress *from, quint16 *fromPort)
{
    // pendingDatagramSize may be -1; qMax keeps the buffer size at zero or more, and the resize
    // below trims it to what was actually read.
    QByteArray datagram(static_cast<int>(qMax<qint64>(0, socket.pendingDatagramSize())), '\0');
    const qint64 read = socket.readDatagram(datagram.data(), datagram.size(), from, fromPort);
    datagram.resize(static_cast<int>(qMax<qint64>(0, read)));
    return datagram;
}
} // namespace

UdpResponder::UdpResponder(Handler handler) : handler(std::move(handler))
{
    std::promise<bool> bound;
    std::future<bool> result = bound.get_future();
    // bound lives on the constructor's stack and is captured by reference; the constructor cannot
    // return before set_value, since result.get() waits for it.
    thread = std::thread([this, &bound] { run(&bound); });
    listening = result.get();
}

UdpResponder::~UdpResponder()
{
    stopping = true;
    thread.join();
}

QList<QByteArray> UdpResponder::heard() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return requests;
}

bool UdpResponder::waitForRequests(int count, int timeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    while (heard().size() < count) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(pollMs);
    }
    return true;
}

UdpResponder::Handler UdpResponder::scripted(const QList<QList<QByteArray>> &replies)
{
    return [replies](int request, const Answer &answer) {
        for (const QByteArray &reply : replies.value(request))
            answer(reply);
    };
}

void UdpResponder::run(std::promise<bool> *bound)
{
    QUdpSocket socket;
    const bool ok = socket.bind(QHostAddress::AnyIPv4, discovery::port,
                                QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint);
    bound->set_value(ok); // the constructor's promise is gone after this
    if (!ok)
        return;
    while (!stopping) {
        if (!socket.waitForReadyRead(pollMs))
            continue;
        while (socket.hasPendingDatagrams()) {
            QHostAddress from;
            quint16 fromPort = 0;
            const QByteArray datagram = readDatagram(socket, &from, &fromPort);
            int request = 0;
            {
                std::lock_guard<std::mutex> lock(mutex);
                // The index is the count taken before the append, so the first datagram is request
                // 0, the second request 1.
                request = requests.size();
                requests.append(datagram);
            }
            // The handler runs after the lock is released, so heard() on the test's thread is not
            // held up while replies are sent.
            handler(request, [&](const QByteArray &reply) { return sendPersistently(socket, reply, from, fromPort); });
        }
    }
}
