// How an answer finds the request waiting for it: by sequence number and
// operation, first answer wins, everything else dropped and counted.
#include "answertable.h"
#include "protocol.h"

#include <QtTest>

#include <set>

using zirvo::AnswerTable;
using zirvo::Reply;

// One answer: its operation, its sequence number relative to the request's, its result.
struct Answer {
    int op;
    // Added to the number the table gave the request, so 1 answers a sequence number nobody waits
    // for.
    int seqShift;
    int result;
};
using Answers = QVector<Answer>;
// Lets the QTest columns below hold a list of answers.
Q_DECLARE_METATYPE(Answers)

class AnswerTableTest : public QObject
{
    Q_OBJECT

private slots:
    void answersFindTheirRequest_data()
    {
        QTest::addColumn<Answers>("answers");
        QTest::addColumn<bool>("done");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("unmatched");
        const int in = zirvo::wire::kOpReadIn;
        const int out = zirvo::wire::kOpReadOut;
        QTest::newRow("its answer") << Answers{{in, 0, 0}} << true << 0 << 0;
        QTest::newRow("another operation") << Answers{{out, 0, 0}} << false << 0 << 1;
        QTest::newRow("another sequence number") << Answers{{in, 1, 0}} << false << 0 << 1;
        QTest::newRow("another operation, then its answer") << Answers{{out, 0, 9}, {in, 0, 0}} << true << 0 << 1;
        // The first answer ends the wait with result 16; the second finds no waiting request and
        // is counted as unmatched.
        QTest::newRow("two answers: the first wins") << Answers{{in, 0, 16}, {in, 0, 0}} << true << 16 << 1;
        // Only the first answer is taken, with result 0; the answers with results 5 and 6 make the
        // unmatched count 2.
        QTest::newRow("three answers") << Answers{{in, 0, 0}, {in, 0, 5}, {in, 0, 6}} << true << 0 << 2;
    }

    void answersFindTheirRequest()
    {
        QFETCH(Answers, answers);
        QFETCH(bool, done);
        QFETCH(int, result);
        QFETCH(int, unmatched);
        AnswerTable table;
        AnswerTable::Slot slot;
        slot.op = zirvo::wire::kOpReadIn;
        // The slot waits for an answer carrying both this number and its op; either one differing
        // is counted as unmatched.
        const uint8_t seq = table.add(&slot);

        // The sum is cast to uint8_t, so a shift past 255 wraps round like the wire's 8-bit
        // number.
        for (const Answer &answer : answers)
            table.complete(static_cast<uint8_t>(answer.op), static_cast<uint8_t>(seq + answer.seqShift),
                           Reply{answer.result, {}});

        QCOMPARE(slot.done, done);
        // answered follows done in these rows because only a real answer ends the wait here;
        // failAll, tested below, ends a wait with answered left false.
        QCOMPARE(slot.answered, done);
        QCOMPARE(slot.reply.result, result);
        QCOMPARE(table.unmatched(), uint64_t(unmatched));
    }

    void answerAfterItsRequestGaveUpIsCounted()
    {
        AnswerTable table;
        AnswerTable::Slot slot;
        slot.op = zirvo::wire::kOpPing;
        const uint8_t seq = table.add(&slot);
        // After remove no slot holds the number, so complete returns false, leaves the slot
        // untouched and counts the answer.
        table.remove(seq);
        QVERIFY(!table.complete(zirvo::wire::kOpPing, seq, Reply{}));
        QVERIFY(!slot.done);
        QCOMPARE(table.unmatched(), uint64_t(1));
    }

    void failingEndsWaitsWithoutAnAnswer()
    {
        AnswerTable table;
        AnswerTable::Slot waiting;
        AnswerTable::Slot answered;
        waiting.op = answered.op = zirvo::wire::kOpFrameNo;
        table.add(&waiting);
        // The second slot is answered before failAll, which must leave its values and its answered
        // flag as they were, while the first gets ZIRVO_ERR_READ.
        table.complete(zirvo::wire::kOpFrameNo, table.add(&answered), Reply{0, {7}});
        table.failAll(ZIRVO_ERR_READ);
        QVERIFY(waiting.done && !waiting.answered);
        QCOMPARE(waiting.reply.result, int32_t(ZIRVO_ERR_READ));
        QVERIFY(answered.answered);
        QCOMPARE(answered.reply.values, std::vector<uint8_t>{7});
    }

    // Numbers go round without 0 (events carry it) and without one still waited for.
    void sequenceNumbersSkipZeroAndNumbersInUse()
    {
        AnswerTable table;
        AnswerTable::Slot held;
        const uint8_t heldSeq = table.add(&held);
        std::set<uint8_t> seen;
        // 600 numbers is more than two trips round the 8-bit range, so each possible value gets
        // its turn.
        for (int i = 0; i < 600; ++i) {
            AnswerTable::Slot slot;
            const uint8_t seq = table.add(&slot);
            QVERIFY(seq != 0);
            QVERIFY(seq != heldSeq);
            seen.insert(seq);
            // Each number is freed at once, so heldSeq is the only one in use; 256 values minus 0
            // and heldSeq gives the 254 seen.
            table.remove(seq);
        }
        QCOMPARE(seen.size(), std::size_t(254));
    }
};

QTEST_GUILESS_MAIN(AnswerTableTest)
#include "tst_answertable.moc"
