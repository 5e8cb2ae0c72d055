/*
 * Drives the network program's MainWindow against the recording fake of the board library,
 * covering the Open and Close buttons, tab closing, board-number assignment, the settings file and
 * the startup state. init clears the fake's calls and results and deletes the settings file, so
 * each function starts fresh; initTestCase fixes the application version that the title shows. The
 * open helper fills address and port, clicks Open and optionally returns the boxes it raised.
 * stored reads a CardLast value, and openedNumbers lists the board number of each recorded open
 * call. The tests expect each Open to take the lowest number no open board holds, from 0 to 15,
 * and a number to come back when its tab or board closes.
 */
#include "boarderrortext.h"
#include "fakeboardlib.h"
#include "mainwindowprobe.h"
#include "modalanswer.h"
#include "settingsfile.h"

#include <QFile>
#include <QSettings>
#include <QtTest>

// The network program's main window on the recording fake of the board library.
class MainWindowNetTest : public QObject
{
    Q_OBJECT

    static QString stored(const char *key)
    {
        QSettings settings(settingsFilePath(), QSettings::IniFormat);
        // The "<absent>" default tells a missing key apart from a stored empty string.
        return settings.value(QStringLiteral("CardLast/") + key, "<absent>").toString();
    }

    static void open(const MainWindowProbe &w, const QString &address, const QString &port,
                     QList<SeenBox> *boxes = nullptr)
    {
        w.selector()->setEditText(address);
        w.port()->setText(port);
        // answerBoxes runs the click and answers any modal boxes so the test does not block. boxes
        // is optional, so callers that do not check boxes pass nullptr.
        const QList<SeenBox> seen = answerBoxes([&] { w.click("pushButtonOpen"); });
        if (boxes)
            *boxes = seen;
    }

    static QList<int> openedNumbers()
    {
        QList<int> numbers;
        for (const auto &call : fakeboard::callsOf("iolb_board_open"))
            numbers << static_cast<int>(call.args[0]);
        return numbers;
    }

private slots:
    // The window title shows this version, and setting it once covers every function.
    void initTestCase() { QCoreApplication::setApplicationVersion("6.25.301.1"); }

    void init()
    {
        fakeboard::reset();
        QFile::remove(settingsFilePath());
    }

    void startsOnTheHomePageWithTitleWithoutLibraryVersion()
    {
        MainWindow window;
        MainWindowProbe w{window};
        QVERIFY(w.settle());
        QCOMPARE(w.page(), 0);
        QCOMPARE(window.windowTitle(), QString("ZIRVO AppVer:6.25.301.1")); // the fake carries no version
        QCOMPARE(window.size(), QSize(850, 570));
        QCOMPARE(w.tabs()->count(), 0);
        // Merely starting the window writes no settings file.
        QVERIFY(!QFile::exists(settingsFilePath()));
    }

    void emptyFieldsAreRefused_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("message");
        // clang-format off
        QTest::newRow("both empty") << "" << "" << "The IP address cannot be empty.";
        QTest::newRow("address empty") << "" << "6000" << "The IP address cannot be empty.";
        // The address is checked before the port, so with both empty only the address message
        // appears.
        QTest::newRow("port empty") << "127.0.0.1" << "" << "The Port cannot be empty.";
        // clang-format on
    }

    void emptyFieldsAreRefused()
    {
        QFETCH(QString, address);
        QFETCH(QString, port);
        QFETCH(QString, message);
        MainWindow window;
        QVERIFY(MainWindowProbe{window}.settle());
        QList<SeenBox> boxes;
        open(MainWindowProbe{window}, address, port, &boxes);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QString("Error"));
        QCOMPARE(boxes[0].text, message);
        QCOMPARE(boxes[0].icon, QMessageBox::Critical);
        QVERIFY(fakeboard::callsOf("iolb_board_open").empty());
        // Empty fields are refused before anything is stored, unlike a refusal from the library.
        QCOMPARE(stored("IP"), QString("<absent>"));
    }

    void firstOpenGetsBoardZeroAndStoresFields()
    {
        MainWindow window;
        MainWindowProbe w{window};
        QVERIFY(w.settle());
        QList<SeenBox> boxes;
        open(w, "192.0.2.7", "6000", &boxes);
        QVERIFY(boxes.isEmpty());
        const auto opens = fakeboard::callsOf("iolb_board_open");
        QCOMPARE(opens.size(), size_t(1));
        // The library receives address and port joined as "address:port", while the tab shows the
        // number and the address only.
        QCOMPARE(opens[0].text, std::string("192.0.2.7:6000"));
        QCOMPARE(opens[0].args[0], 0LL);
        QCOMPARE(w.tabs()->count(), 1);
        QCOMPARE(w.tabs()->tabText(0), QString("0-192.0.2.7"));
        QVERIFY(!w.tabs()->tabIcon(0).isNull());
        QCOMPARE(w.page(), 1);
        QCOMPARE(stored("IP"), QString("192.0.2.7"));
        QCOMPARE(stored("Port"), QString("6000"));
    }

    void refusedOpenShowsLibraryMessageAndStillStores()
    {
        // A nonzero result makes the library refuse, and boardErrorText gives the expected box
        // text for that code.
        fakeboard::setResult("iolb_board_open", 2);
        MainWindow window;
        MainWindowProbe w{window};
        QVERIFY(w.settle());
        QList<SeenBox> boxes;
        open(w, "192.0.2.8", "7000", &boxes);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QString("Failed to open"));
        QCOMPARE(boxes[0].text, boardErrorText(2));
        QCOMPARE(w.tabs()->count(), 0);
        // Page 0 is the home page shown while no tab exists; page 1 holds the tabs.
        QCOMPARE(w.page(), 0);
        QCOMPARE(stored("IP"), QString("192.0.2.8"));
        QCOMPARE(stored("Port"), QString("7000"));
    }

    void tabCloseFreesTheNumberForTheNextAddress()
    {
        MainWindow window;
        MainWindowProbe w{window};
        QVERIFY(w.settle());
        open(w, "10.0.0.1", "1", nullptr);
        open(w, "10.0.0.2", "1", nullptr);
        QCOMPARE(w.tabs()->tabText(1), QString("1-10.0.0.2"));
        // Closing the first tab calls close for board 0, and the next open reuses that number,
        // giving the order 0, 1, 0.
        w.closeTab(0);
        QCOMPARE(w.tabs()->count(), 1);
        QCOMPARE(fakeboard::callsOf("iolb_board_close").back().args[0], 0LL);
        open(w, "10.0.0.3", "1", nullptr);
        QCOMPARE(openedNumbers(), QList<int>({0, 1, 0}));
        // boardNumberFor is keyed by "address:port", and the second board keeps number 1.
        QCOMPARE(window.boardNumberFor("10.0.0.2:1"), 1);
    }

    void closeButtonGivesTheNumberBack()
    {
        MainWindow window;
        MainWindowProbe w{window};
        QVERIFY(w.settle());
        open(w, "10.0.0.1", "1", nullptr);
        open(w, "10.0.0.2", "1", nullptr);
        // Close acts on the address in the selector, not on the current tab; the port field still
        // holds "1" from the last open.
        w.selector()->setEditText("10.0.0.1");
        w.click("pushButtonClose");
        QCOMPARE(w.tabs()->count(), 1);
        QCOMPARE(w.tabs()->tabText(0), QString("1-10.0.0.2"));
        QCOMPARE(window.boardNumberFor("10.0.0.1:1"), -1);
        QCOMPARE(window.boardNumberFor("10.0.0.2:1"), 1);
        open(w, "10.0.0.3", "1", nullptr);
        QCOMPARE(openedNumbers(), QList<int>({0, 1, 0}));
        // The new tab is appended at the end even though it holds a lower number than the tab
        // before it.
        QCOMPARE(w.tabs()->tabText(1), QString("0-10.0.0.3"));
    }

    void closingTheLastTabShowsTheHomePage()
    {
        MainWindow window;
        MainWindowProbe w{window};
        QVERIFY(w.settle());
        open(w, "10.0.0.1", "1", nullptr);
        // The selector still holds the address and port just opened, so Close finds that board.
        w.click("pushButtonClose");
        QCOMPARE(w.tabs()->count(), 0);
        QCOMPARE(w.page(), 0);
    }

    // Neither a refused Open nor a Close of an address without a tab takes a
    // number, however often: the next Open gets the lowest number no open board holds.
    void failuresTakeNoNumber_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("refused Open") << "pushButtonOpen";
        QTest::newRow("Close without a tab") << "pushButtonClose";
    }

    void failuresTakeNoNumber()
    {
        QFETCH(QString, button);
        MainWindow window;
        MainWindowProbe w{window};
        QVERIFY(w.settle());
        open(w, "10.0.0.1", "1", nullptr); // an open board keeps its number meanwhile
        fakeboard::setResult("iolb_board_open", 2);
        for (int i = 0; i < 20; ++i) {
            w.selector()->setEditText(QString("10.1.0.%1").arg(i));
            // answerBoxes answers whatever boxes either button raises; click takes a char pointer,
            // hence toLatin1.
            answerBoxes([&] { w.click(button.toLatin1().constData()); });
        }
        QCOMPARE(window.boardNumberFor("10.1.0.0:1"), -1);
        QCOMPARE(window.boardNumberFor("10.0.0.1:1"), 0);
        // A Close of an address without a tab never reaches the library.
        QVERIFY(fakeboard::callsOf("iolb_board_close").empty());

        fakeboard::setResult("iolb_board_open", 0);
        // Clearing the recorded calls leaves openedNumbers with only the next open.
        fakeboard::clearCalls();
        QList<SeenBox> boxes;
        open(w, "10.2.0.1", "1", &boxes);
        QVERIFY(boxes.isEmpty());
        // After twenty failures the number 1 still follows the board that holds 0.
        QCOMPARE(openedNumbers(), QList<int>({1}));
        QCOMPARE(w.tabs()->count(), 2);
        QCOMPARE(w.tabs()->tabText(1), QString("1-10.2.0.1"));
    }

    // A refused Open of an address whose board is open in a tab leaves its number alone.
    void refusedOpenOfAnOpenBoardKeepsItsNumber()
    {
        MainWindow window;
        MainWindowProbe w{window};
        QVERIFY(w.settle());
        open(w, "10.0.0.1", "1", nullptr);
        fakeboard::setResult("iolb_board_open", 6);
        QList<SeenBox> boxes;
        open(w, "10.0.0.1", "1", &boxes);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, boardErrorText(6));
        // The failed reopen leaves the board with its number 0 instead of freeing it.
        QCOMPARE(window.boardNumberFor("10.0.0.1:1"), 0);
        fakeboard::setResult("iolb_board_open", 0);
        open(w, "10.0.0.2", "1", nullptr);
        QCOMPARE(w.tabs()->tabText(1), QString("1-10.0.0.2"));
    }

    void seventeenthBoardIsRefusedUntilOneCloses()
    {
        MainWindow window;
        MainWindowProbe w{window};
        QVERIFY(w.settle());
        // Sixteen boards take numbers 0 to 15, so none is left free.
        for (int i = 0; i < 16; ++i)
            open(w, QString("10.3.0.%1").arg(i), "1", nullptr);
        QCOMPARE(w.tabs()->count(), 16);

        fakeboard::setResult("iolb_board_open", 65535, 1); // -1 reaches the library as 65535
        fakeboard::clearCalls();
        QList<SeenBox> boxes;
        open(w, "10.3.1.0", "1", &boxes);
        // With every number taken, the window still calls the library, passing 65535 as the
        // number, and shows the message for result 1.
        QCOMPARE(openedNumbers(), QList<int>({65535}));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, boardErrorText(1));
        QCOMPARE(w.tabs()->count(), 16);

        // Closing tab 5 frees number 5, the only free number, and the retry takes it.
        w.closeTab(5);
        open(w, "10.3.1.0", "1", &boxes);
        QVERIFY(boxes.isEmpty());
        QCOMPARE(openedNumbers(), QList<int>({65535, 5}));
        QCOMPARE(w.tabs()->tabText(15), QString("5-10.3.1.0"));
        for (int i = 0; i < 15; ++i) // the others kept their numbers
            QVERIFY(w.tabs()->tabText(i).startsWith(QString::number(i < 5 ? i : i + 1) + "-"));
    }

    void openOfABoardAlreadyInATabAddsNoTab()
    {
        MainWindow window;
        MainWindowProbe w{window};
        QVERIFY(w.settle());
        open(w, "10.0.0.1", "1", nullptr);
        open(w, "10.0.0.2", "1", nullptr);
        w.tabs()->setCurrentIndex(1);
        // Reopening the first address while tab 1 is current adds no tab and leaves tab 1 current.
        open(w, "10.0.0.1", "1", nullptr);
        QCOMPARE(w.tabs()->count(), 2);
        QCOMPARE(w.tabs()->currentIndex(), 1);
    }

    void storedAddressNotInTheListIsRestoredAfter100ms()
    {
        {
            // The inner scope destroys the QSettings so its values are on disk before the window
            // reads them.
            QSettings settings(settingsFilePath(), QSettings::IniFormat);
            settings.setValue("CardLast/IP", "198.51.100.4");
            settings.setValue("CardLast/Port", "6001");
        }
        MainWindow window;
        MainWindowProbe w{window};
        QVERIFY(w.settle());
        QCOMPARE(w.port()->text(), QString("6001"));
        // QTRY_COMPARE polls because the address appears only after the delay named in the test.
        QTRY_COMPARE(w.selector()->currentText(), QString("198.51.100.4"));
        // Index -1 shows the address was set as edit text rather than added to the list, and none
        // of it is selected.
        QCOMPARE(w.selector()->currentIndex(), -1);
        QVERIFY(!w.selector()->lineEdit()->hasSelectedText());
    }

    void noStoredFieldsLeavesPortEmpty()
    {
        MainWindow window;
        MainWindowProbe w{window};
        QVERIFY(w.settle());
        QCOMPARE(w.port()->text(), QString());
    }

    void languageChoiceIsStoredOnlyWhileVisible()
    {
        MainWindow window;
        QVERIFY(MainWindowProbe{window}.settle());
        auto *language = MainWindowProbe{window}.child<QComboBox>("comboBoxLanguage");
        // Two choices, with Chinese at index 0.
        QCOMPARE(language->count(), 2);
        QCOMPARE(language->itemText(0), QString("Chinese"));
        language->setCurrentIndex(1);
        // A change made while the window is hidden stores nothing.
        QVERIFY(!QFile::exists(settingsFilePath()));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        language->setCurrentIndex(0);
        QSettings settings(settingsFilePath(), QSettings::IniFormat);
        // The choice is stored as the index text.
        QCOMPARE(settings.value("Language/CurLan").toString(), QString("0"));
    }

    void closingTheWindowClosesEveryBoard()
    {
        {
            MainWindow window;
            MainWindowProbe w{window};
            open(w, "10.0.0.1", "1", nullptr);
            open(w, "10.0.0.2", "1", nullptr);
            // Clearing before the window's destructor runs means only the closes made on
            // destruction are counted, one per open board.
            fakeboard::clearCalls();
        }
        QCOMPARE(fakeboard::callsOf("iolb_board_close").size(), size_t(2));
    }
};

QTEST_MAIN(MainWindowNetTest)
#include "tst_mainwindow_net.moc"
