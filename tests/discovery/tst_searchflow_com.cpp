// The search flow of the serial program on the recording fake of the board
// library, with the serial port enumeration replaced by a scripted list.
#include "fakeboardlib.h"
#include "gate.h"
#include "mainwindowprobe.h"
#include "modalanswer.h"
#include "serialports.h"

#include <QLabel>
#include <QScopeGuard>
#include <QtTest>

#include <memory>
#include <mutex>

// Declared so that the list of ports can be a column of test data.
Q_DECLARE_METATYPE(QList<SerialPortEntry>)

namespace {
const QString foundText = QStringLiteral("The board number of the ZIRVO card has been found:\n\r");

// The enumeration the worker sees; a gate, when set, holds the next enumeration.
class ScriptedSerialPorts
{
public:
    // Guarded by the mutex because the worker thread reads the list while the test thread sets it.
    void set(const QList<SerialPortEntry> &ports)
    {
        std::lock_guard<std::mutex> lock(mutex);
        current = ports;
    }
    // The next enumeration waits at the returned gate until the test opens it.
    std::shared_ptr<Gate> holdNext()
    {
        std::lock_guard<std::mutex> lock(mutex);
        held = std::make_shared<Gate>();
        return held;
    }
    // The gate is taken out under the lock, so only one enumeration waits at it, and it is passed
    // outside the lock so the test thread can still call set while the worker waits; the list is
    // read after the gate, so a set made before opening is what this enumeration returns.
    QList<SerialPortEntry> list()
    {
        std::shared_ptr<Gate> gate;
        {
            std::lock_guard<std::mutex> lock(mutex);
            gate.swap(held);
        }
        if (gate)
            gate->pass();
        std::lock_guard<std::mutex> lock(mutex);
        return current;
    }

private:
    std::mutex mutex;
    QList<SerialPortEntry> current;
    // Empty except between holdNext and the next enumeration.
    std::shared_ptr<Gate> held;
};

QStringList selectorItems(const MainWindowProbe &w)
{
    QStringList items;
    for (int i = 0; i < w.selector()->count(); ++i)
        items << w.selector()->itemText(i);
    return items;
}

// The text recorded with each iolb_board_open call, in call order, which the tests compare with
// port names.
QStringList probedPorts()
{
    QStringList names;
    for (const auto &call : fakeboard::callsOf("iolb_board_open"))
        names << QString::fromStdString(call.text);
    return names;
}

// Null when there is no dialog or more than one, so QVERIFY(dialog) also catches a second dialog.
SimpleProgressDialog *runDialog(MainWindow &window)
{
    const auto dialogs = window.findChildren<SimpleProgressDialog *>();
    return dialogs.size() == 1 ? dialogs.first() : nullptr;
}
} // namespace

class SearchFlowComTest : public QObject
{
    Q_OBJECT

    ScriptedSerialPorts ports;

private slots:
    void init()
    {
        fakeboard::reset();
        // Two free ports, which the window lists on start and the tests expect unless they set
        // their own.
        ports.set({{"ttyS0", false}, {"ttyS1", false}});
        setSerialPortLister([this] { return ports.list(); });
    }

    void cleanup() { setSerialPortLister({}); }

    // Whether or not the body still reads the flag after Cancel, the handler drops the result.
    void cancelDuringSearchDiscardsTheResult_data()
    {
        QTest::addColumn<QList<SerialPortEntry>>("portsDuringSearch");
        QTest::newRow("ports still to probe") << QList<SerialPortEntry>{{"ttyS2", false}, {"ttyS3", false}};
        QTest::newRow("no port left to check the flag") << QList<SerialPortEntry>{};
    }

    void cancelDuringSearchDiscardsTheResult()
    {
        QFETCH(QList<SerialPortEntry>, portsDuringSearch);
        MainWindow window;
        MainWindowProbe w{window};
        QVERIFY(w.settle());
        QCOMPARE(selectorItems(w), QStringList({"ttyS0", "ttyS1"}));
        // The list the worker sees once the gate opens.
        ports.set(portsDuringSearch);
        const std::shared_ptr<Gate> gate = ports.holdNext();
        const auto release = qScopeGuard([gate] { gate->open(); }); // a failed check must not strand the worker
        // Drops the calls made while the window was built, so that probedPorts reflects only this
        // search.
        fakeboard::clearCalls();

        const QList<SeenBox> boxes = answerBoxes([&] {
            w.click("pushButtonSearch");
            // The worker has reached the enumeration and waits there, so the click below lands
            // while the run is under way.
            QVERIFY(QTest::qWaitFor([&] { return gate->hasArrival(); }, 5000));
            SimpleProgressDialog *dialog = runDialog(window);
            QVERIFY(dialog);
            QCOMPARE(dialog->label->text(), QString("Searching for ZIRVO..."));
            QVERIFY(!w.child<QPushButton>("pushButtonSearch")->isEnabled());
            dialog->cancelButton->click();
            QCOMPARE(dialog->label->text(), QString("Cancelling operation..."));
            QVERIFY(!dialog->cancelButton->isEnabled());
            // The dialog stays up until the worker ends, even after Cancel.
            QVERIFY(dialog->isVisible());
            gate->open();
            QVERIFY(w.settle());
            QTest::qWait(50); // room for a message box that must not come
        });

        QVERIFY(boxes.isEmpty());
        QCOMPARE(selectorItems(w), QStringList({"ttyS0", "ttyS1"}));
        QVERIFY(w.child<QPushButton>("pushButtonSearch")->isEnabled());
        // Neither case probes a port: with ports left, the body sees the flag and stops before
        // opening any.
        QVERIFY(probedPorts().isEmpty());
    }

    void escapeAndCloseLeaveTheRunUp()
    {
        // Every probe succeeds, so a run that is not cancelled reports the two ports from init.
        fakeboard::setResult("iolb_board_open", 0);
        MainWindow window;
        MainWindowProbe w{window};
        // Shown so that the dialog is exposed and can take the key press.
        window.show();
        QVERIFY(w.settle());
        const std::shared_ptr<Gate> gate = ports.holdNext();
        const auto release = qScopeGuard([gate] { gate->open(); }); // a failed check must not strand the worker

        const QList<SeenBox> boxes = answerBoxes([&] {
            w.click("pushButtonSearch");
            QVERIFY(QTest::qWaitFor([&] { return gate->hasArrival(); }, 5000));
            SimpleProgressDialog *dialog = runDialog(window);
            QVERIFY(dialog);
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            // Escape, close() and a close event from the system are all refused, and none of them
            // counts as Cancel.
            QTest::keyClick(dialog, Qt::Key_Escape);
            QVERIFY(dialog->isVisible());
            QVERIFY(!dialog->close());
            QCloseEvent systemClose;
            QApplication::sendEvent(dialog, &systemClose);
            QVERIFY(!systemClose.isAccepted());
            QVERIFY(dialog->isVisible());
            // The label still reads as searching, so no cancel took place.
            QCOMPARE(dialog->label->text(), QString("Searching for ZIRVO..."));
            gate->open();
            QVERIFY(w.settle());
        });

        // The run was not cancelled: its result arrives as usual.
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, foundText + "ttyS0,ttyS1");
        QCOMPARE(selectorItems(w), QStringList({"ttyS0", "ttyS1"}));
    }

    // ttyA is open in this program, ttyB is held by another program.
    void busyPortsCountOnlyWhenThisProgramHoldsThem_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("probed");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("refresh") << "pushButtonRefresh" << QStringList{} << QStringList{};
        QTest::newRow("search") << "pushButtonSearch" << QStringList{"ttyC"} << QStringList{foundText + "ttyA,ttyC"};
    }

    void busyPortsCountOnlyWhenThisProgramHoldsThem()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, probed);
        QFETCH(QStringList, messages);
        fakeboard::setResult("iolb_board_getcurframeno", 1); // no board open here
        ports.set({{"ttyA", false}, {"ttyB", true}, {"ttyC", false}});
        MainWindow window;
        MainWindowProbe w{window};
        QVERIFY(w.settle());
        // ttyB, busy in another program, is not offered.
        QCOMPARE(selectorItems(w), QStringList({"ttyA", "ttyC"}));
        w.selector()->setEditText("ttyA");
        // Opening ttyA adds a tab and marks the port busy in this program.
        QVERIFY(answerBoxes([&] { w.click("pushButtonOpen"); }).isEmpty());
        QCOMPARE(w.tabs()->count(), 1);
        fakeboard::setResult("iolb_board_getcurframeno", 0, 0); // board 0, ttyA, is open here now
        // ttyA is now reported busy, but it is busy here, so it stays in the list; ttyB stays out.
        ports.set({{"ttyA", true}, {"ttyB", true}, {"ttyC", false}});
        fakeboard::clearCalls();

        const QList<SeenBox> boxes = answerBoxes([&] {
            w.click(button.toLatin1().constData());
            QVERIFY(w.settle());
        });

        QStringList texts;
        for (const SeenBox &box : boxes)
            texts << box.text;
        QCOMPARE(texts, messages);
        QCOMPARE(selectorItems(w), QStringList({"ttyA", "ttyC"}));
        // Refresh probes nothing; Search probes only ttyC, since ttyA is already open here and
        // ttyB belongs to another program.
        QCOMPARE(probedPorts(), probed);
        for (const auto &close : fakeboard::callsOf("iolb_board_close"))
            QCOMPARE(close.args[0], 1LL); // only the probe of ttyC, on the lowest free number; ttyA stays open
        QCOMPARE(w.tabs()->count(), 1);
    }

    void searchFindingNothingShowsAnError()
    {
        // Every probe fails with a non-zero result.
        fakeboard::setResult("iolb_board_open", 3);
        MainWindow window;
        MainWindowProbe w{window};
        QVERIFY(w.settle());

        const QList<SeenBox> boxes = answerBoxes([&] {
            w.click("pushButtonSearch");
            QVERIFY(w.settle());
        });

        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QString("Error"));
        QCOMPARE(boxes[0].text, QString("ZIRVO card not found!"));
        QCOMPARE(boxes[0].icon, QMessageBox::Critical);
        QCOMPARE(w.selector()->count(), 0);
        // Both ports were tried before the search reported failure.
        QCOMPARE(probedPorts(), QStringList({"ttyS0", "ttyS1"}));
        // No port was opened, so no port is closed.
        QVERIFY(fakeboard::callsOf("iolb_board_close").empty());
    }
};

QTEST_MAIN(SearchFlowComTest)
#include "tst_searchflow_com.moc"
