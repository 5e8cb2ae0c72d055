// The board library of one transport against a virtual board: the calls, their
// result codes, events, pulse trains, delayed output, loss and return of the
// connection (a slow board after a long outage, a board that comes back as
// another card, the lines that changed meanwhile), a board flooding a slow
// callback, calls from inside the callback, and bytes that are not frames.
#include "boardconnection.h"
#include "boardendpoint.h"
#include "protocol.h"
#include "vboardprocess.h"
#include "wireformat.h"
#include "zirvo_board.h"

#include <QElapsedTimer>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Event {
    uint16_t comno, group;
    uint32_t inputs, outputs, lastInputs, lastOutputs;
    uint8_t frame;
};

// Events as the library delivers them, from its own thread.
struct EventLog {
    std::mutex mutex;
    std::vector<Event> events;
    std::atomic<int> count{0};

    static void record(void *user, uint16_t comno, uint16_t group, uint32_t in, uint32_t out, uint32_t lastIn,
                       uint32_t lastOut, uint8_t frame)
    {
        auto *log = static_cast<EventLog *>(user);
        std::lock_guard<std::mutex> lock(log->mutex);
        log->events.push_back({comno, group, in, out, lastIn, lastOut, frame});
        ++log->count;
    }
    std::vector<Event> snapshot()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }
    // Levels of output line over the events so far, starting from its first "before" level.
    std::vector<bool> outputLevels(int line)
    {
        std::vector<bool> levels;
        for (const Event &event : snapshot()) {
            if (levels.empty())
                levels.push_back(event.lastOutputs >> line & 1);
            const bool level = event.outputs >> line & 1;
            if (level != levels.back())
                levels.push_back(level);
        }
        return levels;
    }
};

// Calls a callback may try, by name, each with the code it must get there.
struct CallInCallback {
    const char *name;
    int32_t (*call)();
    int32_t expected;
};

const CallInCallback callsInCallback[] = {
    {"frame number",
     [] {
         uint8_t frame = 0;
         return iolb_board_getcurframeno(0, &frame);
     },
     ZIRVO_ERR_IN_CALLBACK},
    {"board information",
     [] {
         uint8_t a = 0, b = 0;
         return iolb_board_getboardinfo(0, &a, &b);
     },
     ZIRVO_ERR_IN_CALLBACK},
    {"write an output", [] { return iolb_write_outbit(0, 1, 1); }, ZIRVO_ERR_IN_CALLBACK},
    {"read an output", [] { return iolb_read_outbit(0, 1); }, 0},
    {"read the inputs", [] { return int32_t(iolb_read_inport(0, 0)); }, 0},
    {"delayed output", [] { return iolb_write_delayOff(0, ZIRVO_DELAY_STEP_100MS, 1); }, ZIRVO_ERR_IN_CALLBACK},
    {"pulse generator", [] { return iolb_board_pulser_pulse(0, 2, 1, 1, 10, 10, 0); }, ZIRVO_ERR_IN_CALLBACK},
    {"open another number", [] { return iolb_board_open("x", 5); }, ZIRVO_ERR_IN_CALLBACK},
    {"connection state", [] { return iolb_board_isconnected(0); }, 1},
};

// Runs one of callsInCallback from inside the first event's callback.
struct CallFromCallback {
    const CallInCallback *call = nullptr;
    std::atomic<bool> done{false};
    int32_t result = -1;
    qint64 elapsedMs = -1;

    static void onEvent(void *user, uint16_t, uint16_t, uint32_t, uint32_t, uint32_t, uint32_t, uint8_t)
    {
        auto *self = static_cast<CallFromCallback *>(user);
        if (self->done)
            return;
        QElapsedTimer timer;
        timer.start();
        self->result = self->call->call();
        self->elapsedMs = timer.elapsed();
        self->done = true;
    }
};

// A callback that cannot keep up with the board.
void slowCallback(void *, uint16_t, uint16_t, uint32_t, uint32_t, uint32_t, uint32_t, uint8_t)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// The first event of a sequence that breaks the chain of the board's events:
// each one's frame follows the one before, and its "before" words are the
// words its group reported last. -1 when none does: nothing was lost, doubled
// or reordered.
int brokenChainAt(const std::vector<Event> &events)
{
    std::map<uint16_t, Event> lastOfGroup;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const Event &event = events[i];
        const auto last = lastOfGroup.find(event.group);
        if (i > 0 && event.frame != uint8_t(events[i - 1].frame + 1))
            return int(i);
        if (last != lastOfGroup.end()
            && (event.lastInputs != last->second.inputs || event.lastOutputs != last->second.outputs))
            return int(i);
        lastOfGroup[event.group] = event;
    }
    return -1;
}

// Samples the connection state every 100 ms for ms; true when it never dropped.
bool staysConnected(int ms)
{
    for (int waited = 0; waited < ms; waited += 100) {
        if (!iolb_board_isconnected(0))
            return false;
        QTest::qWait(100);
    }
    return true;
}

} // namespace

class BoardLibraryTest : public QObject
{
    Q_OBJECT

    BoardEndpoint endpoint;
    VboardProcess board;
    EventLog log;

    bool serve(QStringList options = {}) { return board.start(endpoint.serve(0) + options); }
    int32_t open(int comno = 0) { return iolb_board_open(endpoint.port(comno).constData(), comno); }

    // Waits until the commands given so far have taken effect: an input the
    // board is told to switch after them shows on board 0.
    void applied()
    {
        board.command(QStringLiteral("input %1 %2").arg(kMarkerInput).arg(++markers_ % 2));
        QTRY_COMPARE(iolb_read_inport(0, 0) >> kMarkerInput & 1, uint32_t(markers_ % 2));
    }
    static constexpr int kMarkerInput = 31;
    int markers_ = 0;

    // A connection to board 0 that another program holds, answered once so
    // that the board counts it.
    std::unique_ptr<QIODevice> connectAsAnotherProgram()
    {
        std::unique_ptr<QIODevice> other = endpoint.connectAnotherClient();
        if (!other)
            return nullptr;
        const std::vector<uint8_t> ping = zirvo::wire::encodeFrame({zirvo::wire::kOpPing, 1});
        other->write(reinterpret_cast<const char *>(ping.data()), static_cast<qint64>(ping.size()));
        return other->waitForReadyRead(3000) ? std::move(other) : nullptr;
    }

private slots:
    void cleanup()
    {
        for (uint16_t comno = 0; comno < ZIRVO_MAX_BOARDS; ++comno)
            iolb_board_close(comno);
        board.kill();
        std::lock_guard<std::mutex> lock(log.mutex);
        log.events.clear();
        log.count = 0;
    }

    void openReadsTheBoardsIdentity()
    {
        QVERIFY(serve({"--card-type", "6", "--firmware", "13"}));
        QCOMPARE(open(), ZIRVO_OK);
        uint8_t firmware = 0, cardType = 0, frame = 99;
        QCOMPARE(iolb_board_getboardinfo(0, &firmware, &cardType), ZIRVO_OK);
        QCOMPARE(int(firmware), 13);
        QCOMPARE(int(cardType), 6);
        QCOMPARE(iolb_board_getcurframeno(0, &frame), ZIRVO_OK);
        QCOMPARE(int(frame), 0);
        QCOMPARE(iolb_board_getcurframeno(0, nullptr), ZIRVO_OK);
        QVERIFY(iolb_board_isconnected(0));
    }

    void refusedCalls_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("expected");
        uint8_t value = 0;
        // clang-format off
        QTest::newRow("open number 16") << int(iolb_board_open("x", 16)) << int(ZIRVO_ERR_COMNO);
        QTest::newRow("frame of number -1") << int(iolb_board_getcurframeno(-1, &value)) << int(ZIRVO_ERR_COMNO);
        QTest::newRow("close unopened") << int(iolb_board_close(3)) << int(ZIRVO_ERR_NOT_OPEN);
        QTest::newRow("write unopened") << int(iolb_write_outbit(3, 0, 1)) << int(ZIRVO_ERR_NOT_OPEN);
        QTest::newRow("info unopened") << int(iolb_board_getboardinfo(3, &value, &value)) << int(ZIRVO_ERR_NOT_OPEN);
        QTest::newRow("callback unopened") << int(iolb_board_setcallback(3, nullptr, nullptr))
                                           << int(ZIRVO_ERR_NOT_OPEN);
        QTest::newRow("pulse unopened") << int(iolb_board_pulser_pulse(3, 0, 1, 1, 1, 1, 1))
                                        << int(ZIRVO_ERR_NOT_OPEN);
        QTest::newRow("open null port") << int(iolb_board_open(nullptr, 2)) << int(ZIRVO_ERR_OPEN);
        // clang-format on
    }
    void refusedCalls()
    {
        QFETCH(int, code);
        QFETCH(int, expected);
        QCOMPARE(code, expected);
    }

    void openWithoutBoardFailsQuickly()
    {
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(open(), ZIRVO_ERR_OPEN);
        qInfo("refused open took %lld ms", timer.elapsed());
        QCOMPARE(iolb_board_isconnected(0), 0);
        QVERIFY(serve());
        QCOMPARE(open(), ZIRVO_OK); // the failed open left the number free
    }

    void numberInUseIsRefused()
    {
        QVERIFY(serve());
        QCOMPARE(open(), ZIRVO_OK);
        QCOMPARE(open(), ZIRVO_ERR_COMNO_IN_USE);
        QCOMPARE(iolb_board_close(0), ZIRVO_OK);
        QCOMPARE(iolb_board_close(0), ZIRVO_ERR_NOT_OPEN);
        QCOMPARE(iolb_write_outbit(0, 1, 1), ZIRVO_ERR_NOT_OPEN);
    }

    void writeIsReadBackAndLoopsToTheInput()
    {
        QVERIFY(serve({"--loopback"}));
        QCOMPARE(open(), ZIRVO_OK);
        QCOMPARE(iolb_write_outbit(0, 3, 1), ZIRVO_OK);
        QCOMPARE(iolb_write_outbit(0, 31, 1), ZIRVO_OK);
        QCOMPARE(iolb_read_outbit(0, 3), 1);
        QCOMPARE(iolb_read_outbit(0, 4), 0);
        QCOMPARE(iolb_read_outport(0, 0), (1u << 3) | (1u << 31));
        QCOMPARE(iolb_read_inport(0, 0), (1u << 3) | (1u << 31));
        QCOMPARE(iolb_write_outbit(0, 3, 0), ZIRVO_OK);
        QCOMPARE(iolb_read_outport(0, 0), 1u << 31);
    }

    void linesOutsideTheCardAreRefused()
    {
        QVERIFY(serve({"--card-type", "1"})); // 4 inputs, 4 outputs
        QCOMPARE(open(), ZIRVO_OK);
        QCOMPARE(iolb_write_outbit(0, 4, 1), ZIRVO_ERR_BITNO);
        QCOMPARE(iolb_write_outbit(0, 3, 1), ZIRVO_OK);
        QCOMPARE(iolb_read_outport(0, 1), 0u);
        QCOMPARE(iolb_read_outport(0, 0), 1u << 3);
    }

    void eventsReachTheCallbackUntilRemoved()
    {
        QVERIFY(serve({"--card-type", "255"}));
        QCOMPARE(open(), ZIRVO_OK);
        QCOMPARE(iolb_board_setcallback(0, &EventLog::record, &log), ZIRVO_OK);
        board.command("input 5 1");
        board.command("input 69 1");
        QTRY_COMPARE(log.count.load(), 2);
        const std::vector<Event> events = log.snapshot();
        QCOMPARE(int(events[0].group), 0);
        QCOMPARE(events[0].inputs, 1u << 5);
        QCOMPARE(events[0].lastInputs, 0u);
        QCOMPARE(int(events[1].group), 2);
        QCOMPARE(events[1].inputs, 1u << 5);
        QCOMPARE(int(events[1].frame), int(uint8_t(events[0].frame + 1)));
        uint8_t frame = 0;
        QCOMPARE(iolb_board_getcurframeno(0, &frame), ZIRVO_OK);
        QCOMPARE(frame, events[1].frame);

        QCOMPARE(iolb_board_setcallback(0, nullptr, nullptr), ZIRVO_OK);
        const int before = log.count;
        board.command("input 6 1");
        QTest::qWait(300);
        QCOMPARE(log.count.load(), before);
    }

    // Under a stream of events, no call of the callback starts after its removal returned.
    void removalWaitsForARunningCallback()
    {
        QVERIFY(serve({"--inputs", "count", "--rate", "2000"}));
        QCOMPARE(open(), ZIRVO_OK);
        QCOMPARE(iolb_board_setcallback(0, &EventLog::record, &log), ZIRVO_OK);
        QTRY_VERIFY(log.count > 50);
        QCOMPARE(iolb_board_setcallback(0, nullptr, nullptr), ZIRVO_OK);
        const int after = log.count;
        QTest::qWait(100);
        QCOMPARE(log.count.load(), after);
    }

    void pulseTrainRunsAndEnds()
    {
        QVERIFY(serve());
        QCOMPARE(open(), ZIRVO_OK);
        QCOMPARE(iolb_board_setcallback(0, &EventLog::record, &log), ZIRVO_OK);
        uint8_t busy = 0;
        QCOMPARE(iolb_board_pulser_pulse(0, 2, 1, 3, 40, 40, 10), ZIRVO_OK);
        QCOMPARE(iolb_board_pulser_isbusy(0, 2, &busy), ZIRVO_OK);
        QCOMPARE(int(busy), 1);
        QTRY_COMPARE(log.outputLevels(2), (std::vector<bool>{0, 1, 0, 1, 0, 1, 0}));
        QTRY_VERIFY(iolb_board_pulser_isbusy(0, 2, &busy) == ZIRVO_OK && busy == 0);
    }

    void endlessPulseStopsOnTerminate()
    {
        QVERIFY(serve());
        QCOMPARE(open(), ZIRVO_OK);
        uint8_t busy = 0;
        QCOMPARE(iolb_board_pulser_pulse(0, 1, 0, 0, 20, 20, 0), ZIRVO_OK); // negative, until stopped
        QCOMPARE(iolb_board_pulser_terminate(0, 1), ZIRVO_OK);
        QCOMPARE(iolb_board_pulser_isbusy(0, 1, &busy), ZIRVO_OK);
        QCOMPARE(int(busy), 0);
        QCOMPARE(iolb_read_outbit(0, 1), 1); // back at the idle level of negative polarity
        QCOMPARE(iolb_board_pulser_terminate(0, 1), ZIRVO_ERR_PULSER_NONE);
    }

    void pulserLimits()
    {
        QVERIFY(serve());
        QCOMPARE(open(), ZIRVO_OK);
        for (int line = 0; line < kPulserLimit; ++line)
            QCOMPARE(iolb_board_pulser_pulse(0, line, 1, 0, 50, 50, 0), ZIRVO_OK);
        QCOMPARE(iolb_board_pulser_pulse(0, 0, 1, 0, 50, 50, 0), ZIRVO_ERR_PULSER_CREATE);
        if (kPulserLimit < ZIRVO_GROUP_SIZE) // where a line lies past the limit
            QCOMPARE(iolb_board_pulser_pulse(0, kPulserLimit, 1, 0, 50, 50, 0), ZIRVO_ERR_PULSER_LIMIT);
        QCOMPARE(iolb_board_pulser_pulse(0, 32, 1, 0, 50, 50, 0), ZIRVO_ERR_BITNO);
        QCOMPARE(iolb_board_pulser_terminate(0, -1), ZIRVO_OK);
        uint8_t busy = 1;
        QCOMPARE(iolb_board_pulser_isbusy(0, 0, &busy), ZIRVO_OK);
        QCOMPARE(int(busy), 0);
    }

    void pulsersNeedFirmware11()
    {
        QVERIFY(serve({"--firmware", "10"}));
        QCOMPARE(open(), ZIRVO_OK);
        uint8_t busy = 0;
        const int32_t expected = kPulsersNeedFirmware11 ? ZIRVO_ERR_NOT_SUPPORTED : ZIRVO_OK;
        QCOMPARE(iolb_board_pulser_isbusy(0, 0, &busy), expected);
        QCOMPARE(iolb_board_pulser_pulse(0, 0, 1, 1, 10, 10, 0), expected);
    }

    void delayedOutputSwitchesLineZeroOnThenOff()
    {
        QVERIFY(serve());
        QCOMPARE(open(), ZIRVO_OK);
        QCOMPARE(iolb_board_setcallback(0, &EventLog::record, &log), ZIRVO_OK);
        QCOMPARE(iolb_write_delayOff(0, 17, 1), ZIRVO_ERR_SECONDEVERY);
        QCOMPARE(iolb_write_delayOff(0, 21, 1), ZIRVO_ERR_SECONDEVERY);
        QCOMPARE(iolb_write_delayOff(0, 18, 2), ZIRVO_OK); // 0.2 s
        QCOMPARE(iolb_read_outbit(0, 0), 1);
        QTRY_COMPARE(log.outputLevels(0), (std::vector<bool>{0, 1, 0}));
    }

    void lossIsSeenAndTheBoardReturnsWithoutReopen()
    {
        QVERIFY(serve({"--loopback"}));
        QCOMPARE(open(), ZIRVO_OK);
        QCOMPARE(iolb_board_setcallback(0, &EventLog::record, &log), ZIRVO_OK);
        board.command("drop 3");
        QTRY_COMPARE_WITH_TIMEOUT(iolb_board_isconnected(0), 0, 2000);
        QVERIFY(iolb_write_outbit(0, 7, 1) != ZIRVO_OK);
        uint8_t frame = 0;
        QVERIFY(iolb_board_getcurframeno(0, &frame) != ZIRVO_OK);
        QTRY_COMPARE_WITH_TIMEOUT(iolb_board_isconnected(0), 1, 6000);
        QCOMPARE(iolb_write_outbit(0, 7, 1), ZIRVO_OK);
        QCOMPARE(iolb_read_inport(0, 0), 1u << 7);
        QTRY_VERIFY(log.count > 0); // events flow again
    }

    // A mute board keeps its connection but says nothing: the library counts
    // it lost after its silence limit and has it back, without a reopen by the
    // caller, once it speaks again. The event of the input changed meanwhile
    // never came; the return reports that input all the same.
    void muteBoardIsLostAndReturnsWithoutReopen()
    {
        QVERIFY(serve({"--loopback"}));
        QCOMPARE(open(), ZIRVO_OK);
        QCOMPARE(iolb_board_setcallback(0, &EventLog::record, &log), ZIRVO_OK);
        board.command("mute");
        QTRY_COMPARE_WITH_TIMEOUT(iolb_board_isconnected(0), 0, 3000);
        QVERIFY(iolb_write_outbit(0, 7, 1) != ZIRVO_OK);
        board.command("input 5 1");
        // Not served is not yet lost: wait past the silence limit, so that
        // the board's return is a reconnection whatever the machine's pace.
        QTest::qWait(zirvo::timeouts::kSilenceLostMs + 2 * zirvo::timeouts::kPollSliceMs);
        QCOMPARE(log.count.load(), 0);
        board.command("unmute");
        QTRY_COMPARE_WITH_TIMEOUT(iolb_board_isconnected(0), 1, 3000);
        QTRY_COMPARE(log.count.load(), 1);
        const Event back = log.snapshot().front();
        QCOMPARE(back.inputs, 1u << 5);
        QCOMPARE(back.lastInputs, 0u);
        QCOMPARE(int(back.frame), 1); // the frame of the change whose event never came
        QCOMPARE(iolb_write_outbit(0, 7, 1), ZIRVO_OK);
        QTRY_COMPARE(log.count.load(), 2);
        const Event event = log.snapshot().back();
        QCOMPARE(event.inputs, (1u << 5) | (1u << 7));
        QCOMPARE(int(event.frame), 2);
    }

    // A board in use by another program refuses the library's open with the
    // code of a port that cannot be opened; once the other has gone, it opens.
    void boardInUseRefusesTheOpen()
    {
        if (!kSecondClientConnects)
            QSKIP("a terminal has no second connection to refuse");
        QVERIFY(serve({"--exclusive"}));
        std::unique_ptr<QIODevice> other = connectAsAnotherProgram();
        QVERIFY(other);
        QCOMPARE(open(), ZIRVO_ERR_OPEN);
        other.reset();
        int32_t opened = ZIRVO_ERR_OPEN; // until the board has seen the other go
        QVERIFY(QTest::qWaitFor([&] { return (opened = open()) != ZIRVO_ERR_OPEN; }, 5000));
        QCOMPARE(opened, ZIRVO_OK);
        QCOMPARE(iolb_write_outbit(0, 2, 1), ZIRVO_OK);
    }

    void requestFaultsReachTheCaller_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("first"); // the call's result while the fault lasts
        QTest::newRow("write failure") << "fail write 22" << int(ZIRVO_ERR_WRITE);
        QTest::newRow("not ready") << "fail write 21" << int(ZIRVO_ERR_NOT_READY);
        QTest::newRow("no answer") << "fail write none" << int(ZIRVO_ERR_WRITE_TIMEOUT);
    }

    void requestFaultsReachTheCaller()
    {
        QFETCH(QString, fault);
        QFETCH(int, first);
        QVERIFY(serve());
        QCOMPARE(open(), ZIRVO_OK);
        board.command(fault);
        applied();
        QCOMPARE(iolb_write_outbit(0, 3, 1), first);
        QCOMPARE(iolb_read_outbit(0, 3), 0); // not carried out
        QCOMPARE(iolb_write_outbit(0, 3, 1), ZIRVO_OK);
        QCOMPARE(iolb_read_outbit(0, 3), 1);
    }

    // However the board refuses, the library reports a port it cannot open.
    void refusedOpenIsReported()
    {
        QVERIFY(serve());
        QCOMPARE(open(), ZIRVO_OK);
        board.command("refuse-open 21");
        applied();
        QCOMPARE(iolb_board_close(0), ZIRVO_OK);
        QCOMPARE(open(), ZIRVO_ERR_OPEN);
        QCOMPARE(open(), ZIRVO_OK);
    }

    // The library reads the board's identity when asked, not only at open.
    void identityChangeIsSeen()
    {
        QVERIFY(serve());
        QCOMPARE(open(), ZIRVO_OK);
        board.command("identity 8 13");
        uint8_t firmware = 0, cardType = 0;
        QTRY_VERIFY(iolb_board_getboardinfo(0, &firmware, &cardType) == ZIRVO_OK && cardType == 8);
        QCOMPARE(int(firmware), 13);
        QCOMPARE(iolb_write_outbit(0, 16, 1), ZIRVO_ERR_BITNO); // 16 outputs now
    }

    void boardThatQuitsIsLostAndReturnsWhenServedAgain()
    {
        if (!kServedAgainIsReached)
            QSKIP("a virtual serial board served again has a terminal of its own, which the library must not take "
                  "(tst_serialport)");
        QVERIFY(serve());
        QCOMPARE(open(), ZIRVO_OK);
        board.kill();
        QTRY_COMPARE_WITH_TIMEOUT(iolb_board_isconnected(0), 0, 2000);
        QVERIFY(serve());
        QTRY_COMPARE_WITH_TIMEOUT(iolb_board_isconnected(0), 1, 5000);
        QCOMPARE(iolb_write_outbit(0, 2, 1), ZIRVO_OK);
    }

    // A board answering slower than 100 ms comes back after an outage longer than
    // the silence after which a channel is given up, and stays connected.
    void slowBoardReturnsAfterALongOutage()
    {
        QVERIFY(serve());
        QCOMPARE(open(), ZIRVO_OK);
        board.command("slow 150");
        board.command("drop 6");
        QTRY_COMPARE_WITH_TIMEOUT(iolb_board_isconnected(0), 0, 3000);
        QTRY_COMPARE_WITH_TIMEOUT(iolb_board_isconnected(0), 1, 12000);
        QVERIFY(staysConnected(3000));
        uint8_t frame = 0;
        QCOMPARE(iolb_board_getcurframeno(0, &frame), ZIRVO_OK);
    }

    // What now answers at the address is asked who it is: another card with an
    // older firmware is reported as such, and its limits hold.
    void identityIsReadAgainWhenTheBoardReturns()
    {
        if (!kServedAgainIsReached)
            QSKIP("a virtual serial board served again has a terminal of its own, which the library must not take "
                  "(tst_serialport)");
        QVERIFY(serve({"--card-type", "6", "--firmware", "13"}));
        QCOMPARE(open(), ZIRVO_OK);
        uint8_t firmware = 0, cardType = 0;
        QCOMPARE(iolb_board_getboardinfo(0, &firmware, &cardType), ZIRVO_OK);
        QCOMPARE(int(firmware), 13);
        board.kill();
        QTRY_COMPARE_WITH_TIMEOUT(iolb_board_isconnected(0), 0, 3000);

        QVERIFY(serve({"--card-type", "7", "--firmware", "10"}));
        QTRY_COMPARE_WITH_TIMEOUT(iolb_board_isconnected(0), 1, 5000);
        QCOMPARE(iolb_board_getboardinfo(0, &firmware, &cardType), ZIRVO_OK);
        QCOMPARE(int(firmware), 10);
        QCOMPARE(int(cardType), 7);
        uint8_t busy = 0;
        const int32_t expected = kPulsersNeedFirmware11 ? ZIRVO_ERR_NOT_SUPPORTED : ZIRVO_OK;
        QCOMPARE(iolb_board_pulser_isbusy(0, 0, &busy), expected);
        QCOMPARE(iolb_board_pulser_pulse(0, 0, 1, 1, 10, 10, 0), expected);
    }

    // The same board, changed while it said nothing: once it is heard again
    // after the silence limit, its new identity is read and its limits hold.
    void identityChangedWhileMuteIsReadOnReturn()
    {
        QVERIFY(serve({"--card-type", "6", "--firmware", "13"}));
        QCOMPARE(open(), ZIRVO_OK);
        board.command("mute");
        QTRY_COMPARE_WITH_TIMEOUT(iolb_board_isconnected(0), 0, 3000);
        board.command("identity 7 10");
        QTest::qWait(zirvo::timeouts::kSilenceLostMs + 2 * zirvo::timeouts::kPollSliceMs);
        board.command("unmute");
        QTRY_COMPARE_WITH_TIMEOUT(iolb_board_isconnected(0), 1, 3000);
        const int32_t expected = kPulsersNeedFirmware11 ? ZIRVO_ERR_NOT_SUPPORTED : ZIRVO_OK;
        QCOMPARE(iolb_board_pulser_pulse(0, 0, 1, 1, 10, 10, 0), expected);
        uint8_t firmware = 0, cardType = 0;
        QCOMPARE(iolb_board_getboardinfo(0, &firmware, &cardType), ZIRVO_OK);
        QCOMPARE(int(cardType), 7);
        QCOMPARE(int(firmware), 10);
    }

    // Lines that changed while the board was away are reported when it returns:
    // one event per group with the words it has now and those reported before,
    // group 0 last.
    void returnReportsEveryGroupsCurrentWords()
    {
        QVERIFY(serve({"--card-type", "255"})); // 160 lines: five groups
        QCOMPARE(open(), ZIRVO_OK);
        QCOMPARE(iolb_board_setcallback(0, &EventLog::record, &log), ZIRVO_OK);
        board.command("input 5 1");
        QTRY_COMPARE(log.count.load(), 1);
        board.command("drop 2");
        QTRY_COMPARE_WITH_TIMEOUT(iolb_board_isconnected(0), 0, 3000);
        board.command("input 5 0");
        board.command("input 69 1");
        board.command("input 130 1");
        QTRY_COMPARE_WITH_TIMEOUT(iolb_board_isconnected(0), 1, 8000);
        QTRY_COMPARE(log.count.load(), 6);

        const std::vector<Event> events = log.snapshot();
        const uint8_t frame = events[5].frame;
        QCOMPARE(int(frame), int(uint8_t(events[0].frame + 3)));
        QVector<QVector<uint32_t>> returned; // group, inputs, last inputs, outputs, last outputs
        for (std::size_t i = 1; i < events.size(); ++i) {
            returned.append(
                {events[i].group, events[i].inputs, events[i].lastInputs, events[i].outputs, events[i].lastOutputs});
            QCOMPARE(events[i].frame, frame);
        }
        QCOMPARE(returned,
                 QVector<QVector<uint32_t>>({{4, 1u << 2, 0, 0, 0},
                                             {3, 0, 0, 0, 0},
                                             {2, 1u << 5, 0, 0, 0},
                                             {1, 0, 0, 0, 0},
                                             {0, 0, 1u << 5, 0, 0}}));
    }

    // Events of several boards that come close together, each frame a little
    // late by a varying amount, reach the callback all, in order, one call
    // each, also when they are delivered in bursts of several boards.
    void streamsArriveWholeAndInOrder()
    {
        constexpr int kBoards = 4;
        QStringList options = {"--inputs", "count", "--rate", "2000", "--baud", "0", "--latency", "2", "--jitter", "1"};
        for (int comno = 0; comno < kBoards; ++comno)
            options += endpoint.serve(comno);
        QVERIFY(board.start(options, kBoards));
        for (int comno = 0; comno < kBoards; ++comno) {
            QCOMPARE(open(comno), ZIRVO_OK);
            QCOMPARE(iolb_board_setcallback(comno, &EventLog::record, &log), ZIRVO_OK);
        }
        QTRY_VERIFY_WITH_TIMEOUT(log.count > 4000, 10000);
        for (int comno = 0; comno < kBoards; ++comno)
            QCOMPARE(iolb_board_setcallback(comno, nullptr, nullptr), ZIRVO_OK);
        const std::vector<Event> events = log.snapshot();
        for (int comno = 0; comno < kBoards; ++comno) {
            std::vector<Event> ofBoard;
            std::copy_if(events.begin(), events.end(), std::back_inserter(ofBoard),
                         [comno](const Event &event) { return event.comno == comno; });
            QVERIFY(ofBoard.size() > 100);
            QCOMPARE(brokenChainAt(ofBoard), -1);
        }
    }

    // A lone event after a quiet spell is not held back for a burst that never comes.
    void loneEventArrivesAlone()
    {
        QVERIFY(serve());
        QCOMPARE(open(), ZIRVO_OK);
        QCOMPARE(iolb_board_setcallback(0, &EventLog::record, &log), ZIRVO_OK);
        for (int line = 0; line < 3; ++line) {
            board.command(QStringLiteral("input %1 1").arg(line));
            QTRY_COMPARE(log.count.load(), line + 1);
            QTest::qWait(20);
        }
        QCOMPARE(brokenChainAt(log.snapshot()), -1);
    }

    void callsFromInsideTheCallback_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(std::size(callsInCallback)); ++i)
            QTest::newRow(callsInCallback[i].name) << i;
    }

    // A call that would wait for an answer the callback's own thread must read is
    // refused at once rather than timed out; the rest are served.
    void callsFromInsideTheCallback()
    {
        QFETCH(int, index);
        QVERIFY(serve());
        QCOMPARE(open(), ZIRVO_OK);
        CallFromCallback probe;
        probe.call = &callsInCallback[index];
        QCOMPARE(iolb_board_setcallback(0, &CallFromCallback::onEvent, &probe), ZIRVO_OK);
        board.command("input 3 1");
        QTRY_VERIFY(probe.done);
        QCOMPARE(iolb_board_setcallback(0, nullptr, nullptr), ZIRVO_OK);
        QCOMPARE(probe.result, probe.call->expected);
        qInfo("%s from the callback took %lld ms", probe.call->name, probe.elapsedMs);
        QCOMPARE(iolb_write_outbit(0, 1, 1), ZIRVO_OK); // the board was never disturbed
        QCOMPARE(iolb_board_isconnected(0), 1);
    }

    // A callback slower than the board's events: answers queue behind them, so
    // the board is not shown as connected; it is again once the callback is gone.
    void boardFloodingASlowCallbackIsNotConnected()
    {
        QVERIFY(serve({"--inputs", "random", "--rate", "20000"}));
        QCOMPARE(open(), ZIRVO_OK);
        QCOMPARE(iolb_board_setcallback(0, &slowCallback, nullptr), ZIRVO_OK);
        QTRY_COMPARE_WITH_TIMEOUT(iolb_board_isconnected(0), 0, 5000);
        QCOMPARE(iolb_board_setcallback(0, nullptr, nullptr), ZIRVO_OK);
        QTRY_COMPARE_WITH_TIMEOUT(iolb_board_isconnected(0), 1, 10000);
        uint8_t frame = 0;
        QCOMPARE(iolb_board_getcurframeno(0, &frame), ZIRVO_OK);
    }

    void slowBoardTimesOutWithinTheTimeout()
    {
        QVERIFY(serve());
        QCOMPARE(open(), ZIRVO_OK);
        board.command("slow 1000");
        QTest::qWait(100);
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(iolb_write_outbit(0, 1, 1), ZIRVO_ERR_WRITE_TIMEOUT);
        uint8_t frame = 0;
        QVERIFY(iolb_board_getcurframeno(0, &frame) == ZIRVO_ERR_TIMEOUT);
        qInfo("two calls on a slow board took %lld ms", timer.elapsed());
        board.command("slow 0");
        QTRY_VERIFY_WITH_TIMEOUT(iolb_board_getcurframeno(0, &frame) == ZIRVO_OK, 5000);
        QTRY_COMPARE(iolb_board_isconnected(0), 1);
    }

    void bytesOutsideFramesAreSkipped()
    {
        QVERIFY(serve());
        QCOMPARE(open(), ZIRVO_OK);
        QCOMPARE(iolb_board_setcallback(0, &EventLog::record, &log), ZIRVO_OK);
        const int cuts = 5;
        for (int round = 0; round < cuts; ++round) {
            board.command("garbage 700");
            board.command("cut");
        }
        board.command("input 9 1");
        // Garbage alone never makes a frame, but a cut frame completed by the
        // garbage after it passes the 8-bit checksum one time in 256: at most
        // one such event per cut, and the real one comes last.
        QTRY_VERIFY(log.count > 0);
        QTRY_COMPARE(log.snapshot().back().inputs, 1u << 9);
        QVERIFY(log.count <= cuts + 1);
        QCOMPARE(iolb_write_outbit(0, 4, 1), ZIRVO_OK);
        QCOMPARE(iolb_read_outbit(0, 4), 1);
        QVERIFY(iolb_board_isconnected(0));
    }

    // The GUI thread and a search worker use the library at once.
    void callsFromTwoThreads()
    {
        QVERIFY(serve({"--inputs", "walk", "--rate", "500"}));
        QCOMPARE(open(), ZIRVO_OK);
        QCOMPARE(iolb_board_setcallback(0, &EventLog::record, &log), ZIRVO_OK);
        std::atomic<int> workerFailures{0};
        std::thread worker([&] {
            for (int i = 0; i < 300; ++i) {
                uint8_t frame = 0;
                if (iolb_board_getcurframeno(0, &frame) != ZIRVO_OK)
                    ++workerFailures;
            }
        });
        int failures = 0;
        for (int i = 0; i < 300; ++i)
            failures += iolb_write_outbit(0, i % 32, i & 1) != ZIRVO_OK;
        worker.join();
        QCOMPARE(failures, 0);
        QCOMPARE(workerFailures.load(), 0);
    }

    void closingUnderEventsIsClean()
    {
        QVERIFY(serve({"--inputs", "random", "--rate", "5000"}));
        for (int cycle = 0; cycle < 20; ++cycle) {
            QCOMPARE(open(), ZIRVO_OK);
            QCOMPARE(iolb_board_setcallback(0, &EventLog::record, &log), ZIRVO_OK);
            QTest::qWait(10);
            QCOMPARE(iolb_board_close(0), ZIRVO_OK);
        }
        const int after = log.count;
        QTest::qWait(50);
        QCOMPARE(log.count.load(), after);
    }
};

QTEST_GUILESS_MAIN(BoardLibraryTest)
#include "tst_boardlib.moc"
