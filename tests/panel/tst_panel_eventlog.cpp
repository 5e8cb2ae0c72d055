// A panel's event record and its window: what the board reports and what the
// panel writes go into the record; the window follows it, pauses, clears,
// filters by line and saves what it shows as CSV.
#include "eventlogmodel.h"
#include "eventlogwindow.h"
#include "modalanswer.h"
#include "panelprobe.h"

#include <QFileDialog>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>

// Opens a panel with openPanel, drives the fakeboard functions, and reads the panel's EventRecord
// back as short strings built by described(). Board events, click writes, delayed-output writes,
// loop-test writes and connection changes each get a test of the rows they leave. The other tests
// open the EventLogWindow through showEventLog and work its table, follow box, pause, clear, line
// filter and CSV save. init() resets fakeboard before every test so set results and events do not
// carry over. Window checks use QTRY_* because rows reach the table after delivery, not within the
// delivering call.
class TestPanelEventLog : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void boardEventsAreRecorded();
    void clicksAreRecordedWithTheirResult_data();
    void clicksAreRecordedWithTheirResult();
    void delayedOutputWritesAreRecorded();
    void loopTestWritesAreRecorded();
    void connectionChangesAreRecorded();

    void windowFollowsTheRecord();
    void pauseHoldsTheRowsWhileRecordingGoesOn();
    void clearEmptiesTheRecord();
    void filterShowsTheChosenLines();
    void saveWritesTheShownRowsAsCsv();
    void saveFailureIsShownWithTheReason();
    void onePanelHasOneWindowThatGoesWithIt();

private:
    // The panel's record as the rows' event names and lines, "Input 3".
    static QStringList described(ZIRVOWidget &panel)
    {
        QStringList rows;
        EventRecord &log = panel.eventLog();
        for (quint64 n = log.firstRow(); n < log.endRow(); ++n) {
            const LogRow row = *log.row(n);
            // The line and the new level are added only when non-negative, so a gap row reads as
            // its name and details alone. A connection row leaves out its level even when one is
            // set, giving "Connection: Disconnected".
            QString text = EventLogModel::eventName(row);
            if (row.line >= 0)
                text += QLatin1Char(' ') + QString::number(row.line);
            if (row.newLevel >= 0 && row.kind != LogKind::Connection)
                text += QLatin1Char('=') + QString::number(row.newLevel);
            const QString details = EventLogModel::details(row);
            if (!details.isEmpty())
                text += QLatin1String(": ") + details;
            rows << text;
        }
        return rows;
    }
    static EventLogWindow *openWindow(ZIRVOWidget &panel)
    {
        // The text passed here ends up in the window title, as windowFollowsTheRecord checks.
        panel.showEventLog(QStringLiteral("0-127.0.0.1"));
        auto *window = panel.findChild<EventLogWindow *>();
        // Null is returned both when no window was made and when it never got exposed, so callers
        // need only one check.
        if (window && !QTest::qWaitForWindowExposed(window))
            return nullptr;
        return window;
    }
    // The table is found by object name, so renaming it in the form breaks every window test.
    static QTableView *table(EventLogWindow *window) { return window->findChild<QTableView *>("tableView"); }
    static int shownRows(EventLogWindow *window) { return table(window)->model()->rowCount(); }
    // Events that switch input `line` of group 0 on, frame after frame.
    static void risingInputs(std::initializer_list<int> lines, int firstFrame)
    {
        int frame = firstFrame;
        for (int line : lines)
            fakeboard::deliverEvent(0, 0, 1u << line, 0, 0, 0, static_cast<uint8_t>(frame++));
    }
};

void TestPanelEventLog::init() { fakeboard::reset(); }

void TestPanelEventLog::boardEventsAreRecorded()
{
    fakeboard::setBoardInfo(0, 12, 255);
    auto panel = openPanel();
    fakeboard::fireEvent(0, 0, 0x1, 0, 0, 0, 1);
    fakeboard::fireEvent(0, 3, 0, 0x4, 0, 0, 2);   // another group than the one shown
    fakeboard::fireEvent(0, 0, 0x1, 0, 0x1, 0, 3); // nothing changed
    fakeboard::fireEvent(0, 0, 0x0, 0, 0x1, 0, 6); // frames 4 and 5 went missing
    // Rows are compared only after flushEvents(), and with QTRY, because they are recorded after
    // delivery.
    fakeboard::flushEvents();
    QTRY_COMPARE(described(*panel), (QStringList{"Input 0=1", "Output 98=1", "Gap: 2 events missed", "Input 0=0"}));
}

void TestPanelEventLog::clicksAreRecordedWithTheirResult_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("row");
    // The row's details follow the write result: 0 reads OK, and 22 reads as the panel's text for
    // that code.
    QTest::newRow("written") << 0 << "Write (click) 5=1: OK";
    QTest::newRow("refused") << 22 << "Write (click) 5=1: Error Code(22):Write Failure";
}

void TestPanelEventLog::clicksAreRecordedWithTheirResult()
{
    QFETCH(int, result);
    fakeboard::setResult("iolb_write_outbit", result);
    auto panel = openPanel();
    panel->show();
    PanelProbe probe{*panel};
    // answerBoxes deals with any message box the write raises, so the press does not block the
    // test.
    answerBoxes([&] { probe.pressOn(probe.output(5)->ledButton); });
    QTEST(described(*panel).value(0), "row");
    // The click leaves exactly one row, the write.
    QCOMPARE(described(*panel).size(), 1);
}

void TestPanelEventLog::delayedOutputWritesAreRecorded()
{
    auto panel = openPanel();
    panel->show();
    PanelProbe probe{*panel};
    probe.child<QCheckBox>("checkBoxIO0Delay")->click();
    probe.pressOn(probe.output(0)->ledButton); // on, and off after the delay
    // The failure code is set only after the first write, so the on write reads OK and the off
    // write forced by leaving the mode carries code 24.
    fakeboard::setResult("iolb_write_outbit", 24);
    answerBoxes([&] { probe.child<QCheckBox>("checkBoxIO0Delay")->click(); }); // leaving the mode switches it off
    QCOMPARE(
        described(*panel),
        (QStringList{"Write (delayed output) 0=1: OK", "Write (delayed output) 0=0: Error Code(24):Write Timeout"}));
}

void TestPanelEventLog::loopTestWritesAreRecorded()
{
    fakeboard::setBoardInfo(0, 12, 1);
    // Only the loop's first two writes are scripted (0, then 22), so only row 1 shows a failure
    // and later rows read OK.
    fakeboard::queueResults("iolb_write_outbit", {0, 22});
    auto panel = openPanel();
    PanelProbe probe{*panel};
    probe.setText("lineEditSpanTime", QStringLiteral("0"));
    // Calls made while the panel opened are cleared so argsOf lists only the loop's writes,
    // matching the record row for row.
    fakeboard::clearCalls();
    probe.click("pushButtonCycleOutput");
    QTRY_VERIFY(probe.text("lineEditTotalCount").toInt() >= 6);
    // The second click stops the loop, so neither the calls nor the rows grow while they are
    // compared.
    probe.click("pushButtonCycleOutput");

    const auto writes = argsOf("iolb_write_outbit");
    const QStringList rows = described(*panel);
    QCOMPARE(rows.size(), writes.size());
    for (int i = 0; i < writes.size(); ++i) {
        // Arguments 1 and 2 of each write call give the line and level shown in its row.
        const QString expected =
            QStringLiteral("Write (loop test) %1=%2: %3")
                .arg(writes[i][1])
                .arg(writes[i][2])
                .arg(i == 1 ? QStringLiteral("Error Code(22):Write Failure") : QStringLiteral("OK"));
        QCOMPARE(rows[i], expected);
    }
}

void TestPanelEventLog::connectionChangesAreRecorded()
{
    auto panel = openPanel();
    fakeboard::setConnected(0, false);
    QTRY_COMPARE_WITH_TIMEOUT(described(*panel), QStringList{"Connection: Disconnected"}, 3000);
    fakeboard::setConnected(0, true);
    QTRY_COMPARE_WITH_TIMEOUT(described(*panel), (QStringList{"Connection: Disconnected", "Connection: Connected"}),
                              3000);
}

void TestPanelEventLog::windowFollowsTheRecord()
{
    auto panel = openPanel();
    EventLogWindow *window = openWindow(*panel);
    QVERIFY(window);
    QVERIFY(window->isWindow());
    QCOMPARE(window->windowTitle(), QStringLiteral("Event log: 0-127.0.0.1"));
    // labelBound names the record's bound; only the figure 100 in it is checked.
    QVERIFY(window->findChild<QLabel *>("labelBound")->text().contains(QStringLiteral("100")));
    QCOMPARE(shownRows(window), 0);

    risingInputs({1, 2, 3}, 1);
    QTRY_COMPARE(shownRows(window), 3);
    QAbstractItemModel *model = table(window)->model();
    QCOMPARE(model->headerData(EventLogModel::Line, Qt::Horizontal).toString(), QStringLiteral("Line"));
    QCOMPARE(model->index(2, EventLogModel::Event).data().toString(), QStringLiteral("Input"));
    QCOMPARE(model->index(2, EventLogModel::Line).data().toString(), QStringLiteral("3"));
    QCOMPARE(model->index(2, EventLogModel::Old).data().toString(), QStringLiteral("0"));
    QCOMPARE(model->index(2, EventLogModel::New).data().toString(), QStringLiteral("1"));
    QCOMPARE(model->index(2, EventLogModel::Frame).data().toString(), QStringLiteral("3"));
    QVERIFY(window->findChild<QLabel *>("labelRows")->text().startsWith(QStringLiteral("3 rows")));

    // A long burst: the view keeps its last row in sight.
    for (int i = 0; i < 2000; ++i)
        fakeboard::deliverEvent(0, 0, (i % 2) ? 0u : 1u, 0, (i % 2) ? 1u : 0u, 0, static_cast<uint8_t>(4 + i));
    QTRY_COMPARE(shownRows(window), 2003);
    QScrollBar *scroll = table(window)->verticalScrollBar();
    QVERIFY(scroll->maximum() > 0);
    // Follow starts ticked, so the scroll bar ends at its maximum.
    QTRY_COMPARE(scroll->value(), scroll->maximum());

    // Unticked, the view stays where the operator left it.
    window->findChild<QCheckBox *>("checkBoxFollow")->setChecked(false);
    scroll->setValue(0);
    // 2004 cast to uint8_t is 212, the frame after the burst's last (2003 wraps to 211), so no gap
    // row comes in between.
    risingInputs({5, 6}, static_cast<uint8_t>(4 + 2000));
    QTRY_COMPARE(shownRows(window), 2005);
    QCOMPARE(scroll->value(), 0);
}

void TestPanelEventLog::pauseHoldsTheRowsWhileRecordingGoesOn()
{
    auto panel = openPanel();
    EventLogWindow *window = openWindow(*panel);
    risingInputs({1, 2}, 1);
    QTRY_COMPARE(shownRows(window), 2);
    auto *pause = window->findChild<QPushButton *>("pushButtonPause");
    pause->click();
    QCOMPARE(pause->text(), QStringLiteral("Resume"));
    risingInputs({3, 4, 5}, 3);
    // While paused the view stays at two rows although the record holds five. The 250 ms wait
    // gives rows the time they would need to show.
    QTest::qWait(250);
    QCOMPARE(shownRows(window), 2);
    QCOMPARE(panel->eventLog().rowCount(), 5u);
    QVERIFY(window->findChild<QLabel *>("labelRows")->text().contains(QStringLiteral("paused")));

    pause->click();
    QCOMPARE(pause->text(), QStringLiteral("Pause"));
    // Resuming brings the view up to date with the rows recorded meanwhile.
    QTRY_COMPARE(shownRows(window), 5);
}

void TestPanelEventLog::clearEmptiesTheRecord()
{
    auto panel = openPanel();
    EventLogWindow *window = openWindow(*panel);
    risingInputs({1, 2, 3}, 1);
    QTRY_COMPARE(shownRows(window), 3);
    window->findChild<QPushButton *>("pushButtonClear")->click();
    // Clear empties both view and record at once, without waiting.
    QCOMPARE(shownRows(window), 0);
    QCOMPARE(panel->eventLog().rowCount(), 0u);
    risingInputs({4}, 4); // the next frame: no gap after a clear
    QTRY_COMPARE(shownRows(window), 1);
    QCOMPARE(described(*panel), QStringList{"Input 4=1"});
}

void TestPanelEventLog::filterShowsTheChosenLines()
{
    auto panel = openPanel();
    EventLogWindow *window = openWindow(*panel);
    risingInputs({1, 3, 5, 3}, 1);
    // Frame 9 after frame 4 leaves frames 5 to 8 missing. Bit 3 of this mask sets output 3, so the
    // record gains a gap row and an output row, six rows in all.
    fakeboard::deliverEvent(0, 0, 0, 0x8, 0, 0, 9); // a gap, and output 3
    QTRY_COMPARE(shownRows(window), 6);
    auto *lines = window->findChild<QLineEdit *>("lineEditLines");
    auto *problem = window->findChild<QLabel *>("labelLinesProblem");

    lines->setText(QStringLiteral("3"));
    // The gap row has no line yet passes the filter, so gaps stay in sight among the chosen lines.
    QCOMPARE(shownRows(window), 4); // input 3 twice, the gap, output 3
    QAbstractItemModel *model = table(window)->model();
    QCOMPARE(model->index(2, EventLogModel::Event).data().toString(), QStringLiteral("Gap"));
    QVERIFY(problem->text().isEmpty());

    lines->setText(QStringLiteral("1, 4-5"));
    QCOMPARE(shownRows(window), 3);
    lines->setText(QStringLiteral("1, x"));
    QCOMPARE(problem->text(), QStringLiteral("Lines are numbers or ranges, e.g. 3, 7-9."));
    QCOMPARE(shownRows(window), 3); // the last good filter stays
    lines->clear();
    // Clearing the field drops the filter, brings back all six rows and removes the message.
    QCOMPARE(shownRows(window), 6);
    QVERIFY(problem->text().isEmpty());

    lines->setText(QStringLiteral("5"));
    risingInputs({5, 6}, 10); // new rows are filtered as they come
    QTRY_COMPARE(panel->eventLog().rowCount(), 8u);
    // Inputs 5 and 6 bring the record to eight rows, and only the new input 5 passes. The view
    // shows input 5 twice plus the gap.
    QTRY_COMPARE(shownRows(window), 3);
}

// The answer to the file dialog: the file named, and, to make the save fail,
// its folder taken away once the dialog has closed.
namespace {

QList<SeenBox> saveThroughDialog(QPushButton *save, const QString &path, const QString &removeFolder = QString())
{
    bool answered = false;
    int waits = 0;
    // The save click runs the modal dialog's own event loop and returns only when it closes, so
    // the dialog is answered from this timer every 10 ms.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QFileDialog *>(widget);
            // `answered` keeps a later poll from answering the same or a further dialog again.
            if (!dialog || !dialog->isVisible() || answered)
                continue;
            // The name is typed into the dialog's own field: selectFile()
            // leaves that field alone once it has the focus, so the dialog
            // would be accepted with its suggested name. Answer once the
            // dialog names the file (or after half a second, as it then stands).
            if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(path);
            if (dialog->selectedFiles() != QStringList{path} && ++waits < 50)
                continue;
            answered = true;
            static_cast<QDialog *>(dialog)->accept();
            // The folder is removed after accept and before the write runs, so the save fails with
            // a real reason.
            if (!removeFolder.isEmpty())
                QDir(removeFolder).removeRecursively();
        }
    });
    poll.start();
    const QList<SeenBox> boxes = answerBoxes([save] { save->click(); });
    // The caller still checks the returned boxes, so this warning explains why they do not match.
    if (!answered)
        qWarning("no file dialog was shown");
    return boxes;
}

QList<QStringList> csvRows(const QString &path)
{
    QFile file(path);
    // An unreadable file gives no rows, which the callers' row counts then reject.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QStringList> rows;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            rows << QString::fromUtf8(line.endsWith('\r') ? line.chopped(1) : line + "<no CR>").split(QLatin1Char(','));
    }
    return rows;
}

} // namespace

void TestPanelEventLog::saveWritesTheShownRowsAsCsv()
{
    QTemporaryDir folder;
    auto panel = openPanel();
    EventLogWindow *window = openWindow(*panel);
    risingInputs({1, 2, 1}, 1);
    QTRY_COMPARE(panel->eventLog().rowCount(), 3u);
    // The press on output 2 adds a write as the fourth row; each PanelProbe here is a temporary on
    // the same panel.
    answerBoxes([&] { PanelProbe{*panel}.pressOn(PanelProbe{*panel}.output(2)->ledButton); });
    QTRY_COMPARE(shownRows(window), 4);
    // Filter "2" keeps input 2 and the write to output 2, so the file below holds those two rows
    // plus the header.
    window->findChild<QLineEdit *>("lineEditLines")->setText(QStringLiteral("2"));

    const QString path = folder.filePath(QStringLiteral("events.csv"));
    // Saved as the button saves once the file is chosen; the dialog itself is
    // answered in saveFailureIsShownWithTheReason.
    QString error;
    // saveCsv is the save without the dialog. On failure it fills error, which QVERIFY2 prints.
    QVERIFY2(window->saveCsv(path, &error), qPrintable(error));
    const QList<QStringList> rows = csvRows(path);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].value(0), QStringLiteral("time"));
    // From column 4 on, a row holds kind, line, old and new level, and for writes the source and
    // result code. A write has no old level, so that field is empty.
    QCOMPARE(rows[1].mid(4, 4), (QStringList{"input", "2", "0", "1"}));
    QCOMPARE(rows[2].mid(4, 6), (QStringList{"write", "2", "", "1", "click", "0"}));
    QVERIFY(QDateTime::fromString(rows[2][0], Qt::ISODateWithMs).isValid());

    // Unfiltered, every row.
    window->findChild<QLineEdit *>("lineEditLines")->clear();
    QVERIFY(window->saveCsv(folder.filePath(QStringLiteral("all.csv")), &error));
    // Five rows are the header plus all four records, so the save follows whatever filter is in
    // force.
    QCOMPARE(csvRows(folder.filePath(QStringLiteral("all.csv"))).size(), 5);
}

void TestPanelEventLog::saveFailureIsShownWithTheReason()
{
    QTemporaryDir folder;
    // The subfolder exists while the dialog runs, so it can select the path; it is removed only
    // once the dialog is accepted.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("gone")));
    const QString path = folder.filePath(QStringLiteral("gone/events.csv"));
    auto panel = openPanel();
    EventLogWindow *window = openWindow(*panel);
    risingInputs({1}, 1);
    const QList<SeenBox> boxes =
        saveThroughDialog(window->findChild<QPushButton *>("pushButtonSave"), path, folder.filePath("gone"));
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].title, QStringLiteral("Save failed"));
    // The message must start with the path and carry a non-empty reason after the colon.
    QVERIFY2(boxes[0].text.startsWith(QStringLiteral("Could not save %1: ").arg(path)), qPrintable(boxes[0].text));
    QVERIFY(boxes[0].text.size() > QStringLiteral("Could not save %1: ").arg(path).size());
    QCOMPARE(boxes[0].icon, QMessageBox::Critical);
    // A failed save leaves no file behind.
    QVERIFY(!QFile::exists(path));

    QString error;
    // With the folder still gone, a direct save fails the same way and fills the error text.
    QVERIFY(!window->saveCsv(path, &error));
    QVERIFY(!error.isEmpty());
}

void TestPanelEventLog::onePanelHasOneWindowThatGoesWithIt()
{
    auto panel = openPanel();
    EventLogWindow *window = openWindow(*panel);
    window->close();
    // Closing hides the window without destroying it. showEventLog shows that same window again,
    // and no second one is created.
    panel->showEventLog(QStringLiteral("0-127.0.0.1"));
    QCOMPARE(panel->findChildren<EventLogWindow *>().size(), 1);
    QVERIFY(window->isVisible());
    QPointer<EventLogWindow> watched(window);
    // The window is the panel's child, so destroying the panel destroys it too, and the QPointer
    // then reads null.
    panel.reset();
    QVERIFY(watched.isNull());
}

QTEST_MAIN(TestPanelEventLog)
#include "tst_panel_eventlog.moc"
