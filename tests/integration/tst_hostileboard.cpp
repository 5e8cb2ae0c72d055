// The network board library against a board of the tests' own that answers
// wrongly on purpose: answers of another operation or sequence number, second
// answers, short and refused answers, endless unasked answers, and peers that
// do not answer as a board at all. No read may report a word the board did not
// give for that read.
#include "scriptedboard.h"
#include "zirvo_board.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

using zirvo::wire::kOpEvent;
using zirvo::wire::kOpFrameNo;
using zirvo::wire::kOpInfo;
using zirvo::wire::kOpPing;
using zirvo::wire::kOpReadIn;
using zirvo::wire::kOpReadOut;
using Payload = ScriptedBoard::Payload;

// One frame of a scripted answer to a read of the inputs: its operation (0 for
// the request's own), sequence number relative to the request's, result, and
// the first `bytes` bytes of word.
struct AnswerStep {
    int op;
    int seqShift;
    int result;
    quint32 word;
    int bytes;
};
using AnswerSteps = QVector<AnswerStep>;
Q_DECLARE_METATYPE(AnswerSteps)

namespace {

constexpr quint32 kTrueWord = 0x00C0FFEE;
constexpr quint32 kMadeUp = 0xEFBEADDE;

ScriptedBoard::Script scriptOf(const AnswerSteps &steps)
{
    return [steps](const Payload &request) {
        std::vector<Payload> answers;
        for (const AnswerStep &step : steps) {
            const auto op = static_cast<uint8_t>(step.op ? step.op : request[0]);
            const auto seq = static_cast<uint8_t>(request[1] + step.seqShift);
            Payload values = ScriptedBoard::word(step.word);
            values.resize(step.bytes);
            answers.push_back(ScriptedBoard::answerOf(op, seq, static_cast<uint8_t>(step.result), values));
        }
        return answers;
    };
}

// Answers reads of the inputs with the given word, well.
ScriptedBoard::Script inputsAre(quint32 word) { return scriptOf({{0, 0, ZIRVO_OK, word, 4}}); }

} // namespace

class HostileBoardTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedBoard> board;

    int32_t open() { return iolb_board_open(board->address().c_str(), 0); }

private slots:
    void init() { board = std::make_unique<ScriptedBoard>(); }

    void cleanup()
    {
        iolb_board_close(0);
        board.reset();
    }

    void answersMatchSequenceAndOperation_data()
    {
        QTest::addColumn<AnswerSteps>("steps");
        QTest::addColumn<quint32>("expected");
        const int ok = ZIRVO_OK;
        QTest::newRow("its answer") << AnswerSteps{{0, 0, ok, kTrueWord, 4}} << kTrueWord;
        QTest::newRow("another operation's answer first")
            << AnswerSteps{{kOpReadOut, 0, ok, kMadeUp, 4}, {0, 0, ok, kTrueWord, 4}} << kTrueWord;
        QTest::newRow("another operation's answer only") << AnswerSteps{{kOpReadOut, 0, ok, kMadeUp, 4}} << 0u;
        QTest::newRow("another sequence number first")
            << AnswerSteps{{0, 1, ok, kMadeUp, 4}, {0, 0, ok, kTrueWord, 4}} << kTrueWord;
        QTest::newRow("two answers: the first wins")
            << AnswerSteps{{0, 0, ok, kTrueWord, 4}, {0, 0, ok, kMadeUp, 4}} << kTrueWord;
        QTest::newRow("a refused read with a word") << AnswerSteps{{0, 0, ZIRVO_ERR_BITNO, kMadeUp, 4}} << 0u;
        QTest::newRow("a short word") << AnswerSteps{{0, 0, ok, kMadeUp, 2}} << 0u;
        QTest::newRow("a short word, then the word")
            << AnswerSteps{{0, 0, ok, kMadeUp, 2}, {0, 0, ok, kTrueWord, 4}} << 0u;
        QTest::newRow("no answer") << AnswerSteps{} << 0u;
    }

    void answersMatchSequenceAndOperation()
    {
        QFETCH(AnswerSteps, steps);
        QFETCH(quint32, expected);
        QCOMPARE(open(), ZIRVO_OK);
        board->answer(kOpReadIn, scriptOf(steps));

        QCOMPARE(iolb_read_inport(0, 0), expected);

        // Nothing left over decides a later read.
        board->answer(kOpReadIn, inputsAre(0x1234));
        QCOMPARE(iolb_read_inport(0, 0), 0x1234u);
        QCOMPARE(iolb_board_isconnected(0), 1);
    }

    // A value read under a code: never made up from another operation's answer.
    void frameNumberFromAnotherOperationsAnswerIsNotTaken()
    {
        QCOMPARE(open(), ZIRVO_OK);
        board->answer(kOpFrameNo, [](const Payload &request) {
            return std::vector<Payload>{ScriptedBoard::answerOf(kOpInfo, request[1], ZIRVO_OK, {0x42, 7})};
        });
        uint8_t frame = 7;
        QCOMPARE(iolb_board_getcurframeno(0, &frame), ZIRVO_ERR_TIMEOUT);
        QCOMPARE(int(frame), 7);
    }

    // Every answer comes twice: each read still gets its own word.
    void duplicatedAnswersGoToNoLaterRequest()
    {
        QCOMPARE(open(), ZIRVO_OK);
        std::atomic<quint32> next{1};
        board->answer(kOpReadIn, [&next](const Payload &request) {
            const Payload answer =
                ScriptedBoard::answerOf(request[0], request[1], ZIRVO_OK, ScriptedBoard::word(next++));
            return std::vector<Payload>{answer, answer};
        });
        for (quint32 read = 1; read <= 300; ++read)
            QCOMPARE(iolb_read_inport(0, 0), read);
    }

    // Answers nobody asked for, without end: reads keep their own words and the
    // board stays connected.
    void endlessUnaskedAnswersChangeNoRead()
    {
        QCOMPARE(open(), ZIRVO_OK);
        board->answer(kOpReadIn, inputsAre(kTrueWord));
        std::atomic<bool> stop{false};
        std::thread flood([&] {
            for (uint8_t seq = 0; !stop; ++seq) {
                board->send(ScriptedBoard::answerOf(kOpReadOut, seq, ZIRVO_OK, ScriptedBoard::word(kMadeUp)));
                board->send(ScriptedBoard::answerOf(kOpReadIn, 0, ZIRVO_OK, ScriptedBoard::word(kMadeUp)));
            }
        });
        int wrong = 0;
        for (int read = 0; read < 300; ++read)
            wrong += iolb_read_inport(0, 0) != kTrueWord;
        const int32_t connected = iolb_board_isconnected(0);
        stop = true;
        flood.join();
        QCOMPARE(wrong, 0);
        QCOMPARE(connected, 1);
    }

    // The board drops one answer to the library's ping while it keeps sending
    // events, so it is never silent: it is shown as connected again once a
    // later ping is answered, on the same connection.
    void droppedPingAnswerHoldsUpNoLaterPing()
    {
        QCOMPARE(open(), ZIRVO_OK);
        std::atomic<int> pings{0};
        board->answer(kOpPing, [&pings](const Payload &request) {
            return ++pings == 1 ? std::vector<Payload>{} : ScriptedBoard::boardAnswer(request);
        });
        std::atomic<bool> stop{false};
        std::thread events([&] {
            zirvo::wire::PayloadWriter event(kOpEvent, 0);
            event.u16(0).u32(1).u32(0).u32(0).u32(0).u8(1);
            while (!stop) {
                board->send(event.bytes());
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        QTRY_VERIFY_WITH_TIMEOUT(pings >= 1, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(pings >= 2 && iolb_board_isconnected(0) == 1, 5000);
        stop = true;
        events.join();
        QCOMPARE(board->connections(), 1);
    }

    void peersThatAreNotBoards_data()
    {
        QTest::addColumn<int>("op");
        QTest::addColumn<AnswerSteps>("steps");
        QTest::newRow("identity unanswered") << int(kOpInfo) << AnswerSteps{};
        QTest::newRow("identity refused") << int(kOpInfo) << AnswerSteps{{0, 0, ZIRVO_ERR_NOT_SUPPORTED, 0, 0}};
        QTest::newRow("frame number unanswered") << int(kOpFrameNo) << AnswerSteps{};
        QTest::newRow("group words refused") << int(kOpReadIn) << AnswerSteps{{0, 0, ZIRVO_ERR_BITNO, 0, 0}};
        QTest::newRow("group words of another operation")
            << int(kOpReadOut) << AnswerSteps{{kOpReadIn, 0, ZIRVO_OK, 0, 4}};
    }

    // Something listens at the address but does not answer as a board: it is
    // neither opened nor, after the board it replaced was lost, reconnected.
    void peersThatAreNotBoards()
    {
        QFETCH(int, op);
        QFETCH(AnswerSteps, steps);
        board->answer(static_cast<uint8_t>(op), scriptOf(steps));
        QCOMPARE(open(), ZIRVO_ERR_OPEN);

        board->answer(static_cast<uint8_t>(op), {});
        QCOMPARE(open(), ZIRVO_OK);
        board->answer(static_cast<uint8_t>(op), scriptOf(steps));
        const int before = board->connections();
        board->dropConnection();
        QTRY_VERIFY_WITH_TIMEOUT(board->connections() >= before + 2, 5000); // tried again, and again
        QCOMPARE(iolb_board_isconnected(0), 0);
        QCOMPARE(iolb_read_inport(0, 0), 0u);

        board->answer(static_cast<uint8_t>(op), {});
        QTRY_COMPARE_WITH_TIMEOUT(iolb_board_isconnected(0), 1, 5000);
    }
};

QTEST_GUILESS_MAIN(HostileBoardTest)
#include "tst_hostileboard.moc"
