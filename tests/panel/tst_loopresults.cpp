// The loop test's results: figures over every step of a run, the steps kept
// up to a bound, a new run forgetting the last, and the CSV of the steps.
#include "loopresults.h"
#include "loopstepscsv.h"

#include <QDateTime>
#include <QtTest>

#include <algorithm>
#include <random>

// Exercises LoopResults through its public calls: begin() starts a run, add() takes one LoopStep
// with the run's elapsed time, and the getters report count, failures, minimum, maximum, p99, mean
// and average. A bound given to the constructor limits the stored steps, while the figures keep
// covering all of them. Stored steps are looked up by running number. The last test checks that
// LoopStepsCsv's header and one line parse back into the step's fields.
class TestLoopResults : public QObject
{
    Q_OBJECT

private slots:
    void durationFigures_data();
    void durationFigures();
    void failuresAndAverageAsThePanelShowsThem();
    void boundKeepsTheNewestStepsAndFiguresCoverAll();
    void beginForgetsTheLastRun();
    void csvParsesBack();
};

namespace {

LoopStep stepOf(qint64 durationUs, int result = 0, int line = 0)
{
    // Every built step shares the same wall time and level, so steps differ only in duration,
    // result and line. Result 0 is what the tests treat as success, and any other code counts as a
    // failure.
    LoopStep step;
    step.wallMs = 1700000000000;
    step.line = line;
    step.level = 1;
    step.result = result;
    step.durationUs = durationUs;
    return step;
}

} // namespace

void TestLoopResults::durationFigures_data()
{
    QTest::addColumn<QList<qint64>>("durations");
    QTest::addColumn<qint64>("minimum");
    QTest::addColumn<qint64>("p99");
    QTest::addColumn<qint64>("maximum");
    // With no steps every figure reads 0 instead of failing.
    QTest::newRow("none") << QList<qint64>{} << qint64(0) << qint64(0) << qint64(0);
    QTest::newRow("one step") << QList<qint64>{42} << qint64(42) << qint64(42) << qint64(42);
    QList<qint64> hundred;
    for (qint64 us = 1; us <= 100; ++us)
        hundred << us;
    // Nearest rank for 100 values is ceil(0.99 × 100) = 99, so p99 is the 99th smallest value,
    // which is 99.
    QTest::newRow("1 to 100") << hundred << qint64(1) << qint64(99) << qint64(100);
    QList<qint64> thousand;
    for (qint64 us = 1000; us >= 1; --us)
        thousand << us;
    // For 1000 values the rank is 990, and feeding them in descending order shows the figure does
    // not depend on arrival order.
    QTest::newRow("1000 to 1, any order") << thousand << qint64(1) << qint64(990) << qint64(1000);
    // Four values give rank ceil(3.96) = 4, the largest, so one slow step in four becomes the p99.
    QTest::newRow("one slow step in four is above p99")
        << QList<qint64>{5, 5, 5, 1000} << qint64(5) << qint64(1000) << qint64(1000);
    // Two hundred values give rank 198, which lands among the 199 steps of 80 µs, so the lone
    // 15000 µs step shows only in the maximum.
    QList<qint64> mostlyFast = QVector<qint64>(199, 80).toList();
    mostlyFast << 15000;
    QTest::newRow("one slow step in 200 is not") << mostlyFast << qint64(80) << qint64(80) << qint64(15000);
    QTest::newRow("equal steps") << QVector<qint64>(50, 7).toList() << qint64(7) << qint64(7) << qint64(7);
}

void TestLoopResults::durationFigures()
{
    QFETCH(QList<qint64>, durations);
    LoopResults results;
    // begin() comes before any add(); its argument is what startedWallMs() reports.
    results.begin(0);
    for (qint64 us : durations)
        results.add(stepOf(us), 0);
    QTEST(results.minimumUs(), "minimum");
    QTEST(results.p99Us(), "p99");
    QTEST(results.maximumUs(), "maximum");
    QCOMPARE(results.count(), quint64(durations.size()));

    // The nearest rank of a sorted copy says the same.
    if (!durations.isEmpty()) {
        std::sort(durations.begin(), durations.end());
        // Integer ceil(n × 0.99). For n = 4, (396 + 99) / 100 = 4, and for n = 200, (19800 + 99) /
        // 100 = 198.
        const int rank = (durations.size() * 99 + 99) / 100;
        QCOMPARE(results.p99Us(), durations[rank - 1]);
    }
}

void TestLoopResults::failuresAndAverageAsThePanelShowsThem()
{
    LoopResults results;
    QVERIFY(!results.hasRun());
    results.begin(1234);
    QVERIFY(results.hasRun());
    QCOMPARE(results.startedWallMs(), 1234);
    QCOMPARE(results.averageMs(), 0);
    // Codes 22 and 24 count as failures, three of the seven steps here.
    const int codes[] = {0, 22, 0, 24, 0, 0, 22};
    qint64 elapsed = 0;
    for (int code : codes)
        results.add(stepOf(10, code), elapsed += 15);
    QCOMPARE(results.count(), 7u);
    QCOMPARE(results.failures(), 3u);
    // This checks the seven steps just added, before an eighth step changes the count.
    QCOMPARE(results.averageMs(), 105 / 7);
    results.add(stepOf(10), 111);
    // 111 / 8 = 13.875 reads as 13.
    QCOMPARE(results.averageMs(), 111 / 8); // toward zero
    // meanUs is taken over step durations rather than elapsed time, and all eight steps took 10
    // µs.
    QCOMPARE(results.meanUs(), 10.0);
}

void TestLoopResults::boundKeepsTheNewestStepsAndFiguresCoverAll()
{
    LoopResults results(100);
    results.begin(0);
    // The fixed seed gives the same durations, 50 to 249 µs, on every run.
    std::mt19937 random(7);
    QList<qint64> all;
    for (int i = 0; i < 1000; ++i) {
        const qint64 us = 50 + static_cast<qint64>(random() % 200);
        all << us;
        // Every tenth step fails, which makes 100 failures in 1000 steps. The line records the
        // step's index for the lookup check below.
        results.add(stepOf(us, i % 10 == 0 ? 22 : 0, i), i);
    }
    results.add(stepOf(3, 0, 1000), 1000); // the fastest step is the last
    results.add(stepOf(90000, 0, 1001), 1001);
    QCOMPARE(results.count(), 1002u);
    QCOMPARE(results.failures(), 100u);
    QCOMPARE(results.minimumUs(), 3);
    QCOMPARE(results.maximumUs(), 90000);
    QCOMPARE(results.stepLimit(), 100);
    // With 1002 steps and a bound of 100, only numbers 902 to 1001 remain. endStep is one past the
    // last, and step() returns null on either side of that range.
    QCOMPARE(results.firstStep(), 902u);
    QCOMPARE(results.endStep(), 1002u);
    QVERIFY(!results.step(901));
    QVERIFY(!results.step(1002));
    for (quint64 number = 902; number < 1002; ++number)
        QCOMPARE(results.step(number)->line, int(number));
}

void TestLoopResults::beginForgetsTheLastRun()
{
    LoopResults results;
    results.begin(10);
    results.add(stepOf(500, 22), 5);
    // begin() is called while the run is flagged as running, and it still resets everything below.
    results.setRunning(true);
    const quint64 firstRun = results.runNumber();
    results.begin(20);
    // A new run number lets holders of the old one tell that the run was replaced.
    QVERIFY(results.runNumber() != firstRun);
    QCOMPARE(results.count(), 0u);
    QCOMPARE(results.failures(), 0u);
    QCOMPARE(results.maximumUs(), 0);
    QCOMPARE(results.endStep(), 0u);
    QVERIFY(!results.step(0));
    results.add(stepOf(7), 1);
    // Maximum and p99 restart from the new run's steps, so the 500 µs step of the old run no
    // longer counts.
    QCOMPARE(results.maximumUs(), 7);
    QCOMPARE(results.p99Us(), 7);
}

void TestLoopResults::csvParsesBack()
{
    LoopStep step = stepOf(1234, 22, 69);
    step.level = 0;
    step.wallMs = QDateTime(QDate(2026, 12, 12), QTime(10, 11, 12, 345)).toMSecsSinceEpoch();
    // Header and line each end in CRLF. Chopping the final CRLF and splitting on '\n' leaves two
    // lines, and the header keeps its '\r'.
    const QByteArray csv = LoopStepsCsv::header() + LoopStepsCsv::line(17, step);
    QVERIFY(csv.endsWith("\r\n"));
    const QList<QByteArray> lines = csv.chopped(2).split('\n');
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QByteArray("step,time,line,level,result,duration_us\r"));
    const QStringList fields = QString::fromLatin1(lines[1]).split(QLatin1Char(','));
    QCOMPARE(fields.size(), 6);
    QCOMPARE(fields[0], QStringLiteral("17"));
    // The time field is ISO 8601 with milliseconds and must parse back to the exact millisecond.
    QCOMPARE(QDateTime::fromString(fields[1], Qt::ISODateWithMs).toMSecsSinceEpoch(), step.wallMs);
    // The first field is the number passed to line(), and the rest are the step's line, level,
    // result and duration in µs, in header order.
    QCOMPARE(fields.mid(2), (QStringList{"69", "0", "22", "1234"}));
}

QTEST_GUILESS_MAIN(TestLoopResults)
#include "tst_loopresults.moc"
