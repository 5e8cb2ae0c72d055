/*
 * Drives the PCIe program's MainWindow against the recording fake of the board library; here the
 * selector text is itself the board number. The window lists numbers 0 to 15 without asking the
 * library. Open passes the parsed number with "PCIE" as text and names the tab by the number
 * alone, and Close closes that same number. Text that does not parse as an integer is refused
 * before the library is called. The tested out-of-range values 65536, 65539 and -1 all reach the
 * library as 0xFFFF, so the library itself refuses them.
 */
#include "boarderrortext.h"
#include "fakeboardlib.h"
#include "mainwindowprobe.h"
#include "modalanswer.h"

#include <QtTest>

// The PCIe program's main window on the recording fake of the board library.
class MainWindowPcieTest : public QObject
{
    Q_OBJECT

    static QList<SeenBox> open(const MainWindowProbe &w, const QString &text)
    {
        w.selector()->setEditText(text);
        return answerBoxes([&] { w.click("pushButtonOpen"); });
    }

private slots:
    // Only the fake is reset, because these tests touch no settings.
    void init() { fakeboard::reset(); }

    void refreshListsSixteenNumbersAtOnce()
    {
        MainWindow window;
        MainWindowProbe w{window};
        // No settle() call here: the list is expected to be filled as soon as the window is
        // constructed.
        QCOMPARE(w.selector()->count(), 16);
        QCOMPARE(w.selector()->itemText(0), QString("0"));
        QCOMPARE(w.selector()->itemText(15), QString("15"));
        QVERIFY(fakeboard::callsOf("iolb_board_open").empty());
    }

    void selectorTextIsTheBoardNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::newRow("number") << "3" << 3;
        QTest::newRow("number 0") << "0" << 0;
    }

    void selectorTextIsTheBoardNumber()
    {
        QFETCH(QString, text);
        QFETCH(int, number);
        MainWindow window;
        MainWindowProbe w{window};
        QVERIFY(open(w, text).isEmpty());
        const auto opens = fakeboard::callsOf("iolb_board_open");
        QCOMPARE(opens.size(), size_t(1));
        // The text names the bus, and args[0] carries the board number.
        QCOMPARE(opens[0].text, std::string("PCIE"));
        QCOMPARE(opens[0].args[0], static_cast<long long>(number));
        // The tab is named by the number alone, with no suffix.
        QCOMPARE(w.tabs()->tabText(0), text);
        QCOMPARE(w.page(), 1);
        w.click("pushButtonClose");
        QCOMPARE(w.tabs()->count(), 0);
        // Close parses the selector text, which still shows the number, and closes that board.
        QCOMPARE(fakeboard::callsOf("iolb_board_close").back().args[0], static_cast<long long>(number));
    }

    // Typed numbers the library cannot take must not wrap onto a real board.
    void numbersBeyondSixteenBitsReachTheLibraryAsRefusable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("65536") << "65536";
        QTest::newRow("65539") << "65539";
        QTest::newRow("-1") << "-1";
    }

    void numbersBeyondSixteenBitsReachTheLibraryAsRefusable()
    {
        QFETCH(QString, text);
        // The fake returns result 1, so the expected box shows that code's text.
        fakeboard::setResult("iolb_board_open", 1);
        MainWindow window;
        MainWindowProbe w{window};
        const QList<SeenBox> boxes = open(w, text);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, boardErrorText(1));
        const auto opens = fakeboard::callsOf("iolb_board_open");
        QCOMPARE(opens.size(), size_t(1));
        // Cut to 16 bits, 65536 and 65539 would become 0 and 3; all three values reach the library
        // as 0xFFFF instead.
        QCOMPARE(opens[0].args[0], 0xFFFFLL);
        QCOMPARE(w.tabs()->count(), 0);
    }

    // Text that is no number names no board: refused before the library is asked.
    void textThatIsNoNumberIsRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("letters") << "abc";
        QTest::newRow("fraction") << "1.5";
        // "3x" is refused as a whole rather than read as 3.
        QTest::newRow("number and letters") << "3x";
    }

    void textThatIsNoNumberIsRefused()
    {
        QFETCH(QString, text);
        MainWindow window;
        MainWindowProbe w{window};
        const QList<SeenBox> boxes = open(w, text);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QString("Error"));
        // The same message as for an empty selector.
        QCOMPARE(boxes[0].text, QString("Card number not selected. Please select a card number first."));
        QCOMPARE(boxes[0].icon, QMessageBox::Critical);
        QVERIFY(fakeboard::callsOf("iolb_board_open").empty());
        QCOMPARE(w.tabs()->count(), 0);
    }

    // Close with such a text closes nothing, board 0 least of all.
    void closeWithTextThatIsNoNumberClosesNothing()
    {
        MainWindow window;
        MainWindowProbe w{window};
        QVERIFY(open(w, "0").isEmpty());
        // "abc" must not parse as 0, which would close the open board 0.
        w.selector()->setEditText("abc");
        w.click("pushButtonClose");
        QCOMPARE(w.tabs()->count(), 1);
        QVERIFY(fakeboard::callsOf("iolb_board_close").empty());
    }

    void emptySelectorAndRefusedOpen()
    {
        MainWindow window;
        MainWindowProbe w{window};
        QList<SeenBox> boxes = open(w, "");
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QString("Card number not selected. Please select a card number first."));

        // From here the library refuses with result 2.
        fakeboard::setResult("iolb_board_open", 2);
        boxes = open(w, "7");
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QString("Failed to open"));
        QCOMPARE(boxes[0].text, boardErrorText(2));
        QCOMPARE(w.tabs()->count(), 0);
    }
};

QTEST_MAIN(MainWindowPcieTest)
#include "tst_mainwindow_pcie.moc"
