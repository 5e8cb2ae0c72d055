/*
 * Tests the virtual board's --script option by writing scenario files into a temporary directory,
 * running the board process on them and watching what reaches a connected client. Each test writes
 * its own scenario, starts a VboardProcess on a TCP port or on PCIe socket boards, attaches a
 * FramePeer and checks event inputs, frame counters, status output and whether the process ends.
 * The PCIe socket directory comes from an environment variable set once in initTestCase, before
 * any board starts, so every board in the suite puts its sockets in the temporary directory.
 */
#include "boardoutput.h"
#include "framepeer.h"
#include "vboardprocess.h"

#include <QLocalSocket>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

using namespace zirvo::wire;

// Timed scenarios (--script): the same commands as standard input, each at
// its time, started over on "repeat"; the process ends only when told to.
class VboardScriptTest : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp_;

    QString writeScript(const QByteArray &text)
    {
        // The pre-increment numbers the files from 1, so each call in a run gets a fresh name and
        // no test overwrites another's script.
        const QString path = tmp_.filePath(QString("scenario%1").arg(++scripts_));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
        return path;
    }
    int scripts_ = 0;

private slots:
    void initTestCase()
    {
        QVERIFY(tmp_.isValid());
        // This must happen before any board starts: stepsAimAtOneBoard finds the board sockets
        // under tmp_ only because the board process reads this variable.
        qputenv("ZIRVO_PCIE_DIR", QFile::encodeName(tmp_.path()));
    }

    // The steps come in order, not before their time; a mute in between
    // swallows an event; the scenario's quit ends the process.
    void stepsRunAtTheirTimes()
    {
        const QString script = writeScript("# inputs around a mute\n"
                                           "at 0.5 input 3 1\n"
                                           "at 0.7 mute\n"
                                           "status\n"
                                           "at 0.9 input 4 1\n"
                                           "at 1.1 unmute\n"
                                           "at 1.1 input 5 1\n"
                                           "at 1.3 quit\n");
        VboardProcess board;
        QVERIFY(board.start({"--net", "127.0.0.1:0", "--script", script}));
        QElapsedTimer clock;
        clock.start();
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, board.netPort());
        QVERIFY(socket.waitForConnected(3000));
        FramePeer *peer = FramePeer::onDevice(&socket);
        QVERIFY(peer->waitForEvents(1));
        // The first step is at 0.5 s; the limit is 450 ms because the clock starts only after
        // start() returns.
        QVERIFY2(clock.elapsed() >= 450, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(board.process().waitForFinished(5000));
        QCOMPARE(board.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(board.process().exitCode(), 0);
        // This gives any event still in flight time to arrive before the events are counted.
        QTest::qWait(100);

        const QList<BoardEvent> events = peer->takeEvents();
        QCOMPARE(events.size(), 2);
        // Input 3 set gives bit 3, 0x8, in the first frame.
        QCOMPARE(events[0].inputs, 0x8u);
        QCOMPARE(events[0].frame, uint8_t(1));
        // Inputs 4 and 5 add 0x30 to 0x8, giving 0x38: input 4, set while muted, still changed the
        // state. Frame 3 rather than 2 shows that the muted event still used up a frame number.
        QCOMPARE(events[1].inputs, 0x38u);
        QCOMPARE(events[1].frame, uint8_t(3)); // the one made while mute never came
        BoardOutput output(board);
        const QStringList status = output.take("status ", 1);
        QCOMPARE(status.size(), 1);
        // The untimed status line reports muted, so it ran after the 0.7 s mute step that comes
        // before it.
        QCOMPARE(BoardOutput::fields(status.first()).value("muted"), QString("yes"));
    }

    void repeatStartsOver()
    {
        const QString script = writeScript("at 0.05 input 0 1\nat 0.1 input 0 0\nat 0.15 repeat\n");
        VboardProcess board;
        QVERIFY(board.start({"--net", "127.0.0.1:0", "--script", script}));
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, board.netPort());
        QVERIFY(socket.waitForConnected(3000));
        FramePeer *peer = FramePeer::onDevice(&socket);
        // The scenario yields two events a round, so six events need it to run three times.
        QVERIFY(peer->waitForEvents(6, 5000));
        const QList<BoardEvent> events = peer->takeEvents();
        // Input 0 goes up at 0.05 s and down at 0.1 s, so each event flips bit 0 and advances the
        // frame by one, across every repeat too.
        for (int i = 1; i < events.size(); ++i) {
            QCOMPARE(events[i].inputs, events[i - 1].inputs ^ 1);
            QCOMPARE(events[i].frame, uint8_t(events[i - 1].frame + 1));
        }
    }

    // A scenario that ends leaves the board serving.
    void endingLeavesTheBoardRunning()
    {
        const QString script = writeScript("at 0.1 input 1 1\n");
        VboardProcess board;
        QVERIFY(board.start({"--net", "127.0.0.1:0", "--script", script}));
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, board.netPort());
        QVERIFY(socket.waitForConnected(3000));
        FramePeer *peer = FramePeer::onDevice(&socket);
        QVERIFY(peer->waitForEvents(1));
        // The one step is long done, yet the process must still be running 300 ms later.
        QVERIFY(!board.process().waitForFinished(300));
        // A ping answered with status 0 shows the board still serves clients after its scenario
        // ends.
        QCOMPARE(peer->request(PayloadWriter(kOpPing, 1)), std::vector<uint8_t>{0});
        board.command("quit");
        QCOMPARE(board.closeInputAndWait(), 0);
    }

    // A step can aim at one board, as on standard input.
    void stepsAimAtOneBoard()
    {
        const QString script = writeScript("at 0.5 @pcie:2 input 7 1\nat 0.6 input 1 1\n");
        VboardProcess board;
        QVERIFY(board.start({"--pcie", "1", "--pcie", "2", "--script", script}, 2));
        QLocalSocket one;
        QLocalSocket two;
        one.connectToServer(tmp_.filePath("board1.sock"));
        two.connectToServer(tmp_.filePath("board2.sock"));
        QVERIFY(one.waitForConnected(3000) && two.waitForConnected(3000));
        FramePeer *first = FramePeer::onDevice(&one);
        FramePeer *second = FramePeer::onDevice(&two);
        // Board 2 gets the aimed step and the unaimed one, so inputs 7 and 1 give 0x82; board 1
        // gets only the unaimed step, 0x2.
        QVERIFY(second->waitForEvents(2));
        QVERIFY(first->waitForEvents(1));
        QCOMPARE(first->takeEvents().first().inputs, 0x2u);
        QCOMPARE(second->takeEvents().last().inputs, 0x82u);
    }
};

QTEST_GUILESS_MAIN(VboardScriptTest)
#include "tst_vboard_script.moc"
