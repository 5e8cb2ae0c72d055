/*
 * Drives the virtual board process through standard-input commands and checks how they change what
 * its clients see, over TCP for network boards and QLocalSocket for PCIe boards. startBoard
 * creates the VboardProcess and the BoardOutput that reads its output, and records how many boards
 * it serves. apply then sends a command followed by status and waits for one status line per
 * board; because input is handled in order, that shows the command is done. openNet and openPcie
 * create sockets kept in devices_, which cleanup deletes before the output reader and the process.
 * FramePeer sends framed requests and gathers replies and events, and settle pings so that every
 * byte sent earlier has arrived.
 */
#include "boardoutput.h"
#include "framepeer.h"
#include "vboardprocess.h"
#include "zirvo_board.h"

#include <QLocalSocket>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace zirvo::wire;

// Registers the byte vector with QVariant, which the test data columns need.
Q_DECLARE_METATYPE(std::vector<uint8_t>)

namespace {

using Bytes = std::vector<uint8_t>;
using BytesList = QList<Bytes>;

// Starts a request from its operation and sequence number; fields are then appended with u8 and
// u16.
PayloadWriter req(uint8_t op, uint8_t seq) { return PayloadWriter(op, seq); }

// Turns test-data bytes into a request: the first byte is the operation, the second the sequence,
// and each remaining byte is appended as one u8, so a wider field must already be written out as
// its bytes. The vector must hold at least two bytes.
PayloadWriter writerOf(const Bytes &request)
{
    PayloadWriter writer(request[0], request[1]);
    for (std::size_t i = 2; i < request.size(); ++i)
        writer.u8(request[i]);
    return writer;
}

} // namespace

Q_DECLARE_METATYPE(BytesList)

// The faults and observations of the virtual board on the wire: requests
// failed on purpose, events lost, doubled, swapped or renumbered, a mute
// board, reset and identity, refused clients, latency, status and the
// request log, and commands aimed at one of several boards.
class VboardFaultsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp_;
    // Replaced by each startBoard and reset in cleanup after output_.
    std::unique_ptr<VboardProcess> board_;
    // Built on *board_, so it must be destroyed before board_.
    std::unique_ptr<BoardOutput> output_;
    // Sockets the test opened, deleted in cleanup; a socket deleted sooner must first be removed
    // from here.
    QList<QIODevice *> devices_;
    // How many boards the current process serves; apply waits for this many status lines.
    int boardCount_ = 1;

    // The count tells start how many boards to wait for, and tells apply how many status lines
    // follow each command.
    bool startBoard(const QStringList &arguments, int boards = 1)
    {
        board_ = std::make_unique<VboardProcess>();
        output_ = std::make_unique<BoardOutput>(*board_);
        boardCount_ = boards;
        return board_->start(arguments, boards);
    }

    // Gives the board a command and waits until it has been carried out: the
    // status lines asked for after it come only then.
    bool apply(const QString &line)
    {
        board_->command(line);
        board_->command("status");
        // With several boards each one answers status; taking all the lines keeps leftovers from
        // being taken by a later status().
        return output_->take("status ", boardCount_).size() >= boardCount_;
    }

    QIODevice *openNet(int index = 0)
    {
        // Not parented; devices_ holds it until cleanup.
        auto *socket = new QTcpSocket;
        devices_.append(socket);
        socket->connectToHost(QHostAddress::LocalHost, board_->netPort(index));
        socket->waitForConnected(3000);
        return socket;
    }

    QIODevice *openPcie(int board)
    {
        auto *socket = new QLocalSocket;
        devices_.append(socket);
        // PCIe board N listens on boardN.sock in the directory given through ZIRVO_PCIE_DIR.
        socket->connectToServer(tmp_.filePath(QString("board%1.sock").arg(board)));
        socket->waitForConnected(3000);
        return socket;
    }

    // Connects to the first network board or to PCIe board 0, the boards that serve() starts.
    QIODevice *open(const QString &transport) { return transport == "net" ? openNet() : openPcie(0); }

    static QStringList serve(const QString &transport)
    {
        return transport == "net" ? QStringList{"--net", "127.0.0.1:0"} : QStringList{"--pcie", "0"};
    }

    static bool disconnected(QIODevice *device)
    {
        // Devices here are the TCP and local sockets from openNet and openPcie; a TCP socket is
        // checked first and any other device is taken as a local socket.
        if (auto *tcp = qobject_cast<QTcpSocket *>(device))
            return tcp->state() == QAbstractSocket::UnconnectedState;
        return qobject_cast<QLocalSocket *>(device)->state() == QLocalSocket::UnconnectedState;
    }

    QMap<QString, QString> status(const QString &target = QString())
    {
        // "@TARGET status" asks a single board, in the target forms that commandsAimAtOneBoard
        // uses.
        board_->command(target.isEmpty() ? "status" : "@" + target + " status");
        const QStringList lines = output_->take("status ", 1);
        // Only the first line is used, which suits one board or a targeted status. If no line
        // came, the map is empty and every value() is an empty string, so comparisons fail instead
        // of crashing.
        return lines.isEmpty() ? QMap<QString, QString>() : BoardOutput::fields(lines.first());
    }

    // Lets every byte in flight arrive: a ping's reply comes after them.
    static void settle(FramePeer *peer, uint8_t seq) { QCOMPARE(peer->request(req(kOpPing, seq)), Bytes{0}); }

    QByteArray errorsWhen(int lines)
    {
        QByteArray errors;
        // The caller checks what came.
        [[maybe_unused]] const bool came = QTest::qWaitFor(
            [&] {
                // Output read on each poll is added to errors until that many newlines have come
                // or 3 s have passed.
                errors += board_->standardError();
                return errors.count('\n') >= lines;
            },
            3000);
        // Returned whether or not enough lines came; the caller counts them.
        return errors;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp_.isValid());
        // Set in this process before any board starts; the boards are child processes and inherit
        // it, so their PCIe sockets land in tmp_.
        qputenv("ZIRVO_PCIE_DIR", QFile::encodeName(tmp_.path()));
    }

    void cleanup()
    {
        // Sockets go first, then the output reader, then the process it reads.
        qDeleteAll(devices_);
        devices_.clear();
        output_.reset();
        board_.reset();
    }

    void requestFaults_data()
    {
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<BytesList>("requests");
        QTest::addColumn<BytesList>("replies"); // result and values; empty: no answer
        // Each request is op, seq and then payload bytes; requestFaults replaces the seq of 0.
        const Bytes write{kOpWriteOutBit, 0, 3, 0, 1};
        const Bytes readIn{kOpReadIn, 0, 0, 0};
        const Bytes ping{kOpPing, 0};
        const Bytes info{kOpInfo, 0};
        // clang-format off
        QTest::newRow("write failure once") << QStringList{"fail write 22"} << BytesList{write, write}
                                            << BytesList{{22}, {0}};
        // A count of 2 fails the next two read-in requests; without a count, as in the first row,
        // only one fails.
        QTest::newRow("not ready twice") << QStringList{"fail read-in 21 2"} << BytesList{readIn, readIn, readIn}
                                         << BytesList{{21}, {21}, {0, 0, 0, 0, 0}};
        // Only the named operation fails; the ping sent before it is answered.
        QTest::newRow("other operations go on") << QStringList{"fail write 22"} << BytesList{ping, write}
                                                << BytesList{{0}, {22}};
        QTest::newRow("any operation") << QStringList{"fail any 23"} << BytesList{info, ping}
                                       << BytesList{{23}, {0}};
        // A fault aimed at ping goes before one for any operation: the first ping gets 26, the
        // second 23, and the third is answered normally.
        QTest::newRow("aimed before any") << QStringList{"fail any 23", "fail ping 26"} << BytesList{ping, ping, ping}
                                          << BytesList{{26}, {23}, {0}};
        // With none the request gets no answer; the next info gets result 0, firmware 12 and card
        // type 7.
        QTest::newRow("no answer") << QStringList{"fail info none"} << BytesList{info, info}
                                   << BytesList{{}, {0, 12, 7}};
        // fail off drops the five failures that were left.
        QTest::newRow("fail off forgets") << QStringList{"fail write 22 5", "fail off"} << BytesList{write}
                                          << BytesList{{0}};
        // clang-format on
    }

    void requestFaults()
    {
        QFETCH(QStringList, commands);
        QFETCH(BytesList, requests);
        QFETCH(BytesList, replies);
        QVERIFY(startBoard({"--net", "127.0.0.1:0"}));
        FramePeer *peer = FramePeer::onDevice(openNet());
        // apply makes each fault take effect before the first request goes out.
        for (const QString &command : commands)
            QVERIFY(apply(command));
        for (int i = 0; i < requests.size(); ++i) {
            Bytes request = requests[i];
            // Sequences run 1, 2, 3, so each reply can be matched to its request.
            request[1] = static_cast<uint8_t>(i + 1);
            // A request that should go unanswered waits 500 ms; the others get up to 3 s.
            QCOMPARE(peer->request(writerOf(request), replies[i].empty() ? 500 : 3000), replies[i]);
        }
    }

    // A request failed on purpose changes nothing on the board.
    void failedWriteIsNotCarriedOut()
    {
        QVERIFY(startBoard({"--net", "127.0.0.1:0"}));
        FramePeer *peer = FramePeer::onDevice(openNet());
        QVERIFY(apply("fail write 22"));
        QCOMPARE(peer->request(req(kOpWriteOutBit, 1).u16(3).u8(1)), Bytes{22});
        QCOMPARE(peer->request(req(kOpReadOutBit, 2).u16(3)), (Bytes{0, 0}));
        // The frame counter is still 0, and no event was sent.
        QCOMPARE(peer->request(req(kOpFrameNo, 3)), (Bytes{0, 0}));
        QCOMPARE(peer->eventCount(), 0);
    }

    void eventFaults_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QList<int>>("frames"); // of the events that come, in order
        QTest::addColumn<QList<int>>("inputs"); // their input words
        // clang-format off
        QTest::newRow("none") << "" << QList<int>{1, 2, 3, 4} << QList<int>{0x1, 0x3, 0x7, 0xF};
        // The first two events are dropped but their frame numbers are used up, so the rest arrive
        // as frames 3 and 4.
        QTest::newRow("lose 2") << "lose 2" << QList<int>{3, 4} << QList<int>{0x7, 0xF};
        // The first two events each come twice with the same frame.
        QTest::newRow("duplicate 2") << "duplicate 2" << QList<int>{1, 1, 2, 2, 3, 4}
                                     << QList<int>{0x1, 0x1, 0x3, 0x3, 0x7, 0xF};
        // The first two events change places.
        QTest::newRow("swap") << "swap" << QList<int>{2, 1, 3, 4} << QList<int>{0x3, 0x1, 0x7, 0xF};
        // frame-jump 10 moves the counter on by 10 before the first event, so frame 1 becomes 11.
        QTest::newRow("frame jump") << "frame-jump 10" << QList<int>{11, 12, 13, 14}
                                    << QList<int>{0x1, 0x3, 0x7, 0xF};
        // clang-format on
    }

    // Four input lines go on one after the other.
    void eventFaults()
    {
        QFETCH(QString, fault);
        QFETCH(QList<int>, frames);
        QFETCH(QList<int>, inputs);
        QVERIFY(startBoard({"--net", "127.0.0.1:0"}));
        FramePeer *peer = FramePeer::onDevice(openNet());
        // Makes sure the board has taken this connection before any input changes.
        settle(peer, 1);
        if (!fault.isEmpty())
            QVERIFY(apply(fault));
        for (int line = 0; line < 4; ++line)
            QVERIFY(apply(QString("input %1 1").arg(line)));
        // Events and the ping reply travel on the same connection, so once the reply is in, every
        // event has come.
        settle(peer, 2);
        QList<int> seenFrames;
        QList<int> seenInputs;
        for (const BoardEvent &event : peer->takeEvents()) {
            seenFrames << event.frame;
            seenInputs << int(event.inputs);
        }
        QCOMPARE(seenFrames, frames);
        QCOMPARE(seenInputs, inputs);
        // The board's own counter moved too, not only the numbers it sends.
        QCOMPARE(status().value("frame").toInt(), frames.last());
    }

    // The connection stays up, but nothing is answered or sent; a request
    // made meanwhile is never answered, an event made meanwhile never sent.
    void muteKeepsTheConnectionButSaysNothing()
    {
        QVERIFY(startBoard({"--net", "127.0.0.1:0"}));
        QIODevice *socket = openNet();
        FramePeer *peer = FramePeer::onDevice(socket);
        settle(peer, 1);
        QVERIFY(apply("mute"));
        QCOMPARE(status().value("muted"), QString("yes"));
        // Seq 2 gets no answer within 500 ms.
        QCOMPARE(peer->request(req(kOpPing, 2), 500), Bytes{});
        QVERIFY(apply("input 0 1"));
        // Gives an event time to arrive, had one been sent.
        QTest::qWait(200);
        QCOMPARE(peer->eventCount(), 0);
        QVERIFY(!disconnected(socket));

        QVERIFY(apply("unmute"));
        settle(peer, 3);
        // Seq 2 was not answered late, after unmute.
        QVERIFY(!peer->replySequence().contains(2));
        QVERIFY(apply("input 1 1"));
        QVERIFY(peer->waitForEvents(1));
        const BoardEvent event = peer->takeEvents().first();
        QCOMPARE(event.frame, uint8_t(2)); // the one made while mute is missing
        QCOMPARE(event.lastInputs, 0x1u);
    }

    // As after a restart: lines off, generators and delayed output stopped,
    // frame counter 0, and no events about it.
    void resetRestartsTheBoard()
    {
        QVERIFY(startBoard({"--net", "127.0.0.1:0", "--card-type", "255"}));
        FramePeer *peer = FramePeer::onDevice(openNet());
        QCOMPARE(peer->request(req(kOpWriteOutBit, 1).u16(33).u8(1)), Bytes{0});
        QCOMPARE(peer->request(req(kOpPulserPulse, 2).u16(5).u8(1).u16(0).u16(100).u16(100).u16(0)), Bytes{0});
        QCOMPARE(peer->request(req(kOpDelayOff, 3).u8(ZIRVO_DELAY_STEP_100MS + 2).u8(9)), Bytes{0});
        QVERIFY(apply("input 2 1"));
        settle(peer, 4);
        QVERIFY(apply("reset"));
        // Events from before the reset are dropped; only later ones count.
        peer->takeEvents();

        QTest::qWait(400); // a running generator would have switched its line by now
        QCOMPARE(peer->eventCount(), 0);
        QCOMPARE(peer->request(req(kOpReadOut, 5).u16(0)), (Bytes{0, 0, 0, 0, 0}));
        QCOMPARE(peer->request(req(kOpReadOut, 6).u16(1)), (Bytes{0, 0, 0, 0, 0}));
        QCOMPARE(peer->request(req(kOpReadIn, 7).u16(0)), (Bytes{0, 0, 0, 0, 0}));
        QCOMPARE(peer->request(req(kOpFrameNo, 8)), (Bytes{0, 0}));
        QCOMPARE(peer->request(req(kOpPulserBusy, 9).u16(5)), (Bytes{0, 0}));
        const QMap<QString, QString> after = status();
        // '-' means no generator is running.
        QCOMPARE(after.value("pulsers"), QString("-"));
        QCOMPARE(after.value("delayed"), QString("off"));
        QVERIFY(apply("input 4 1"));
        QVERIFY(peer->waitForEvents(1));
        // The counter restarted at 0, so the next event is frame 1.
        QCOMPARE(peer->takeEvents().first().frame, uint8_t(1));
    }

    // Another card type and firmware, with the line counts and pulse
    // generator rules that come with them.
    void identityChangesTheBoard()
    {
        QVERIFY(startBoard({"--net", "127.0.0.1:0"}));
        FramePeer *peer = FramePeer::onDevice(openNet());
        // Info replies with result, firmware and card type: by default firmware 12 and card type
        // 7.
        QCOMPARE(peer->request(req(kOpInfo, 1)), (Bytes{0, 12, 7}));
        QVERIFY(apply("identity 8 10")); // 16 inputs and outputs
        // Now firmware 10 and card type 8.
        QCOMPARE(peer->request(req(kOpInfo, 2)), (Bytes{0, 10, 8}));
        QCOMPARE(peer->request(req(kOpWriteOutBit, 3).u16(16).u8(1)), Bytes{16});
        QCOMPARE(peer->request(req(kOpWriteOutBit, 4).u16(15).u8(1)), Bytes{0});
        QCOMPARE(peer->request(req(kOpPulserBusy, 5).u16(0)), Bytes{25});
        const QMap<QString, QString> fields = status();
        QCOMPARE(fields.value("card"), QString("8"));
        QCOMPARE(fields.value("firmware"), QString("10"));
        QCOMPARE(fields.value("out"), QString("0x00008000"));
    }

    void secondClientIsRefusedAsInUse_data()
    {
        QTest::addColumn<QString>("transport");
        QTest::addColumn<QString>("setting"); // an option, or a command once running
        // clang-format off
        QTest::newRow("network, option") << "net" << "--exclusive";
        QTest::newRow("network, command") << "net" << "exclusive on";
        QTest::newRow("pcie, option") << "pcie" << "--exclusive";
        QTest::newRow("pcie, command") << "pcie" << "exclusive on";
        // clang-format on
    }

    // The second client's first request gets 2 (ZIRVO_ERR_OPEN), then it is
    // disconnected; the first is served on; once it has gone, a new one is served.
    void secondClientIsRefusedAsInUse()
    {
        QFETCH(QString, transport);
        QFETCH(QString, setting);
        // A setting that starts with '--' goes on the command line; otherwise it is sent as a
        // command after start.
        const bool option = setting.startsWith("--");
        QVERIFY(startBoard(serve(transport) + (option ? QStringList{setting} : QStringList{})));
        if (!option)
            QVERIFY(apply(setting));
        QIODevice *first = open(transport);
        FramePeer *firstPeer = FramePeer::onDevice(first);
        // The first client is being served before the second connects.
        settle(firstPeer, 1);

        QIODevice *second = open(transport);
        FramePeer *secondPeer = FramePeer::onDevice(second);
        QCOMPARE(secondPeer->request(req(kOpInfo, 2)), Bytes{2});
        QVERIFY(QTest::qWaitFor([&] { return disconnected(second); }, 3000));
        QCOMPARE(firstPeer->request(req(kOpInfo, 3)), (Bytes{0, 12, 7}));
        // The refused client is no longer counted.
        QCOMPARE(status().value("clients"), QString("1"));

        // Removed from devices_ before deletion, so cleanup does not delete it a second time.
        devices_.removeOne(first);
        delete first;
        // The board notices the disconnect only after some time, so this polls status.
        QVERIFY(QTest::qWaitFor([&] { return status().value("clients") == "0"; }, 3000));
        FramePeer *third = FramePeer::onDevice(open(transport));
        QCOMPARE(third->request(req(kOpInfo, 4)), (Bytes{0, 12, 7}));
    }

    void refusedOpens_data()
    {
        QTest::addColumn<QString>("transport");
        QTest::newRow("network") << "net";
        QTest::newRow("pcie") << "pcie";
    }

    void refusedOpens()
    {
        QFETCH(QString, transport);
        QVERIFY(startBoard(serve(transport)));
        // The next two connections get 21 on their first request and are then dropped.
        QVERIFY(apply("refuse-open 21 2"));
        for (uint8_t seq = 1; seq <= 2; ++seq) {
            QIODevice *refused = open(transport);
            QCOMPARE(FramePeer::onDevice(refused)->request(req(kOpInfo, seq)), Bytes{21});
            QVERIFY(QTest::qWaitFor([&] { return disconnected(refused); }, 3000));
        }
        // The third connection is served.
        QCOMPARE(FramePeer::onDevice(open(transport))->request(req(kOpInfo, 3)), (Bytes{0, 12, 7}));
        QVERIFY(apply("refuse-open 21 5"));
        // off clears the five refusals just set, so the next client is served.
        QVERIFY(apply("refuse-open off"));
        QCOMPARE(FramePeer::onDevice(open(transport))->request(req(kOpInfo, 4)), (Bytes{0, 12, 7}));
    }

    // Every frame leaves late; with jitter the frames still keep their order.
    void latencyDelaysFramesInOrder()
    {
        // latency=150 applies to this endpoint; card type 8 gives the 16 input lines used below.
        QVERIFY(startBoard({"--net", "127.0.0.1:0,latency=150", "--card-type", "8"}));
        FramePeer *peer = FramePeer::onDevice(openNet());
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(peer->request(req(kOpPing, 1)), Bytes{0});
        // The ping's round trip takes at least the latency; 140 leaves 10 ms for timer rounding.
        QVERIFY2(clock.elapsed() >= 140, qPrintable(QString::number(clock.elapsed())));

        QVERIFY(apply("latency 10 10"));
        QCOMPARE(status().value("jitter"), QString("10"));
        for (int i = 0; i < 200; ++i)
            board_->command(QString("input %1 %2").arg(i % 16).arg(i / 16 % 2 == 0));
        QVERIFY(peer->waitForEvents(200, 5000));
        const QList<BoardEvent> events = peer->takeEvents();
        // Order held if each frame is one past the one before it and each event's lastInputs
        // equals the previous event's inputs; the uint8_t cast follows the counter's wrap.
        for (int i = 1; i < events.size(); ++i) {
            QCOMPARE(events[i].frame, uint8_t(events[i - 1].frame + 1));
            QCOMPARE(events[i].lastInputs, events[i - 1].inputs);
        }
    }

    // Sixteen boards in one process, each with its own card type, firmware
    // and input pattern after its endpoint; the options give the last one's.
    void boardsHaveTheirOwnSettings()
    {
        // Cycled over the first fifteen boards by i % 8.
        const int cardTypes[] = {1, 5, 6, 7, 8, 164, 241, 255};
        const int boards = 16;
        QStringList arguments{"--firmware", "13"};
        for (int i = 0; i < boards - 1; ++i) {
            // Even boards generate counting inputs at rate 200; odd boards generate none.
            const QString inputs = i % 2 == 0 ? "inputs=count,rate=200" : "inputs=none";
            arguments << "--net"
                      << QString("127.0.0.1:0,card-type=%1,firmware=%2,%3").arg(cardTypes[i % 8]).arg(i).arg(inputs);
        }
        // The sixteenth board has no settings and takes the options: firmware 13 and the default
        // card type 7.
        arguments << "--net"
                  << "127.0.0.1:0";
        QVERIFY(startBoard(arguments, boards));
        QList<FramePeer *> peers;
        for (int i = 0; i < boards; ++i)
            peers << FramePeer::onDevice(openNet(i));
        for (int i = 0; i < boards - 1; ++i)
            QCOMPARE(peers[i]->request(req(kOpInfo, 1)), (Bytes{0, uint8_t(i), uint8_t(cardTypes[i % 8])}));
        QCOMPARE(peers.last()->request(req(kOpInfo, 1)), (Bytes{0, 13, 7}));
        for (int i = 0; i < boards; ++i) {
            // Among the first fifteen boards, the even ones make events by themselves.
            if (i % 2 == 0 && i < boards - 1)
                QVERIFY(peers[i]->waitForEvents(5));
        }
        for (int i = 0; i < boards; ++i) {
            settle(peers[i], 2);
            // After a ping, the boards with no input pattern, the odd ones and the last, have sent
            // no event.
            if (i % 2 == 1 || i == boards - 1)
                QCOMPARE(peers[i]->eventCount(), 0);
        }
    }

    // @PORT, @ADDR:PORT, @net:ADDR:PORT and @pcie:N each reach one board;
    // without a target a command reaches every board it means something to.
    void commandsAimAtOneBoard()
    {
        // Board b has card type 255 and more than 32 input lines; board c is PCIe board 2.
        QVERIFY(startBoard({"--net", "127.0.0.1:0", "--net", "127.0.0.1:0,card-type=255", "--pcie", "2"}, 3));
        const QString a = QString::number(board_->netPort(0));
        const QString b = QString::number(board_->netPort(1));
        FramePeer *peerA = FramePeer::onDevice(openNet(0));
        FramePeer *peerB = FramePeer::onDevice(openNet(1));
        FramePeer *peerC = FramePeer::onDevice(openPcie(2));
        settle(peerA, 1);
        settle(peerB, 1);

        // Input 40 is in group 1, since 40 / 32 = 1, and only board b gets it.
        QVERIFY(apply("@" + b + " input 40 1"));
        QVERIFY(peerB->waitForEvents(1));
        QCOMPARE(peerB->takeEvents().first().group, uint16_t(1));
        QVERIFY(apply("@127.0.0.1:" + a + " mute"));
        // Only board a is mute: its ping goes unanswered while b's is answered.
        QCOMPARE(peerA->request(req(kOpPing, 2), 400), Bytes{});
        QCOMPARE(peerB->request(req(kOpPing, 2)), Bytes{0});
        QVERIFY(apply("@net:127.0.0.1:" + a + " unmute"));
        QCOMPARE(peerA->request(req(kOpPing, 3)), Bytes{0});
        // The fault reaches only the PCIe board: a's ping is answered and c's fails with 22.
        QVERIFY(apply("@pcie:2 fail ping 22"));
        QCOMPARE(peerA->request(req(kOpPing, 4)), Bytes{0});
        QCOMPARE(peerC->request(req(kOpPing, 4)), Bytes{22});
        // Board a got no event from the input aimed at b.
        QCOMPARE(peerA->eventCount(), 0);

        // Without a target the input reaches all three boards.
        QVERIFY(apply("input 1 1"));
        for (FramePeer *peer : {peerA, peerB, peerC})
            QVERIFY(peer->waitForEvents(1));

        board_->command("@" + b + " status");
        const QStringList one = output_->take("status ", 1);
        QCOMPARE(one.size(), 1);
        QCOMPARE(BoardOutput::fields(one.first()).value("board"), "net:127.0.0.1:" + b);
        board_->command("status");
        // One status line per board, in command-line order, so the PCIe board comes third.
        const QStringList all = output_->take("status ", 3);
        QCOMPARE(all.size(), 3);
        QCOMPARE(BoardOutput::fields(all[2]).value("board"), QString("pcie:2"));

        board_->command("baud 9600"); // means nothing to these boards: passed over
        // No board has port 9, which gives an error line.
        board_->command("@9 status");
        // Aimed at a network board, baud gives an error instead of being passed over.
        board_->command("@" + a + " baud 9600");
        const QByteArray errors = errorsWhen(2);
        const QList<QByteArray> lines = errors.trimmed().split('\n');
        // Two lines: the baud command without a target gave none.
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].contains("no board @9"), errors.constData());
        QVERIFY2(lines[1].contains("does not apply"), errors.constData());
    }

    // One line per board with its identity, words per group, frame counter,
    // generators, delayed output and clients.
    void statusDescribesTheBoard()
    {
        QVERIFY(startBoard({"--net", "127.0.0.1:0", "--card-type", "255"}));
        FramePeer *peer = FramePeer::onDevice(openNet());
        QCOMPARE(peer->request(req(kOpWriteOutBit, 1).u16(33).u8(1)), Bytes{0});
        QCOMPARE(peer->request(req(kOpPulserPulse, 2).u16(7).u8(1).u16(0).u16(5000).u16(5000).u16(5000)), Bytes{0});
        QCOMPARE(peer->request(req(kOpPulserPulse, 3).u16(9).u8(1).u16(0).u16(5000).u16(5000).u16(5000)), Bytes{0});
        QCOMPARE(peer->request(req(kOpDelayOff, 4).u8(ZIRVO_DELAY_STEP_1S).u8(5)), Bytes{0});
        QVERIFY(apply("input 2 1"));
        const QMap<QString, QString> fields = status();
        QCOMPARE(fields.value("board"), QString("net:127.0.0.1:%1").arg(board_->netPort()));
        QCOMPARE(fields.value("card"), QString("255"));
        QCOMPARE(fields.value("firmware"), QString("12"));
        QCOMPARE(fields.value("in"), QString("0x00000004,0x00000000,0x00000000,0x00000000,0x00000000"));
        QCOMPARE(fields.value("out"), QString("0x00000001,0x00000002,0x00000000,0x00000000,0x00000000"));
        QCOMPARE(fields.value("frame"), QString("3"));
        QCOMPARE(fields.value("pulsers"), QString("7,9"));
        // The time left on the delayed output set above as 5 steps of ZIRVO_DELAY_STEP_1S, so
        // above 0 and at most 5000 ms.
        const int delayedMs = fields.value("delayed").toInt();
        QVERIFY2(delayedMs > 0 && delayedMs <= 5000, qPrintable(fields.value("delayed")));
        QCOMPARE(fields.value("clients"), QString("1"));
        QCOMPARE(fields.value("muted"), QString("no"));
        QCOMPARE(fields.value("folded"), QString("0"));
    }

    // Each request with its answer, as it happens; an unanswered one too.
    void logShowsRequestsAndAnswers()
    {
        QVERIFY(startBoard({"--net", "127.0.0.1:0"}));
        // The log numbers the clients 1 and 2 in the order they connect.
        FramePeer *first = FramePeer::onDevice(openNet());
        FramePeer *second = FramePeer::onDevice(openNet());
        // Logging starts before the requests, so all three are logged.
        QVERIFY(apply("log on"));
        QCOMPARE(first->request(req(kOpWriteOutBit, 1).u16(3).u8(1)), Bytes{0});
        QVERIFY(apply("fail read-in 21"));
        QCOMPARE(second->request(req(kOpReadIn, 2).u16(0)), Bytes{21});
        QVERIFY(apply("fail ping none"));
        // The unanswered ping is logged with result none.
        QCOMPARE(first->request(req(kOpPing, 3), 300), Bytes{});
        const QStringList lines = output_->take("log ", 3);
        QCOMPARE(lines.size(), 3);
        const auto expect = [&](const QString &line, const QMap<QString, QString> &expected) {
            const QMap<QString, QString> fields = BoardOutput::fields(line);
            bool timeOk = false;
            // The t field must parse as a number.
            fields.value("t").toDouble(&timeOk);
            QVERIFY2(timeOk, qPrintable(line));
            QCOMPARE(fields.value("board"), QString("net:127.0.0.1:%1").arg(board_->netPort()));
            for (auto field = expected.begin(); field != expected.end(); ++field)
                QVERIFY2(fields.value(field.key()) == field.value(), qPrintable(line));
        };
        expect(lines[0], {{"client", "1"}, {"op", "write"}, {"line", "3"}, {"level", "1"}, {"result", "0"}});
        expect(lines[1], {{"client", "2"}, {"op", "read-in"}, {"group", "0"}, {"result", "21"}});
        expect(lines[2], {{"client", "1"}, {"op", "ping"}, {"result", "none"}});

        QVERIFY(apply("log off"));
        settle(first, 4);
        QVERIFY(apply("input 0 1"));
        // takeNow returns only lines already there; after the ping and status round trips, no log
        // line was written with logging off.
        QCOMPARE(output_->takeNow("log ").size(), 0);
    }
};

QTEST_GUILESS_MAIN(VboardFaultsTest)
#include "tst_vboard_faults.moc"
