// The parts of zirvo-cli that decide on their own: frame gaps, step-time
// figures, line lists, where the library is looked for, and the self-test's
// verdicts on a wired model with faults no virtual board has.
#include "boardlibrary.h"
#include "eventformat.h"
#include "failure.h"
#include "printable.h"
#include "selftest.h"
#include "stepstatistics.h"
#include "values.h"

#include <QtTest>

#include <map>
#include <set>
#include <thread>

// Registering std::optional<int> lets it be a QTest data column, where an empty value stands for
// "no previous event".
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// Four lines wired in loopback, with the faults a test sets up.
class WiredModel : public LoopbackRig
{
public:
    // The model has one group of 4 lines, with each output wired back to the input of the same
    // number.
    int inputCount() const override { return 4; }
    int groups() const override { return 1; }
    uint32_t inputWord(int) override
    {
        uint32_t word = 0;
        for (int line = 0; line < 4; ++line) {
            // An input follows its own output unless the wire is cut; a stuck line reads on
            // whatever its output does.
            bool level = (outputs[line] && !cut.count(line)) || stuckOn.count(line);
            // Any crossed output that is on also lights the input it is crossed to. For example,
            // crossedFrom[2] = 0 lights input 0 whenever output 2 is on.
            for (const auto &cross : crossedFrom)
                level = level || (cross.second == line && outputs[cross.first]);
            word |= uint32_t(level) << line;
        }
        return word;
    }
    uint32_t outputWord(int) override
    {
        uint32_t word = 0;
        for (int line = 0; line < 4; ++line)
            word |= uint32_t(outputs[line]) << line;
        return word;
    }
    int32_t writeOutput(int line, bool on) override
    {
        // A refused write returns 22 and leaves the output as it was, so a refused line stays in
        // its starting state.
        if (refused.count(line))
            return 22;
        outputs[line] = on;
        return 0;
    }
    QString errorText(int32_t code) const override { return QString("code %1").arg(code); }

    bool outputs[4] = {true, false, true, false}; // left on by someone: the test starts from off
    std::set<int> cut;                            // wire broken: the input never follows
    std::set<int> stuckOn;                        // input always on
    std::set<int> refused;                        // the board refuses writes to this output
    std::map<int, int> crossedFrom;               // output first also drives input second
};

SelfTestOutcome runOn(WiredModel &model, int settleMs = 2)
{
    return runSelfTest(
        model, {0, 1, 2, 3}, settleMs,
        [](std::chrono::nanoseconds pause) {
            std::this_thread::sleep_for(pause);
            return false;
        },
        [](int, int) {});
}

} // namespace

class CliPartsTest : public QObject
{
    Q_OBJECT

private slots:
    // The frame number is 8 bits and wraps. The expected gap is (frame − last − 1) mod 256: for
    // example 254 then 1 gives (1 − 254 − 1) mod 256 = 2, and 9 then 8 gives 254. A repeat counts
    // as 0, not 255, and the first event has nothing to compare with.
    void missedFrames_data()
    {
        QTest::addColumn<std::optional<int>>("last");
        QTest::addColumn<int>("frame");
        QTest::addColumn<int>("missed");
        QTest::newRow("first event") << std::optional<int>() << 200 << 0;
        QTest::newRow("next") << std::optional<int>(7) << 8 << 0;
        QTest::newRow("gap") << std::optional<int>(7) << 10 << 2;
        QTest::newRow("wraps") << std::optional<int>(255) << 0 << 0;
        QTest::newRow("gap over the wrap") << std::optional<int>(254) << 1 << 2;
        QTest::newRow("repeat") << std::optional<int>(9) << 9 << 0;
        QTest::newRow("one behind") << std::optional<int>(9) << 8 << 254;
    }
    void missedFrames()
    {
        QFETCH(std::optional<int>, last);
        QFETCH(int, frame);
        // The column holds ints, so the previous frame number is narrowed to the 8-bit type
        // missedFrames takes.
        const std::optional<uint8_t> last8 = last ? std::optional<uint8_t>(uint8_t(*last)) : std::nullopt;
        QTEST(::missedFrames(last8, uint8_t(frame)), "missed");
    }

    // Each row gives step times in microseconds and the expected minimum, average, 99th percentile
    // and maximum. In "1 % slow", the 990th of 1000 values is still 40, so the p99 stays 40 while
    // the average rises.
    void stepStatistics_data()
    {
        QTest::addColumn<QVector<double>>("micros");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("average");
        QTest::addColumn<double>("p99");
        QTest::addColumn<double>("maximum");
        QVector<double> hundred;
        for (int i = 1; i <= 100; ++i)
            hundred << i;
        QTest::newRow("1 to 100") << hundred << 1.0 << 50.5 << 99.0 << 100.0;
        QVector<double> slowTail(990, 40.0);
        slowTail << QVector<double>(10, 25000.0);
        QTest::newRow("1 % slow") << slowTail << 40.0 << (990 * 40.0 + 10 * 25000.0) / 1000 << 40.0 << 25000.0;
        QVector<double> slowTwo(990, 40.0);
        slowTwo << QVector<double>(11, 12345.0);
        // Above 1 ms the figure is the top of a 1 % bucket, never above the maximum.
        QTest::newRow("p99 in a wide bucket")
            << slowTwo << 40.0 << (990 * 40.0 + 11 * 12345.0) / 1001 << 12345.0 << 12345.0;
        // A single 73.5 gives a p99 of 73.0, so below 1 ms the figure is a whole microsecond at or
        // under the value.
        QTest::newRow("one step") << QVector<double>{73.5} << 73.5 << 73.5 << 73.0 << 73.5;
        // With no steps recorded, every figure is 0 rather than undefined.
        QTest::newRow("none") << QVector<double>{} << 0.0 << 0.0 << 0.0 << 0.0;
    }
    void stepStatistics()
    {
        QFETCH(QVector<double>, micros);
        StepStatistics statistics;
        for (double value : micros)
            statistics.record(value);
        QCOMPARE(statistics.count(), uint64_t(micros.size()));
        QTEST(statistics.minimum(), "minimum");
        QTEST(statistics.average(), "average");
        QTEST(statistics.percentile(0.99), "p99");
        QTEST(statistics.maximum(), "maximum");
    }

    // For 10, 20, … 1 000 000 µs, the exact p99 is the 99 000th value, 990 000 µs. Above 1 ms the
    // figure comes from a bucket, so only 1 % is allowed either way.
    void p99OfLongStepsIsWithinOnePercent()
    {
        StepStatistics statistics;
        for (int i = 1; i <= 100000; ++i)
            statistics.record(i * 10.0); // 10 µs to 1 s
        const double exact = 990000;
        QVERIFY2(qAbs(statistics.percentile(0.99) - exact) <= exact / 100,
                 qPrintable(QString::number(statistics.percentile(0.99))));
    }

    // Accepted lists keep the order written, and a range expands in place: "9,1,3-4" gives 9, 1,
    // 3, 4. A line named twice across items, as in "1,0-2", is refused.
    void lineLists_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVector<int>>("lines"); // empty: refused
        QTest::newRow("one") << "5" << QVector<int>{5};
        QTest::newRow("range") << "0-3" << QVector<int>{0, 1, 2, 3};
        QTest::newRow("mixed") << "9,1,3-4" << QVector<int>{9, 1, 3, 4};
        QTest::newRow("top") << "65535" << QVector<int>{65535};
        QTest::newRow("beyond 16 bits") << "65536" << QVector<int>{};
        QTest::newRow("twice") << "1,0-2" << QVector<int>{};
        QTest::newRow("reversed") << "4-2" << QVector<int>{};
        QTest::newRow("empty item") << "1,,2" << QVector<int>{};
        QTest::newRow("sign") << "+3" << QVector<int>{};
        QTest::newRow("space") << "1, 2" << QVector<int>{};
    }
    void lineLists()
    {
        QFETCH(QString, text);
        QFETCH(QVector<int>, lines);
        // lineList throws a Failure carrying exit code 2 on refusal. If it returns a list for a
        // row meant to be refused, the comparison with the empty vector fails.
        try {
            QCOMPARE(lineList(text), lines);
        } catch (const Failure &failure) {
            QVERIFY2(lines.isEmpty(), qPrintable(failure.message()));
            QCOMPARE(failure.exitCode(), 2);
        }
    }

    // An installed package keeps the program and its libraries in a private
    // folder and links the program into bin/; a plain install and the build
    // tree have bin/ and lib/ side by side.
    void libraryLookupOrder()
    {
        // The candidates come in this order: the program's own folder, then the lib folder beside
        // its parent, then the bare names left to the system loader. Within each folder, the
        // versioned name comes first.
        const QStringList candidates =
            boardLibraryCandidates("/usr/lib/x86_64-linux-gnu/zirvo", {"libA.so.1", "libA.so"});
        QCOMPARE(candidates,
                 (QStringList{"/usr/lib/x86_64-linux-gnu/zirvo/libA.so.1", "/usr/lib/x86_64-linux-gnu/zirvo/libA.so",
                              "/usr/lib/x86_64-linux-gnu/lib/libA.so.1", "/usr/lib/x86_64-linux-gnu/lib/libA.so",
                              "libA.so.1", "libA.so"}));
        // Each transport has its own library, with the versioned .so.1 tried before the plain .so.
        QCOMPARE(boardLibraryFileNames(Transport::Net), (QStringList{"libZIRVO_Net.so.1", "libZIRVO_Net.so"}));
        QCOMPARE(boardLibraryFileNames(Transport::Serial), (QStringList{"libZIRVO.so.1", "libZIRVO.so"}));
        QCOMPARE(boardLibraryFileNames(Transport::Pcie), (QStringList{"libZIRVO_PCIE.so.1", "libZIRVO_PCIE.so"}));
    }

    // A discovery reply is anyone's datagram: it must not end a line of the list or drive the terminal.
    void repliesArePrintedSafely()
    {
        // The newline, the ESC and the tab each become '?', while a printable non-ASCII character
        // such as é is kept. Without its ESC, "[2J" is plain text.
        QCOMPARE(printable(QString::fromUtf8("ZV-1\nZV-2\x1b[2J\t\u00e9")), QString::fromUtf8("ZV-1?ZV-2?[2J?\u00e9"));
    }

    // A fault is written as "cut N", "stuck N", "cross FROM TO" or "refuse N"; an empty text means
    // no fault.
    void selftestVerdicts_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("failedLine"); // -1: every line passes
        QTest::addColumn<QString>("failure");
        QTest::newRow("sound") << "" << -1 << "";
        QTest::newRow("broken wire") << "cut 1" << 1 << "input 1 did not follow output 1 on within 2 ms";
        QTest::newRow("stuck on") << "stuck 3" << 3 << "input 3 is on while output 3 is off";
        QTest::newRow("crossed") << "cross 2 0" << 2 << "input 0 also changed when output 2 went on";
        QTest::newRow("refused") << "refuse 1" << 1 << "cannot switch output 1 on: code 22";
    }
    void selftestVerdicts()
    {
        QFETCH(QString, fault);
        QFETCH(int, failedLine);
        QFETCH(QString, failure);
        WiredModel model;
        // An empty fault splits into a single empty word that matches no branch, so the model
        // stays sound.
        const QStringList words = fault.split(' ');
        if (words[0] == "cut")
            model.cut.insert(words[1].toInt());
        else if (words[0] == "stuck")
            model.stuckOn.insert(words[1].toInt());
        else if (words[0] == "cross")
            model.crossedFrom[words[1].toInt()] = words[2].toInt();
        else if (words[0] == "refuse")
            model.refused.insert(words[1].toInt());
        const SelfTestOutcome outcome = runOn(model);
        // There is one verdict per line. Only the faulty line fails: a crossing from 2 to 0 is
        // blamed on output 2, the line that drove the wrong input.
        QCOMPARE(outcome.verdicts.size(), 4);
        QCOMPARE(outcome.passed(), failedLine < 0);
        for (const LineVerdict &verdict : outcome.verdicts) {
            QCOMPARE(verdict.passed, verdict.line != failedLine);
            if (verdict.line == failedLine)
                QCOMPARE(verdict.failure, failure);
        }
        // After the run, every output is off, including 0 and 2, which started on. A refused
        // output is excused, since it cannot be switched.
        for (int line = 0; line < 4; ++line)
            QVERIFY2(!model.outputs[line] || model.refused.count(line), qPrintable(QString::number(line)));
    }

    // The pause callback reports an interruption on its fourth call. The self-test then stops
    // early, is not passed, has fewer than 4 verdicts, and still leaves every output off.
    void selftestStopsWhenInterrupted()
    {
        WiredModel model;
        int sleeps = 0;
        const SelfTestOutcome outcome = runSelfTest(
            model, {0, 1, 2, 3}, 2, [&](std::chrono::nanoseconds) { return ++sleeps > 3; }, [](int, int) {});
        QVERIFY(outcome.interrupted);
        QVERIFY(!outcome.passed());
        QVERIFY(outcome.verdicts.size() < 4);
        for (bool on : model.outputs)
            QVERIFY(!on); // the line under test is switched off again
    }
};

QTEST_GUILESS_MAIN(CliPartsTest)
#include "tst_cli_parts.moc"
