/*
 * Starts the virtual board program through VboardProcess and speaks to it over TCP loopback in raw
 * frames, using FramePeer to frame requests and to decode replies and events. Each test calls
 * startBoard, or builds its own VboardProcess, for a fresh process with the arguments it needs.
 * Every socket from connectSocket is kept in sockets_, and cleanup deletes them before ending the
 * board; peers made by onDevice are deleted with their sockets. settle waits for a ping's reply,
 * so that earlier bytes have arrived before a test counts events. Board console commands are sent
 * with command, and their complaints are read from standardError.
 */
#include "framepeer.h"
#include "vboardprocess.h"

#include <QTcpSocket>
#include <QtTest>

#include <memory>

using namespace zirvo::wire;

// Lets QTest data columns hold Bytes.
Q_DECLARE_METATYPE(std::vector<uint8_t>)

namespace {

using Bytes = std::vector<uint8_t>;

// Starts a payload with op and seq; the chained u8/u16 calls append the fields after them.
PayloadWriter req(uint8_t op, uint8_t seq) { return PayloadWriter(op, seq); }

PayloadWriter pulse(uint8_t seq, uint16_t line, bool positive, uint16_t count, uint16_t high, uint16_t low,
                    uint16_t first)
{
    // The field order is: line u16, polarity u8, then count, high, low and first as u16 each.
    return req(kOpPulserPulse, seq).u16(line).u8(positive).u16(count).u16(high).u16(low).u16(first);
}

} // namespace

// A network board served by the real program, spoken to in raw frames over
// TCP loopback: replies, result codes, events, pulse trains and faults.
class VboardBoardTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<VboardProcess> board_;
    // Sockets made here are deleted in cleanup; sockets created on the stack inside a test are not
    // added to this list.
    QList<QTcpSocket *> sockets_;

    // Starts a fresh board on a free loopback port with the extra arguments.
    bool startBoard(const QStringList &arguments = {})
    {
        board_ = std::make_unique<VboardProcess>();
        // Port 0 leaves the choice of port to the system; tests connect to the port the board
        // reports through netPort.
        return board_->start(QStringList{"--net", "127.0.0.1:0"} + arguments);
    }

    QTcpSocket *connectSocket()
    {
        auto *socket = new QTcpSocket;
        sockets_.append(socket);
        socket->connectToHost(QHostAddress::LocalHost, board_->netPort());
        // The connect result is not checked here; a test finds out through its first request or
        // through the socket's state.
        socket->waitForConnected(3000);
        return socket;
    }

    FramePeer *connectPeer() { return FramePeer::onDevice(connectSocket()); }

    // Lets every byte in flight arrive: a ping's reply comes after them.
    static void settle(FramePeer *peer, uint8_t seq) { QCOMPARE(peer->request(req(kOpPing, seq)), Bytes{0}); }

private slots:
    void cleanup()
    {
        // Deleting the sockets also deletes the FramePeers attached to them by onDevice, through
        // their destroyed connections.
        qDeleteAll(sockets_);
        sockets_.clear();
        board_.reset();
    }

    void answersRequests_data()
    {
        QTest::addColumn<QString>("firmware");
        QTest::addColumn<Bytes>("request");
        QTest::addColumn<Bytes>("reply"); // result code and values
        // A card of type 255: 160 inputs and outputs in 5 groups.
        // clang-format off
        QTest::newRow("ping") << "11" << Bytes{kOpPing, 1} << Bytes{0};
        // The info reply is the result, then the firmware and card type given on the command line:
        // firmware 9 and card type 255.
        QTest::newRow("info") << "9" << Bytes{kOpInfo, 2} << Bytes{0, 9, 255};
        QTest::newRow("frame number") << "11" << Bytes{kOpFrameNo, 3} << Bytes{0, 0};
        // The u16 group goes in low byte first, so group 4, the last of the 5, is sent as 4, 0.
        // The reply is result 0 and then the group's 32-bit word.
        QTest::newRow("read inputs, last group") << "11" << Bytes{kOpReadIn, 4, 4, 0} << Bytes{0, 0, 0, 0, 0};
        QTest::newRow("read inputs, no such group") << "11" << Bytes{kOpReadIn, 5, 5, 0} << Bytes{16};
        QTest::newRow("read outputs, no such group") << "11" << Bytes{kOpReadOut, 6, 0, 1} << Bytes{16};
        QTest::newRow("read output, last line") << "11" << Bytes{kOpReadOutBit, 7, 159, 0} << Bytes{0, 0};
        QTest::newRow("read output, no such line") << "11" << Bytes{kOpReadOutBit, 8, 160, 0} << Bytes{16};
        QTest::newRow("write output, no such line") << "11" << Bytes{kOpWriteOutBit, 9, 160, 0, 1} << Bytes{16};
        // These first-byte and multiple values are all refused with 5.
        // delayOffSwitchesLineZeroOnThenOff shows 18 with multiple 2 being accepted.
        QTest::newRow("delay off, secondevery 17") << "11" << Bytes{kOpDelayOff, 10, 17, 1} << Bytes{5};
        QTest::newRow("delay off, secondevery 21") << "11" << Bytes{kOpDelayOff, 11, 21, 1} << Bytes{5};
        QTest::newRow("delay off, multiple 0") << "11" << Bytes{kOpDelayOff, 12, 18, 0} << Bytes{5};
        QTest::newRow("delay off, multiple 10") << "11" << Bytes{kOpDelayOff, 13, 20, 10} << Bytes{5};
        QTest::newRow("busy, idle line") << "11" << Bytes{kOpPulserBusy, 14, 3, 0} << Bytes{0, 0};
        QTest::newRow("busy, no such line") << "11" << Bytes{kOpPulserBusy, 15, 160, 0} << Bytes{16};
        QTest::newRow("pulse, no such line") << "11" << Bytes{kOpPulserPulse, 16, 160, 0, 1, 1, 0, 1, 0, 1, 0, 0, 0}
                                             << Bytes{16};
        QTest::newRow("stop, no generator") << "11" << Bytes{kOpPulserStop, 17, 3, 0} << Bytes{14};
        QTest::newRow("stop, no such line") << "11" << Bytes{kOpPulserStop, 18, 160, 0} << Bytes{16};
        QTest::newRow("stop all, none running") << "11" << Bytes{kOpPulserStop, 19, 0xFF, 0xFF} << Bytes{0};
        // Network boards run pulse generators from firmware 11 on.
        QTest::newRow("busy, firmware 10") << "10" << Bytes{kOpPulserBusy, 20, 3, 0} << Bytes{25};
        QTest::newRow("pulse, firmware 10") << "10" << Bytes{kOpPulserPulse, 21, 3, 0, 1, 1, 0, 1, 0, 1, 0, 0, 0}
                                            << Bytes{25};
        QTest::newRow("stop all, firmware 10") << "10" << Bytes{kOpPulserStop, 22, 0xFF, 0xFF} << Bytes{25};
        // An op with no handler gives 25, the same code that pulser ops get on firmware 10.
        QTest::newRow("unknown op") << "11" << Bytes{0x33, 23} << Bytes{25};
        // kOpEvent is only sent by the board, so a request using it gets the same 25.
        QTest::newRow("event op is no request") << "11" << Bytes{kOpEvent, 24} << Bytes{25};
        // clang-format on
    }

    void answersRequests()
    {
        QFETCH(QString, firmware);
        QFETCH(Bytes, request);
        QFETCH(Bytes, reply);
        QVERIFY(startBoard({"--card-type", "255", "--firmware", firmware}));
        FramePeer *peer = connectPeer();
        // Rebuilding the request byte by byte with u8 keeps each row's bytes exactly as they are
        // written in the table.
        PayloadWriter writer(request[0], request[1]);
        for (std::size_t i = 2; i < request.size(); ++i)
            writer.u8(request[i]);
        QCOMPARE(peer->request(writer), reply);
        QCOMPARE(peer->eventCount(), 0); // none of these changes a line
    }

    // The event carries the group's words after and before the change and the
    // counted-up frame number; it goes to every client, the reply only to the
    // one that asked.
    void writeSendsEventToEveryClient()
    {
        QVERIFY(startBoard({"--card-type", "255"}));
        FramePeer *writer = connectPeer();
        FramePeer *watcher = connectPeer();
        // The watcher is pinged first, so the board has answered it before the writer's change is
        // made.
        settle(watcher, 1);

        QCOMPARE(writer->request(req(kOpWriteOutBit, 2).u16(33).u8(1)), Bytes{0});
        QVERIFY(watcher->waitForEvents(1));
        for (FramePeer *peer : {writer, watcher}) {
            QVERIFY(peer->waitForEvents(1));
            const QList<BoardEvent> events = peer->takeEvents();
            QCOMPARE(events.size(), 1);
            QCOMPARE(events[0].group, uint16_t(1));
            QCOMPARE(events[0].outputs, 0x2u);
            QCOMPARE(events[0].lastOutputs, 0x0u);
            QCOMPARE(events[0].inputs, 0x0u);
            QCOMPARE(events[0].frame, uint8_t(1));
        }
        // The reply is result 0 and then group 1's output word, low byte first: 0x2 reads as 2, 0,
        // 0, 0.
        QCOMPARE(watcher->request(req(kOpReadOut, 3).u16(1)), (Bytes{0, 2, 0, 0, 0}));
        QCOMPARE(watcher->request(req(kOpReadOutBit, 4).u16(33)), (Bytes{0, 1}));
        QCOMPARE(watcher->request(req(kOpFrameNo, 5)), (Bytes{0, 1}));

        // Writing the same level again changes nothing: no event, same frame.
        QCOMPARE(writer->request(req(kOpWriteOutBit, 6).u16(33).u8(1)), Bytes{0});
        QCOMPARE(writer->request(req(kOpFrameNo, 7)), (Bytes{0, 1}));
        QCOMPARE(writer->eventCount(), 0);

        QCOMPARE(writer->request(req(kOpWriteOutBit, 8).u16(32).u8(1)), Bytes{0});
        QVERIFY(writer->waitForEvents(1));
        const BoardEvent second = writer->takeEvents().first();
        QCOMPARE(second.outputs, 0x3u);
        QCOMPARE(second.lastOutputs, 0x2u);
        QCOMPARE(second.frame, uint8_t(2));
    }

    // The frame counter is 8 bits wide.
    void frameNumberWraps()
    {
        QVERIFY(startBoard());
        FramePeer *peer = connectPeer();
        for (int i = 0; i < 257; ++i)
            peer->send(req(kOpWriteOutBit, 1).u16(0).u8(i % 2 == 0).bytes());
        QVERIFY(peer->waitForEvents(257));
        const QList<BoardEvent> events = peer->takeEvents();
        // Events 0 to 254 carry frames 1 to 255; the 256th change wraps to 0 and the 257th gives
        // 1, which is also what FrameNo then reports.
        QCOMPARE(events[254].frame, uint8_t(255));
        QCOMPARE(events[255].frame, uint8_t(0));
        QCOMPARE(events[256].frame, uint8_t(1));
        QCOMPARE(peer->request(req(kOpFrameNo, 2)), (Bytes{0, 1}));
    }

    void loopbackSetsInputOfSameNumber_data()
    {
        QTest::addColumn<QString>("cardType");
        QTest::addColumn<int>("line");
        QTest::addColumn<uint>("inputs");
        QTest::addColumn<uint>("outputs");
        // clang-format off
        QTest::newRow("32 in, 32 out") << "7" << 31 << 0x80000000u << 0x80000000u;
        // Card type 164 has no input 5, so the inputs stay 0 while output 5 gives 0x20.
        QTest::newRow("output without its input") << "164" << 5 << 0x0u << 0x20u;   // 4 in, 6 out
    }

    void loopbackSetsInputOfSameNumber()
    {
        QFETCH(QString, cardType);
        // clang-format on
        QFETCH(int, line);
        QFETCH(uint, inputs);
        QFETCH(uint, outputs);
        QVERIFY(startBoard({"--loopback", "--card-type", cardType}));
        FramePeer *peer = connectPeer();
        QCOMPARE(peer->request(req(kOpWriteOutBit, 1).u16(line).u8(1)), Bytes{0});
        QVERIFY(peer->waitForEvents(1));
        // The ping after the first event gives a second event, if one were sent, time to arrive
        // before the count is checked.
        settle(peer, 2);
        const QList<BoardEvent> events = peer->takeEvents();
        QCOMPARE(events.size(), 1); // output and input change in one event
        QCOMPARE(events[0].inputs, inputs);
        QCOMPARE(events[0].outputs, outputs);
        QCOMPARE(events[0].lastInputs, 0u);
        // The input word comes back low byte first, after result code 0.
        QCOMPARE(peer->request(req(kOpReadIn, 3).u16(0)),
                 (Bytes{0, uint8_t(inputs), uint8_t(inputs >> 8), uint8_t(inputs >> 16), uint8_t(inputs >> 24)}));
    }

    void inputCommandSendsEvent()
    {
        QVERIFY(startBoard());
        FramePeer *peer = connectPeer();
        settle(peer, 1);
        board_->command("input 2 1");
        QVERIFY(peer->waitForEvents(1));
        const BoardEvent event = peer->takeEvents().first();
        QCOMPARE(event.inputs, 0x4u);
        QCOMPARE(event.lastInputs, 0x0u);
        QCOMPARE(event.frame, uint8_t(1));

        board_->command("input 32 1"); // a 32-input board has no line 32
        board_->command("bogus");
        QByteArray errors;
        // Waiting for two lines on standard error gives the board time to handle both commands
        // before the checks that follow.
        QVERIFY(QTest::qWaitFor(
            [&] {
                errors += board_->standardError();
                return errors.count('\n') >= 2;
            },
            3000));
        settle(peer, 2);
        QCOMPARE(peer->eventCount(), 0);
        // Input 2 is still the only one set.
        QCOMPARE(peer->request(req(kOpReadIn, 3).u16(0)), (Bytes{0, 4, 0, 0, 0}));
    }

    // Noise, a frame with a wrong checksum, a cut frame and a request too short
    // to read are all skipped; the valid request after them is answered.
    void skipsWhatItCannotReadBeforeARequest()
    {
        QVERIFY(startBoard());
        FramePeer *peer = connectPeer();
        // Six bytes of noise go ahead of the frames.
        QByteArray junk("\x00\xff\xa5\x11\x5a\xa5", 6);
        QByteArray badChecksum = FramePeer::frame(req(kOpInfo, 9).bytes());
        // XOR with 0x55 changes the frame's last byte.
        badChecksum[badChecksum.size() - 1] = static_cast<char>(badChecksum.back() ^ 0x55);
        // Only the first three bytes of a FrameNo frame are sent.
        const QByteArray cut = FramePeer::frame(req(kOpFrameNo, 8).bytes()).left(3);
        // ReadIn gets a single u8 where the other read-in requests carry two bytes for the group.
        const QByteArray tooShort = FramePeer::frame(req(kOpReadIn, 7).u8(0).bytes());
        peer->sendRaw(junk + badChecksum + cut + tooShort);
        // The default board answers info with firmware 12 and card type 7.
        QCOMPARE(peer->request(req(kOpInfo, 1)), (Bytes{0, 12, 7}));
        // Only seq 1 was answered; none of the broken frames before it got a reply.
        QCOMPARE(peer->replySequence(), QList<uint8_t>{1});
    }

    // Garbage and a cut event frame from the board do not hide the frames
    // that follow them, nor make up frames of their own.
    void garbageAndCutFramesFromTheBoard()
    {
        QVERIFY(startBoard());
        QTcpSocket *socket = connectSocket();
        QByteArray received;
        // The peer is built by hand instead of with onDevice, so the same bytes can also be kept
        // in received.
        FramePeer peer([socket](const QByteArray &bytes) { socket->write(bytes); });
        connect(socket, &QTcpSocket::readyRead, socket, [&] {
            const QByteArray bytes = socket->readAll();
            received += bytes;
            peer.feed(bytes);
        });
        settle(&peer, 1);
        board_->command("garbage 500");
        board_->command("cut");
        board_->command("input 0 1");
        QVERIFY(peer.waitForEvents(1));
        QCOMPARE(peer.request(req(kOpPing, 2)), Bytes{0});
        const int frames = 2 * 7 + 25; // the replies to both pings and the event
        // The replies to the two pings are 7 bytes each and the event is 25, so 39 bytes of
        // frames. Add the 500 bytes of garbage and the 12 bytes (25 / 2) of the cut frame, and the
        // total expected is 551.
        QCOMPARE(received.size(), frames + 500 + 25 / 2);
        const QList<BoardEvent> events = peer.takeEvents();
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0].inputs, 0x1u);
        QCOMPARE(events[0].frame, uint8_t(1)); // the cut frame counted nothing
    }

    void dropRefusesThenAcceptsAgain()
    {
        QVERIFY(startBoard());
        QTcpSocket *first = connectSocket();
        QCOMPARE(first->state(), QAbstractSocket::ConnectedState);
        board_->command("drop 2");
        QVERIFY(QTest::qWaitFor([&] { return first->state() == QAbstractSocket::UnconnectedState; }, 3000));

        // While the board is dropping, a new connection is refused outright rather than left
        // waiting.
        QTcpSocket refused;
        refused.connectToHost(QHostAddress::LocalHost, board_->netPort());
        QVERIFY(!refused.waitForConnected(1000));
        QCOMPARE(refused.error(), QAbstractSocket::ConnectionRefusedError);

        // A new socket tries every 200 ms, for up to 5 s in all, until one connects.
        QVERIFY(QTest::qWaitFor(
            [&] {
                QTcpSocket again;
                again.connectToHost(QHostAddress::LocalHost, board_->netPort());
                return again.waitForConnected(200);
            },
            5000));
        // Once connections are accepted again, the board answers a request as usual.
        FramePeer *peer = connectPeer();
        QCOMPARE(peer->request(req(kOpInfo, 1)), (Bytes{0, 12, 7}));
    }

    // Late answers still come in order: a request waits for the slow one
    // before it even after the delay has been lifted.
    void slowAnswersLateAndInOrder()
    {
        QVERIFY(startBoard());
        FramePeer *peer = connectPeer();
        board_->command("slow 2000");
        QTest::qWait(200); // standard input and the socket are separate paths
        peer->send(req(kOpPing, 2).bytes());
        QTest::qWait(200); // the socket sends once the event loop runs
        board_->command("slow 0");
        QTest::qWait(200);
        // Seq 2 went out while the board was slow, and seq 3 gets no reply within 300 ms even
        // though the delay is lifted, because it waits behind seq 2. Its late reply still lands in
        // the peer's lists.
        QCOMPARE(peer->request(req(kOpPing, 3), 300), Bytes{});
        QCOMPARE(peer->request(req(kOpPing, 4), 5000), Bytes{0});
        // Replies to 2, 3 and 4 came in the order the requests were sent.
        QCOMPARE(peer->replySequence(), (QList<uint8_t>{2, 3, 4}));
        // With the backlog gone, a reply comes well within 300 ms.
        QCOMPARE(peer->request(req(kOpPing, 5), 300), Bytes{0});
    }

    void pulseTrain_data()
    {
        QTest::addColumn<bool>("positive");
        QTest::newRow("positive") << true;
        QTest::newRow("negative") << false;
    }

    // first ms idle, then count × (active high ms, idle low ms); busy meanwhile.
    void pulseTrain()
    {
        QFETCH(bool, positive);
        QVERIFY(startBoard());
        FramePeer *peer = connectPeer();
        const uint32_t active = positive ? 0x8 : 0x0;
        const uint32_t idle = positive ? 0x0 : 0x8;
        QCOMPARE(peer->request(pulse(1, 3, positive, 3, 40, 40, 30)), Bytes{0});
        QCOMPARE(peer->request(req(kOpPulserBusy, 2).u16(3)), (Bytes{0, 1}));
        const int expected = positive ? 6 : 7; // negative idles high: one more event at the start
        QVERIFY(peer->waitForEvents(expected, 5000));
        QVERIFY(QTest::qWaitFor([&] { return peer->request(req(kOpPulserBusy, 3).u16(3)) == Bytes{0, 0}; }, 3000));
        const QList<BoardEvent> events = peer->takeEvents();
        QCOMPARE(events.size(), expected);
        // Each event's lastOutputs has to equal the previous event's outputs, starting from all
        // low, and the frames have to run 1, 2, 3 and so on with none skipped.
        uint32_t level = 0;
        uint8_t frame = 0;
        for (const BoardEvent &event : events) {
            QCOMPARE(event.lastOutputs, level);
            QCOMPARE(event.frame, ++frame);
            level = event.outputs;
        }
        // The first active edge is at index 0 for a positive train and at index 1 for a negative
        // one, which first goes to idle high.
        QCOMPARE(events[expected - 6].outputs, active);
        QCOMPARE(events.last().outputs, idle);
    }

    // At most 8 generators at once; one per line; stop frees a place and
    // leaves the line idle.
    void pulserLimits()
    {
        QVERIFY(startBoard());
        FramePeer *peer = connectPeer();
        for (uint8_t line = 0; line < 8; ++line)
            QCOMPARE(peer->request(pulse(line, line, true, 0, 1000, 1000, 0)), Bytes{0});
        QCOMPARE(peer->request(pulse(20, 8, true, 0, 1000, 1000, 0)), Bytes{17});
        QCOMPARE(peer->request(pulse(21, 0, true, 1, 10, 10, 0)), Bytes{13});
        QCOMPARE(peer->request(req(kOpPulserStop, 22).u16(0)), Bytes{0});
        QCOMPARE(peer->request(req(kOpPulserBusy, 23).u16(0)), (Bytes{0, 0}));
        QCOMPARE(peer->request(req(kOpReadOutBit, 24).u16(0)), (Bytes{0, 0}));
        QCOMPARE(peer->request(pulse(25, 8, true, 0, 1000, 1000, 0)), Bytes{0});
        QCOMPARE(peer->request(req(kOpPulserStop, 26).u16(kAllPulsers)), Bytes{0});
        // After stop-all, every output of group 0 reads 0 and no line from 0 to 8 reports busy.
        QCOMPARE(peer->request(req(kOpReadOut, 27).u16(0)), (Bytes{0, 0, 0, 0, 0}));
        for (uint8_t line = 0; line <= 8; ++line)
            QCOMPARE(peer->request(req(kOpPulserBusy, 30 + line).u16(line)), (Bytes{0, 0}));
    }

    // Line 0 goes on at once and off after multiple × 0.1 s.
    void delayOffSwitchesLineZeroOnThenOff()
    {
        QVERIFY(startBoard());
        FramePeer *peer = connectPeer();
        // With multiple 2 the line goes off about 0.2 s later, well inside the 3 s wait for two
        // events.
        QCOMPARE(peer->request(req(kOpDelayOff, 1).u8(18).u8(2)), Bytes{0});
        QCOMPARE(peer->request(req(kOpReadOutBit, 2).u16(0)), (Bytes{0, 1}));
        QVERIFY(peer->waitForEvents(2, 3000));
        const QList<BoardEvent> events = peer->takeEvents();
        QCOMPARE(events[0].outputs, 0x1u);
        QCOMPARE(events[1].outputs, 0x0u);
        QCOMPARE(events[1].lastOutputs, 0x1u);
    }

    void inputGenerator_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::newRow("count") << "count";
        QTest::newRow("walk") << "walk";
        QTest::newRow("random") << "random";
    }

    // At a high rate every change still comes as its own event, with no
    // frame number skipped, and follows its pattern.
    void inputGenerator()
    {
        QFETCH(QString, pattern);
        QVERIFY(startBoard({"--inputs", pattern, "--rate", "2000", "--card-type", "8"})); // 16 inputs
        FramePeer *peer = connectPeer();
        QVERIFY(peer->waitForEvents(300, 5000));
        const QList<BoardEvent> events = peer->takeEvents();
        for (int i = 1; i < events.size(); ++i) {
            // Casting the expected value to uint8_t makes a step from frame 255 to frame 0 compare
            // as a step of one.
            QCOMPARE(events[i].frame, uint8_t(events[i - 1].frame + 1));
            QCOMPARE(events[i].lastInputs, events[i - 1].inputs);
            const uint32_t last = events[i].lastInputs;
            const uint32_t now = events[i].inputs;
            // No bits are set above the card's 16 inputs.
            QCOMPARE(now & ~0xFFFFu, 0u);
            if (pattern == "count")
                QCOMPARE(now, (last + 1) & 0xFFFF);
            else if (pattern == "walk")
                QCOMPARE(now, last == 0x8000 ? 0x1u : last << 1);
            else
                QCOMPARE(qPopulationCount(now ^ last), 1);
        }
    }

    // Moving from the last line of a group to the first of the next is two
    // events, one per group, back to back.
    void walkCrossesGroups()
    {
        // Card type 255 has 32 lines in each group, so the walk leaves group 0 at bit 31 and
        // enters group 1 at bit 0.
        QVERIFY(startBoard({"--inputs", "walk", "--rate", "1000", "--card-type", "255"}));
        FramePeer *peer = connectPeer();
        QList<BoardEvent> events;
        int entered = -1;
        QVERIFY(QTest::qWaitFor(
            [&] {
                // takeEvents empties the peer's list on each call, so the events are gathered
                // here. The search starts at 1, so entered - 1 is always a valid index.
                events += peer->takeEvents();
                for (int i = 1; i < events.size() && entered < 0; ++i) {
                    if (events[i].group == 1 && events[i].inputs == 0x1)
                        entered = i;
                }
                return entered > 0;
            },
            5000));
        // The event just before the entry clears bit 31 of group 0.
        const BoardEvent left = events[entered - 1];
        QCOMPARE(left.group, uint16_t(0));
        QCOMPARE(left.lastInputs, 0x80000000u);
        QCOMPARE(left.inputs, 0x0u);
        QCOMPARE(events[entered].lastInputs, 0x0u);
        QCOMPARE(events[entered].frame, uint8_t(left.frame + 1));
    }

    void boardsAreIndependent()
    {
        board_ = std::make_unique<VboardProcess>();
        // Two --net arguments give two boards in one process, reached through netPort(0) and
        // netPort(1).
        QVERIFY(board_->start({"--net", "127.0.0.1:0", "--net", "127.0.0.1:0"}, 2));
        QTcpSocket a, b;
        a.connectToHost(QHostAddress::LocalHost, board_->netPort(0));
        b.connectToHost(QHostAddress::LocalHost, board_->netPort(1));
        QVERIFY(a.waitForConnected(3000) && b.waitForConnected(3000));
        // a and b live on the stack, and the peers attached to them are deleted when they go out
        // of scope.
        FramePeer *first = FramePeer::onDevice(&a);
        FramePeer *second = FramePeer::onDevice(&b);
        QCOMPARE(first->request(req(kOpWriteOutBit, 1).u16(4).u8(1)), Bytes{0});
        QCOMPARE(second->request(req(kOpReadOutBit, 2).u16(4)), (Bytes{0, 0}));
        QCOMPARE(second->request(req(kOpFrameNo, 3)), (Bytes{0, 0}));
        QCOMPARE(second->eventCount(), 0);
        QVERIFY(first->waitForEvents(1));
    }
};

// QTEST_GUILESS_MAIN gives a core application only, since these tests show no widgets.
QTEST_GUILESS_MAIN(VboardBoardTest)
#include "tst_vboard_board.moc"
