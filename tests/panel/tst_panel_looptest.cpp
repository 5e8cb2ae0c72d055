// The loop output test: start and stop, one read-then-write step per timer
// tick, the counters and average, and the interval remembered per board.
#include "modalanswer.h"
#include "panelprobe.h"
#include "settingsfile.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QSettings>

class TestPanelLoopTest : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void stepsToggleOutputsInOrderAndWrap_data();
    void stepsToggleOutputsInOrderAndWrap();
    void intervalTextDecidesTheTimer_data();
    void intervalTextDecidesTheTimer();
    void negativeIntervalIsRefused_data();
    void negativeIntervalIsRefused();
    void averageIsElapsedTimeOverSteps();
    void everyFailedWriteIsCounted();
    void stopKeepsStatisticsAndRestartResetsThem();
    void intervalIsRestoredPerBoard();
    void boardBackWithFewerOutputsKeepsTheStepsInRange();

private:
    // The step counter is read from the panel's total count text.
    static int stepsOf(const PanelProbe &probe) { return probe.text("lineEditTotalCount").toInt(); }
    static void waitForSteps(const PanelProbe &probe, int steps)
    {
        // Up to 5 seconds are allowed to reach the wanted number of steps.
        QTRY_VERIFY_WITH_TIMEOUT(stepsOf(probe) >= steps, 5000);
    }
};

void TestPanelLoopTest::init()
{
    fakeboard::reset();
    // Removing the settings file gives every test the default interval and lets tests check that
    // nothing was saved.
    QFile::remove(settingsFilePath());
}

void TestPanelLoopTest::stepsToggleOutputsInOrderAndWrap_data()
{
    QTest::addColumn<int>("cardtype");
    QTest::addColumn<int>("outputs");
    // Card type 1 has 4 outputs and card type 6 has 28, so the steps wrap after that many lines.
    QTest::newRow("4 outputs") << 1 << 4;
    QTest::newRow("28 outputs") << 6 << 28;
}

void TestPanelLoopTest::stepsToggleOutputsInOrderAndWrap()
{
    QFETCH(int, cardtype);
    QFETCH(int, outputs);
    fakeboard::setBoardInfo(0, 12, static_cast<uint8_t>(cardtype));
    auto panel = openPanel();
    PanelProbe probe{*panel};
    probe.setText("lineEditSpanTime", QStringLiteral("0"));
    fakeboard::clearCalls();
    probe.click("pushButtonCycleOutput");
    // 2*outputs + 1 steps cover a pass switching every output on, a pass switching them off and
    // the first step of a third pass, so both wraps are checked.
    waitForSteps(probe, 2 * outputs + 1);
    probe.click("pushButtonCycleOutput");

    const auto reads = argsOf("iolb_read_outbit");
    const auto writes = argsOf("iolb_write_outbit");
    const int steps = stepsOf(probe);
    QCOMPARE(reads.size(), steps);
    QCOMPARE(writes.size(), steps);
    for (int step = 0; step < steps; ++step) {
        const int line = step % outputs;
        const int level = (step / outputs) % 2 == 0 ? 1 : 0; // the fake keeps what was written
        QCOMPARE(reads[step], (QList<long long>{0, line}));
        QCOMPARE(writes[step], (QList<long long>{0, line, level}));
    }
    // Each step reads the output bit before it writes it.
    QStringList stepCalls = callNames().filter(QStringLiteral("outbit"));
    QCOMPARE(stepCalls.mid(0, 4),
             (QStringList{"iolb_read_outbit", "iolb_write_outbit", "iolb_read_outbit", "iolb_write_outbit"}));
    QCOMPARE(probe.text("lineEditFailCount"), QStringLiteral("0"));
}

void TestPanelLoopTest::intervalTextDecidesTheTimer_data()
{
    QTest::addColumn<QString>("interval");
    QTest::addColumn<int>("stored");
    // Text that is not a whole number still starts the test, and interval 0 is stored; only "20"
    // stores 20.
    QTest::newRow("not a number") << "abc" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("fraction") << "2.5" << 0;
    QTest::newRow("20 ms") << "20" << 20;
}

void TestPanelLoopTest::intervalTextDecidesTheTimer()
{
    QFETCH(QString, interval);
    auto panel = openPanel(2);
    PanelProbe probe{*panel};
    probe.setText("lineEditSpanTime", interval);
    probe.click("pushButtonCycleOutput");
    auto *button = probe.child<QPushButton>("pushButtonCycleOutput");
    QCOMPARE(button->text(), QStringLiteral("Stop"));
    QCOMPARE(button->property("OnOff"), QVariant(1));
    // Starting blanks the average until it is computed.
    QCOMPARE(probe.text("lineEditAvgUseTime"), QString());

    waitForSteps(probe, 3);
    QSettings settings(settingsFilePath(), QSettings::IniFormat);
    // The interval is stored under the board's own group, Card2.
    QTEST(settings.value(QStringLiteral("Card2/cycleoutput_nSpanTime")).toInt(), "stored");
    // The field keeps the typed text even when 0 was used.
    QCOMPARE(probe.text("lineEditSpanTime"), interval);
}

// A negative interval would let the button read "Stop" with nothing running.
void TestPanelLoopTest::negativeIntervalIsRefused_data()
{
    QTest::addColumn<QString>("interval");
    QTest::newRow("-5") << "-5";
    QTest::newRow("-1") << "-1";
    // The lowest int value must also be refused as negative.
    QTest::newRow("lowest int") << "-2147483648";
}

void TestPanelLoopTest::negativeIntervalIsRefused()
{
    QFETCH(QString, interval);
    auto panel = openPanel(2);
    PanelProbe probe{*panel};
    probe.setText("lineEditSpanTime", interval);
    const QList<SeenBox> boxes = answerBoxes([&] { probe.click("pushButtonCycleOutput"); });
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].title, QStringLiteral("Error"));
    QCOMPARE(boxes[0].text, QStringLiteral("Interval Time cannot be negative."));
    QCOMPARE(boxes[0].icon, QMessageBox::Critical);
    auto *button = probe.child<QPushButton>("pushButtonCycleOutput");
    QCOMPARE(button->text(), QStringLiteral("Start"));
    QCOMPARE(button->property("OnOff"), QVariant(0));
    // A refused start sets the average to NA, leaves the button at Start with OnOff 0, and keeps
    // the typed text.
    QCOMPARE(probe.text("lineEditAvgUseTime"), QStringLiteral("NA"));
    QCOMPARE(probe.text("lineEditSpanTime"), interval);
    // The wait gives a running timer time to step; no read may appear.
    QTest::qWait(50);
    QVERIFY(fakeboard::callsOf("iolb_read_outbit").empty());
    // A refused interval is not saved.
    QVERIFY(!QFile::exists(settingsFilePath()));

    // The next click with a valid interval starts as usual.
    probe.setText("lineEditSpanTime", QStringLiteral("0"));
    probe.click("pushButtonCycleOutput");
    waitForSteps(probe, 1);
    QCOMPARE(button->text(), QStringLiteral("Stop"));
}

void TestPanelLoopTest::averageIsElapsedTimeOverSteps()
{
    auto panel = openPanel();
    PanelProbe probe{*panel};
    probe.setText("lineEditSpanTime", QStringLiteral("20"));
    // This timer starts before the click, so it measures at least as long as the panel's own
    // clock.
    QElapsedTimer outside;
    outside.start();
    probe.click("pushButtonCycleOutput");
    waitForSteps(probe, 5);
    probe.click("pushButtonCycleOutput");
    const qint64 wall = outside.elapsed();

    const int steps = stepsOf(probe);
    const int average = probe.text("lineEditAvgUseTime").toInt();
    // Steps come every 20 ms (a coarse timer may fire 1 ms early); the panel's
    // clock started after this one, so its average cannot exceed ours.
    QVERIFY2(average >= 19, qPrintable(QString::number(average)));
    QVERIFY2(average <= wall / steps, qPrintable(QStringLiteral("%1 > %2 / %3").arg(average).arg(wall).arg(steps)));
}

void TestPanelLoopTest::everyFailedWriteIsCounted()
{
    // Every write answers 24, so each step counts as a failure and the two counters end up equal.
    fakeboard::setResult("iolb_write_outbit", 24);
    auto panel = openPanel();
    PanelProbe probe{*panel};
    probe.setText("lineEditSpanTime", QStringLiteral("0"));
    probe.click("pushButtonCycleOutput");
    waitForSteps(probe, 10);
    probe.click("pushButtonCycleOutput");
    QCOMPARE(probe.text("lineEditFailCount"), probe.text("lineEditTotalCount"));
    // The button returns to Start after the stop click despite the failures.
    QCOMPARE(probe.child<QPushButton>("pushButtonCycleOutput")->text(), QStringLiteral("Start"));
}

void TestPanelLoopTest::stopKeepsStatisticsAndRestartResetsThem()
{
    // Only the first write fails, so the failure count stops at 1.
    fakeboard::queueResults("iolb_write_outbit", {22});
    auto panel = openPanel();
    PanelProbe probe{*panel};
    probe.setText("lineEditSpanTime", QStringLiteral("0"));
    probe.click("pushButtonCycleOutput");
    waitForSteps(probe, 5);
    probe.click("pushButtonCycleOutput");
    auto *button = probe.child<QPushButton>("pushButtonCycleOutput");
    QCOMPARE(button->property("OnOff"), QVariant(0));
    const QStringList stopped{probe.text("lineEditTotalCount"), probe.text("lineEditFailCount"),
                              probe.text("lineEditAvgUseTime")};
    // 50 ms later total, failures and average are still the same, so stopping freezes them.
    QTest::qWait(50);
    QCOMPARE((QStringList{probe.text("lineEditTotalCount"), probe.text("lineEditFailCount"),
                          probe.text("lineEditAvgUseTime")}),
             stopped);
    QCOMPARE(stopped[1], QStringLiteral("1"));

    // A 1000 ms interval lets the reset counters be checked before the first step.
    probe.setText("lineEditSpanTime", QStringLiteral("1000"));
    fakeboard::clearCalls();
    probe.click("pushButtonCycleOutput");
    QCOMPARE(probe.text("lineEditTotalCount"), QStringLiteral("0"));
    QCOMPARE(probe.text("lineEditFailCount"), QStringLiteral("0"));
    QCOMPARE(probe.text("lineEditAvgUseTime"), QString());
    probe.setText("lineEditSpanTime", QStringLiteral("0"));
    probe.click("pushButtonCycleOutput");
    probe.click("pushButtonCycleOutput");
    waitForSteps(probe, 1);
    QCOMPARE(argsOf("iolb_read_outbit").first(), (QList<long long>{0, 0}));
}

void TestPanelLoopTest::intervalIsRestoredPerBoard()
{
    {
        auto panel = openPanel(3);
        PanelProbe probe{*panel};
        // With no settings file, the interval defaults to 100.
        QCOMPARE(probe.text("lineEditSpanTime"), QStringLiteral("100"));
        probe.setText("lineEditSpanTime", QStringLiteral("250"));
        // Starting the test saves the interval; the panel is destroyed at the closing brace.
        probe.click("pushButtonCycleOutput");
    }
    QSettings settings(settingsFilePath(), QSettings::IniFormat);
    // Only Card3 was written.
    QCOMPARE(settings.childGroups(), QStringList{"Card3"});
    QCOMPARE(settings.value(QStringLiteral("Card3/cycleoutput_nSpanTime")).toString(), QStringLiteral("250"));

    auto same = openPanel(3);
    QCOMPARE(PanelProbe{*same}.text("lineEditSpanTime"), QStringLiteral("250"));
    auto other = openPanel(4);
    // Board 4 has no saved interval and gets the default.
    QCOMPARE(PanelProbe{*other}.text("lineEditSpanTime"), QStringLiteral("100"));
}

// The board comes back as a card type with 4 outputs while the test runs on
// line 100 or so: the next step goes on at output 0, not beyond the board.
void TestPanelLoopTest::boardBackWithFewerOutputsKeepsTheStepsInRange()
{
    // Card type 255 with five groups lets the step line go well beyond 3 before the board is lost.
    fakeboard::setBoardInfo(0, 12, 255);
    auto panel = openPanel();
    PanelProbe probe{*panel};
    probe.setText("lineEditSpanTime", QStringLiteral("5"));
    probe.click("pushButtonCycleOutput");
    waitForSteps(probe, 10);
    fakeboard::setConnected(0, false);
    QTRY_COMPARE_WITH_TIMEOUT(probe.child<QLabel>("labelIsConnectedTxt")->text(), QStringLiteral("Disconnected"), 3000);
    // While the board is away, its card type changes to 1, four outputs.
    fakeboard::setBoardInfo(0, 12, 1);
    fakeboard::clearCalls();
    fakeboard::setConnected(0, true);
    // The header shows the new type once the reread after the reconnection has run.
    QTRY_COMPARE_WITH_TIMEOUT(probe.text("lineEditCardType"), QStringLiteral("4In4Out"), 3000);
    const int stepsBefore = stepsOf(probe);
    // Six steps after the reread go past a full pass of 4 outputs, so a wrap is covered.
    waitForSteps(probe, stepsBefore + 6);
    probe.click("pushButtonCycleOutput");

    // Only writes after the first getboardinfo call, the reread, are checked, and each must target
    // a line from 0 to 3.
    bool reread = false;
    for (const fakeboard::Call &call : fakeboard::calls()) {
        reread = reread || call.function == "iolb_board_getboardinfo";
        if (reread && call.function == "iolb_write_outbit")
            QVERIFY2(call.args[1] < 4, qPrintable(QString::number(call.args[1])));
    }
    QVERIFY(reread);
}

QTEST_MAIN(TestPanelLoopTest)
#include "tst_panel_looptest.moc"
