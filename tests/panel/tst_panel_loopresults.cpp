// The loop test's results window: every step of the last run with its line,
// level, result and duration, the figures beside the panel's own, kept until
// the next start, and saved as CSV.
#include "loopresultswindow.h"
#include "loopstepsmodel.h"
#include "modalanswer.h"
#include "panelprobe.h"

#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>

class TestPanelLoopResults : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void noRunYet();
    void everyStepIsKeptWithItsResult();
    void figuresMatchThePanelAndTheSteps();
    void resultsStayUntilTheNextStart();
    void windowFollowsARunningTest();
    void savedCsvHoldsEveryStep();

private:
    // Asks the panel to show the results window under the given caption and finds it among the
    // panel's children; findChild returns null if there is none.
    static LoopResultsWindow *openWindow(ZIRVOWidget &panel)
    {
        panel.showLoopResults(QStringLiteral("0-127.0.0.1"));
        return panel.findChild<LoopResultsWindow *>();
    }
    static QString label(LoopResultsWindow *window, const char *name)
    {
        return window->findChild<QLabel *>(QString::fromLatin1(name))->text();
    }
    static QAbstractItemModel *steps(LoopResultsWindow *window)
    {
        return window->findChild<QTableView *>("tableView")->model();
    }
    // Runs the test at 0 ms on a 4-output board until it made `count` steps.
    static void runSteps(const PanelProbe &probe, int count)
    {
        // Interval 0 lets the timer step as fast as the event loop allows.
        probe.setText("lineEditSpanTime", QStringLiteral("0"));
        probe.click("pushButtonCycleOutput");
        // The second click stops the run once the counter reaches count. It may have gone further,
        // so the tests compare with the recorded writes, not with count.
        QTRY_VERIFY(probe.text("lineEditTotalCount").toInt() >= count);
        probe.click("pushButtonCycleOutput");
    }
};

void TestPanelLoopResults::init()
{
    fakeboard::reset();
    fakeboard::setBoardInfo(0, 12, 1);
}

void TestPanelLoopResults::noRunYet()
{
    auto panel = openPanel();
    LoopResultsWindow *window = openWindow(*panel);
    // The results window is a separate top-level window, shown as soon as it is opened.
    QVERIFY(window && window->isVisible() && window->isWindow());
    QCOMPARE(window->windowTitle(), QStringLiteral("Loop test results: 0-127.0.0.1"));
    QCOMPARE(label(window, "labelState"), QStringLiteral("No run yet on this board."));
    QCOMPARE(label(window, "labelCount"), QStringLiteral("0"));
    // With no steps the 99th percentile is blank rather than a number.
    QCOMPARE(label(window, "labelP99"), QString());
    QCOMPARE(steps(window)->rowCount(), 0);
}

void TestPanelLoopResults::everyStepIsKeptWithItsResult()
{
    // The first five writes answer 0, 0, 22, 0 and 24 in turn, so steps 3 and 5 fail and the
    // window counts two failures.
    fakeboard::queueResults("iolb_write_outbit", {0, 0, 22, 0, 24});
    auto panel = openPanel();
    PanelProbe probe{*panel};
    fakeboard::clearCalls();
    runSteps(probe, 9);
    LoopResultsWindow *window = openWindow(*panel);
    const auto writes = argsOf("iolb_write_outbit");
    QAbstractItemModel *model = steps(window);
    // There is one row per write call, in the same order, holding the written line and level.
    QCOMPARE(model->rowCount(), writes.size());
    for (int i = 0; i < writes.size(); ++i) {
        QCOMPARE(model->index(i, LoopStepsModel::Step).data().toString(), QString::number(i + 1));
        QCOMPARE(model->index(i, LoopStepsModel::Line).data().toLongLong(), writes[i][1]);
        QCOMPARE(model->index(i, LoopStepsModel::Level).data().toLongLong(), writes[i][2]);
        const QString result = i == 2 ? QStringLiteral("Error Code(22):Write Failure")
            : i == 4                  ? QStringLiteral("Error Code(24):Write Timeout")
                                      : QStringLiteral("OK");
        QCOMPARE(model->index(i, LoopStepsModel::Result).data().toString(), result);
        // Each step's time is a full timestamp with milliseconds, and its duration contains a
        // decimal point.
        QVERIFY(QDateTime::fromString(model->index(i, LoopStepsModel::Time).data().toString(),
                                      QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                    .isValid());
        QVERIFY(model->index(i, LoopStepsModel::Duration).data().toString().contains(QLatin1Char('.')));
    }
    QCOMPARE(label(window, "labelFailures"), QStringLiteral("2"));
    QCOMPARE(label(window, "labelState"), QStringLiteral("Stopped"));
}

void TestPanelLoopResults::figuresMatchThePanelAndTheSteps()
{
    auto panel = openPanel();
    PanelProbe probe{*panel};
    runSteps(probe, 200);
    LoopResultsWindow *window = openWindow(*panel);
    // The count is formatted for the locale, while failures are compared as plain text.
    QCOMPARE(label(window, "labelCount"), QLocale().toString(probe.text("lineEditTotalCount").toInt()));
    QCOMPARE(label(window, "labelFailures"), probe.text("lineEditFailCount"));
    QCOMPARE(label(window, "labelAverage"), probe.text("lineEditAvgUseTime") + QStringLiteral(" ms"));

    QAbstractItemModel *model = steps(window);
    QList<double> durations;
    for (int i = 0; i < model->rowCount(); ++i)
        durations << model->index(i, LoopStepsModel::Duration).data().toString().toDouble();
    std::sort(durations.begin(), durations.end());
    const auto shown = [&](const char *name) {
        const QString text = label(window, name);
        // A label without the " ms" unit turns into -1, which no duration equals, so a missing
        // unit fails the comparison.
        return text.endsWith(QStringLiteral(" ms")) ? text.chopped(3).toDouble() : -1.0;
    };
    QCOMPARE(shown("labelMinimum"), durations.first());
    QCOMPARE(shown("labelMaximum"), durations.last());
    // Nearest-rank 99th percentile, index ceil(n*99/100) - 1: for 200 steps, (19800 + 99) / 100 -
    // 1 = 197, the 198th smallest duration.
    QCOMPARE(shown("labelP99"), durations[(durations.size() * 99 + 99) / 100 - 1]);
}

void TestPanelLoopResults::resultsStayUntilTheNextStart()
{
    auto panel = openPanel();
    PanelProbe probe{*panel};
    runSteps(probe, 10);
    const int steps1 = probe.text("lineEditTotalCount").toInt();
    LoopResultsWindow *window = openWindow(*panel);
    QCOMPARE(steps(window)->rowCount(), steps1);
    window->close();
    QTest::qWait(300);
    // Closing does not destroy the window: 300 ms later the panel hands back the same object with
    // the same rows.
    QCOMPARE(openWindow(*panel), window);
    QCOMPARE(steps(window)->rowCount(), steps1);
    QCOMPARE(label(window, "labelCount"), QLocale().toString(steps1));

    probe.setText("lineEditSpanTime", QStringLiteral("1000"));
    probe.click("pushButtonCycleOutput"); // a new run, its first step a second away
    // refresh picks up the new run at once, and the 1000 ms interval keeps any step from being
    // recorded before the check.
    window->refresh();
    QCOMPARE(steps(window)->rowCount(), 0);
    QCOMPARE(label(window, "labelCount"), QStringLiteral("0"));
    QCOMPARE(label(window, "labelState"), QStringLiteral("Running"));
    // Stops the run started above.
    probe.click("pushButtonCycleOutput");
}

void TestPanelLoopResults::windowFollowsARunningTest()
{
    auto panel = openPanel();
    PanelProbe probe{*panel};
    LoopResultsWindow *window = openWindow(*panel);
    probe.setText("lineEditSpanTime", QStringLiteral("5"));
    probe.click("pushButtonCycleOutput");
    // An open window fills while the test runs, with no call to refresh.
    QTRY_VERIFY(steps(window)->rowCount() >= 5);
    QCOMPARE(label(window, "labelState"), QStringLiteral("Running"));
    probe.click("pushButtonCycleOutput");
    QTRY_COMPARE(label(window, "labelState"), QStringLiteral("Stopped"));
    // After the stop, the rows catch up with the panel's final count.
    QTRY_COMPARE(steps(window)->rowCount(), probe.text("lineEditTotalCount").toInt());
}

void TestPanelLoopResults::savedCsvHoldsEveryStep()
{
    // Only the second write fails, with 22; the result column shows 0 for every other step.
    fakeboard::queueResults("iolb_write_outbit", {0, 22});
    auto panel = openPanel();
    PanelProbe probe{*panel};
    fakeboard::clearCalls();
    runSteps(probe, 6);
    LoopResultsWindow *window = openWindow(*panel);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("steps.csv"));
    QString error;
    QVERIFY2(window->saveCsv(path, &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    const auto writes = argsOf("iolb_write_outbit");
    QCOMPARE(lines.size(), writes.size() + 2); // header, steps, the empty rest after the last line end
    // Lines end in CRLF, and splitting on \n leaves the \r on each line. That is why the header
    // ends in \r and each row is chopped by one character.
    QCOMPARE(lines[0], QByteArray("step,time,line,level,result,duration_us\r"));
    for (int i = 0; i < writes.size(); ++i) {
        const QStringList fields = QString::fromLatin1(lines[i + 1].chopped(1)).split(QLatin1Char(','));
        QCOMPARE(fields.size(), 6);
        QCOMPARE(fields[0], QString::number(i + 1));
        QCOMPARE(fields[2].toLongLong(), writes[i][1]);
        QCOMPARE(fields[3].toLongLong(), writes[i][2]);
        // The result column holds the raw number, not the text shown in the table.
        QCOMPARE(fields[4], i == 1 ? QStringLiteral("22") : QStringLiteral("0"));
    }
}

QTEST_MAIN(TestPanelLoopResults)
#include "tst_panel_loopresults.moc"
