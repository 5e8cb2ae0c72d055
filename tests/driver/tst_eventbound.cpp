// The network library's own parts against a virtual board: what a board that
// floods a callback slower than itself may cost the library. The queue of
// events waiting for the callback keeps to its bound, however long the flood
// lasts: the rest waits in the transport, which slows the board. A caller's
// answer behind a full queue is still read in time, and a callback that
// holds the library's thread does not make the board count as lost.
#include "boardconnection.h"
#include "boardregistry.h"
#include "ioloop.h"
#include "vboardprocess.h"
#include "zirvo_board.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

struct SlowReceiver {
    // The order of events is not checked here: the board folds the events it
    // cannot send, so its 8-bit frame number may jump by any amount (the
    // board library tests check the order of streams that are not folded).
    explicit SlowReceiver(std::chrono::microseconds perCall = std::chrono::microseconds(200)) : perCall(perCall) {}
    const std::chrono::microseconds perCall;
    std::atomic<int> calls{0};

    static void onEvent(void *user, uint16_t, uint16_t, uint32_t, uint32_t, uint32_t, uint32_t, uint8_t)
    {
        auto *self = static_cast<SlowReceiver *>(user);
        ++self->calls;
        std::this_thread::sleep_for(self->perCall);
    }
};

// Holds the library's thread in its first call until released.
struct HoldingReceiver {
    std::atomic<bool> holding{false};
    std::atomic<bool> released{false};

    static void onEvent(void *user, uint16_t, uint16_t, uint32_t, uint32_t, uint32_t, uint32_t, uint8_t)
    {
        auto *self = static_cast<HoldingReceiver *>(user);
        self->holding = true;
        while (!self->released)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

} // namespace

class EventBoundTest : public QObject
{
    Q_OBJECT

private slots:
    void slowCallbackKeepsTheQueueWithinItsBound_data()
    {
        QTest::addColumn<int>("rate");
        // A flood is beyond what every build keeps up with: the library need not
        // catch up once the callback is gone, and a sanitizer build may be too
        // slow to open the board in time or to fill the queue.
        QTest::addColumn<bool>("flood");
        QTest::newRow("ten times the callback") << 50000 << false;
        QTest::newRow("flood") << 1000000 << true;
    }

    void slowCallbackKeepsTheQueueWithinItsBound()
    {
        QFETCH(int, rate);
        QFETCH(bool, flood);
        VboardProcess board;
        QVERIFY(board.start({"--net", "127.0.0.1:0", "--inputs", "random", "--rate", QString::number(rate)}));
        const QByteArray port = "127.0.0.1:" + QByteArray::number(board.netPort());
        const int opened = iolb_board_open(port.constData(), 0);
        if (flood && opened != ZIRVO_OK)
            QSKIP("the flood kept the board from answering the open in time on this build");
        QCOMPARE(opened, ZIRVO_OK);
        std::shared_ptr<zirvo::BoardConnection> connection;
        QCOMPARE(zirvo::BoardRegistry::instance().find(0, connection), ZIRVO_OK);

        SlowReceiver receiver;
        QCOMPARE(iolb_board_setcallback(0, &SlowReceiver::onEvent, &receiver), ZIRVO_OK);
        QTest::qWait(3000);
        QCOMPARE(iolb_board_setcallback(0, nullptr, nullptr), ZIRVO_OK);
        qInfo("%d calls, queue peak %zu of %zu", receiver.calls.load(), connection->queuePeak(),
              zirvo::bounds::kEventQueueLimit);
        QVERIFY(connection->queuePeak() <= zirvo::bounds::kEventQueueLimit);
        if (flood && connection->queuePeak() <= zirvo::bounds::kEventQueueLimit / 2) {
            // A board slowed by a sanitizer may not outrun the callback: no bound to show then.
            QCOMPARE(iolb_board_close(0), ZIRVO_OK);
            QSKIP("the board sent no faster than the callback returned");
        }
        QVERIFY2(connection->queuePeak() > zirvo::bounds::kEventQueueLimit / 2, "the events never filled the queue");

        if (!flood) {
            // Without the slow callback the library catches up and serves the board again.
            QTRY_COMPARE_WITH_TIMEOUT(iolb_board_isconnected(0), 1, 30000);
            QCOMPARE(iolb_write_outbit(0, 1, 1), ZIRVO_OK);
        }
        QCOMPARE(iolb_board_close(0), ZIRVO_OK);
    }

    // A request made while the library's thread is busy with a slow callback:
    // the caller reads its answer past the events that fill the queue, without
    // waiting for that thread to make room.
    void requestIsAnsweredBehindAFullQueue()
    {
        VboardProcess board;
        QVERIFY(board.start({"--net", "127.0.0.1:0", "--inputs", "random", "--rate", "50000"}));
        const QByteArray port = "127.0.0.1:" + QByteArray::number(board.netPort());
        QCOMPARE(iolb_board_open(port.constData(), 0), ZIRVO_OK);
        std::shared_ptr<zirvo::BoardConnection> connection;
        QCOMPARE(zirvo::BoardRegistry::instance().find(0, connection), ZIRVO_OK);

        // A burst of the full queue takes this callback at least 2 s: longer
        // than the wait and the three tries below, so no answer is helped by
        // the library's thread making room.
        SlowReceiver receiver(std::chrono::microseconds(500));
        QCOMPARE(iolb_board_setcallback(0, &SlowReceiver::onEvent, &receiver), ZIRVO_OK);
        QTRY_VERIFY(connection->queuePeak() >= zirvo::bounds::kEventQueueLimit);
        QTest::qWait(300); // the library's thread is in the middle of a slow burst, the transport full
        // While the socket was full the kernel may have dropped segments that
        // overflowed its memory (the board's events are tiny); their resending
        // can take an answer past its 300 ms, so a timed-out request is tried again.
        int tries = 1;
        int32_t written = iolb_write_outbit(0, 1, 1);
        for (; tries < 3 && written == ZIRVO_ERR_WRITE_TIMEOUT; ++tries)
            written = iolb_write_outbit(0, 1, 1);
        qInfo("queue peak %zu after the write, %d tries", connection->queuePeak(), tries);
        QCOMPARE(iolb_board_setcallback(0, nullptr, nullptr), ZIRVO_OK);
        QCOMPARE(written, ZIRVO_OK);
        QVERIFY(connection->queuePeak() <= zirvo::bounds::kCallerQueueLimit);
        QCOMPARE(iolb_board_close(0), ZIRVO_OK);
    }

    void heldCallbackLeavesTheBoardServed_data()
    {
        QTest::addColumn<bool>("askWhileHeld");
        QTest::newRow("asked while held") << true;
        QTest::newRow("asked once released") << false; // nobody read the channel meanwhile
    }

    // A callback that holds the library's thread longer than a silent board
    // is given: a caller still reads its own answer, and once the callback
    // returns the board is served as before, not dropped as silent.
    void heldCallbackLeavesTheBoardServed()
    {
        QFETCH(bool, askWhileHeld);
        VboardProcess board;
        QVERIFY(board.start({"--net", "127.0.0.1:0", "--inputs", "random", "--rate", "1000"}));
        const QByteArray port = "127.0.0.1:" + QByteArray::number(board.netPort());
        QCOMPARE(iolb_board_open(port.constData(), 0), ZIRVO_OK);

        HoldingReceiver receiver;
        const auto release = qScopeGuard([&receiver] {
            receiver.released = true;
            iolb_board_setcallback(0, nullptr, nullptr);
            iolb_board_close(0);
        });
        QCOMPARE(iolb_board_setcallback(0, &HoldingReceiver::onEvent, &receiver), ZIRVO_OK);
        QTRY_VERIFY(receiver.holding);
        QTest::qWait(zirvo::timeouts::kSilenceLostMs + 200);
        if (askWhileHeld)
            QCOMPARE(iolb_write_outbit(0, 1, 1), ZIRVO_OK);

        receiver.released = true;
        QTest::qWait(3 * zirvo::delivery::kHousekeepingMs); // the library's thread has looked after the board
        QCOMPARE(iolb_write_outbit(0, 1, 0), ZIRVO_OK);
        QTRY_COMPARE(iolb_board_isconnected(0), 1);
    }
};

QTEST_GUILESS_MAIN(EventBoundTest)
#include "tst_eventbound.moc"
