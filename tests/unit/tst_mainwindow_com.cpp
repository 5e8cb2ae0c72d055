/*
 * Drives the serial program's MainWindow through MainWindowProbe against the recording fake of the
 * board library, answering message boxes with answerBoxes. init clears the fake's calls and
 * results, deletes the settings file and installs a port lister that reports no ports, so no real
 * serial ports are involved. The tests check that an empty selector is refused, that tab names
 * combine board number and port, that nothing is written to settings, and how board numbers are
 * handed out when probes and Opens fail.
 */
#include "boarderrortext.h"
#include "fakeboardlib.h"
#include "mainwindowprobe.h"
#include "modalanswer.h"
#include "serialports.h"
#include "settingsfile.h"

#include <QFile>
#include <QtTest>

// The serial program's main window on the recording fake of the board library.
class MainWindowComTest : public QObject
{
    Q_OBJECT

    static QList<SeenBox> open(const MainWindowProbe &w, const QString &name)
    {
        // Puts the port name into the editable selector, clicks Open and returns every message box
        // the click raised.
        w.selector()->setEditText(name);
        return answerBoxes([&] { w.click("pushButtonOpen"); });
    }

private slots:
    void init()
    {
        fakeboard::reset();
        QFile::remove(settingsFilePath());
        setSerialPortLister([] { return QList<SerialPortEntry>{}; });
    }

    void cleanup() { setSerialPortLister({}); }

    void connectionBarHasNoPortField()
    {
        MainWindow window;
        MainWindowProbe w{window};
        QVERIFY(w.settle());
        // The serial window has no port field, and the board-number combo is editable so that a
        // port name can be typed.
        QVERIFY(!w.port());
        QVERIFY(w.child<QComboBox>("comboBoxBoardNo")->isEditable());
    }

    void emptySelectorIsRefused()
    {
        MainWindow window;
        MainWindowProbe w{window};
        QVERIFY(w.settle());
        const QList<SeenBox> boxes = open(w, "");
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QString("Error"));
        QCOMPARE(boxes[0].text, QString("Card number not selected. Please select a card number first."));
        QVERIFY(fakeboard::callsOf("iolb_board_open").empty());
    }

    void openNamesTheTabAfterNumberAndPortAndStoresNothing()
    {
        MainWindow window;
        MainWindowProbe w{window};
        QVERIFY(w.settle());
        QVERIFY(open(w, "ttyS0").isEmpty());
        QVERIFY(open(w, "ttyUSB1").isEmpty());
        // Tab text is "<number>-<port>", with numbers given from 0 in the order of opening.
        QCOMPARE(w.tabs()->tabText(0), QString("0-ttyS0"));
        QCOMPARE(w.tabs()->tabText(1), QString("1-ttyUSB1"));
        // The port name reaches the library as the text of the second open call.
        QCOMPARE(fakeboard::callsOf("iolb_board_open")[1].text, std::string("ttyUSB1"));
        QVERIFY(!QFile::exists(settingsFilePath()));
    }

    void refusedOpenShowsTheLibraryMessage()
    {
        fakeboard::setResult("iolb_board_open", 6);
        MainWindow window;
        MainWindowProbe w{window};
        QVERIFY(w.settle());
        const QList<SeenBox> boxes = open(w, "ttyS3");
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QString("Failed to open"));
        QCOMPARE(boxes[0].text, boardErrorText(6));
        QCOMPARE(w.tabs()->count(), 0);
    }

    // A probe holds a number only while it runs, a refused Open not at all: after
    // twenty of each the next Open still gets the lowest number no open board holds.
    void probesAndRefusedOpensTakeNoNumber()
    {
        QList<SerialPortEntry> ports{{"ttyA", false}};
        for (int i = 0; i < 20; ++i)
            ports.append({QString("ttyS%1").arg(i), false});
        // The lister reports ttyA plus ttyS0 to ttyS19, each with false as its second field.
        setSerialPortLister([ports] { return ports; });
        MainWindow window;
        MainWindowProbe w{window};
        QVERIFY(w.settle());
        QVERIFY(open(w, "ttyA").isEmpty());
        // From here every library open fails with result 2, for Search probes and Opens alike.
        fakeboard::setResult("iolb_board_open", 2);
        for (int round = 0; round < 2; ++round) {
            // Search probes the listed ports, and answerBoxes dismisses any boxes that appear. A
            // second round shows that numbers used by probes come back.
            answerBoxes([&] {
                w.click("pushButtonSearch");
                QVERIFY(w.settle());
            });
        }
        for (int i = 0; i < 20; ++i)
            QCOMPARE(open(w, QString("ttyS%1").arg(i)).size(), 1);
        for (const auto &call : fakeboard::callsOf("iolb_board_open")) {
            if (call.text != "ttyA")
                QCOMPARE(call.args[0], 1LL); // number 0 is ttyA's while its tab is open
        }

        fakeboard::setResult("iolb_board_open", 0);
        // After all the failures, the next successful Open still gets number 1, and failed ports
        // hold no number, as the -1 for ttyS6 shows.
        QVERIFY(open(w, "ttyS7").isEmpty());
        QCOMPARE(w.tabs()->tabText(1), QString("1-ttyS7"));
        QCOMPARE(window.boardNumberFor("ttyA"), 0);
        QCOMPARE(window.boardNumberFor("ttyS6"), -1);
    }
};

QTEST_MAIN(MainWindowComTest)
#include "tst_mainwindow_com.moc"
