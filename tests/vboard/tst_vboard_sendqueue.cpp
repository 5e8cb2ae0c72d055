#include "boardoutput.h"
#include "framepeer.h"
#include "vboardprocess.h"

#include <QTcpSocket>
#include <QtTest>

#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace zirvo::wire;

namespace {

// A connection whose system buffers stay small, so that a client that does
// not read holds the board back soon.
bool connectWithSmallBuffers(QTcpSocket *socket, quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int size = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return false;
    }
    return socket->setSocketDescriptor(fd);
}

// In pieces: the peer's decoder is made for what one read brings, not megabytes.
void feed(FramePeer *peer, QTcpSocket *socket)
{
    while (socket->bytesAvailable() > 0)
        peer->feed(socket->read(64 * 1024));
}

// The documented size of a client's event queue (zirvo-vboard --help).
constexpr int kQueueEvents = 4096;

} // namespace

// Each client of the virtual board has a bounded send queue: a client that
// does not read costs no memory, sees the gap in the frame counter and still
// gets every answer; one that sends without reading is held back; one that
// went away gets nothing written.
class VboardSendQueueTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<VboardProcess> board_;
    std::unique_ptr<BoardOutput> output_;

    bool startBoard(const QStringList &arguments)
    {
        board_ = std::make_unique<VboardProcess>();
        output_ = std::make_unique<BoardOutput>(*board_);
        return board_->start(arguments);
    }

    QMap<QString, QString> status()
    {
        board_->command("status");
        const QStringList lines = output_->take("status ", 1);
        return lines.isEmpty() ? QMap<QString, QString>() : BoardOutput::fields(lines.first());
    }

private slots:
    void cleanup()
    {
        output_.reset();
        board_.reset();
    }

    // Events come far faster than the client reads; it reads nothing for a
    // while, asks meanwhile, then reads everything.
    void clientThatDoesNotRead()
    {
        QVERIFY(startBoard({"--net", "127.0.0.1:0", "--inputs", "count", "--rate", "200000"}));
        QTcpSocket socket;
        socket.setReadBufferSize(4096); // what the system holds for it fills up too
        socket.connectToHost(QHostAddress::LocalHost, board_->netPort());
        QVERIFY(socket.waitForConnected(3000));
        QTest::qWait(1000);
        const int requests = 20;
        for (int seq = 1; seq <= requests; ++seq)
            socket.write(FramePeer::frame(PayloadWriter(kOpFrameNo, static_cast<uint8_t>(seq)).bytes()));
        QTest::qWait(500);

        const QMap<QString, QString> stalled = status();
        QVERIFY2(stalled.value("folded").toULongLong() > 0, qPrintable(stalled.value("folded")));
        QVERIFY2(stalled.value("queued").toInt() <= kQueueEvents, qPrintable(stalled.value("queued")));

        socket.setReadBufferSize(0);
        FramePeer peer([&socket](const QByteArray &bytes) { socket.write(bytes); });
        QVERIFY(QTest::qWaitFor(
            [&] {
                feed(&peer, &socket);
                return peer.replySequence().size() >= requests;
            },
            20000));
        QList<uint8_t> expected;
        for (int seq = 1; seq <= requests; ++seq)
            expected << uint8_t(seq);
        QCOMPARE(peer.replySequence(), expected);

        // Each event starts from the state the one before it ended in, across
        // the gap too: a folded event carries the words the client last saw.
        const QList<BoardEvent> events = peer.takeEvents();
        QVERIFY(events.size() > 1000);
        int gaps = 0;
        for (int i = 1; i < events.size(); ++i) {
            QCOMPARE(events[i].lastInputs, events[i - 1].inputs);
            gaps += events[i].frame != uint8_t(events[i - 1].frame + 1);
        }
        QVERIFY(gaps > 0);
    }

    // A client that sends requests without reading is no longer read until
    // its answers have gone; every answer still comes, in order.
    void clientThatOnlySends()
    {
        QVERIFY(startBoard({"--net", "127.0.0.1:0"}));
        QTcpSocket socket;
        socket.setReadBufferSize(4096);
        QVERIFY(connectWithSmallBuffers(&socket, board_->netPort()));
        const int requests = 600000;
        QByteArray burst;
        for (int i = 0; i < requests; ++i)
            burst += FramePeer::frame(PayloadWriter(kOpPing, static_cast<uint8_t>(i)).bytes());
        socket.write(burst);
        QTest::qWait(1000);
        QVERIFY(socket.bytesToWrite() > 0); // the board stopped taking them

        socket.setReadBufferSize(0);
        FramePeer peer([&socket](const QByteArray &bytes) { socket.write(bytes); });
        // Blocking reads: the small buffers would make a polling loop crawl.
        while (peer.replySequence().size() < requests && socket.waitForReadyRead(3000))
            feed(&peer, &socket);
        const QList<uint8_t> &replies = peer.replySequence();
        QCOMPARE(replies.size(), requests);
        for (int i = 0; i < requests; ++i)
            QCOMPARE(replies[i], uint8_t(i));
    }

    // Clients that go away under a stream of events are written to no more.
    void clientsThatGoAwayGetNothingWritten()
    {
        QVERIFY(startBoard({"--net", "127.0.0.1:0", "--inputs", "random", "--rate", "100000"}));
        QList<QTcpSocket *> sockets;
        for (int i = 0; i < 10; ++i) {
            auto *socket = new QTcpSocket;
            socket->connectToHost(QHostAddress::LocalHost, board_->netPort());
            QVERIFY(socket->waitForConnected(3000));
            sockets << socket;
        }
        QTest::qWait(200);
        for (QTcpSocket *socket : sockets)
            socket->abort();
        qDeleteAll(sockets);
        QVERIFY(QTest::qWaitFor([&] { return status().value("clients") == "0"; }, 3000));
        QTest::qWait(200);
        board_->command("quit");
        QCOMPARE(board_->closeInputAndWait(), 0);
        const QByteArray errors = board_->standardError();
        QVERIFY2(errors.isEmpty(), errors.left(500).constData());
    }
};

QTEST_GUILESS_MAIN(VboardSendQueueTest)
#include "tst_vboard_sendqueue.moc"
