// The network program's window on the real board library and a virtual board:
// open, identity, live inputs, clicked outputs, connection state, close, board
// numbers that refused opens give back, writes the library or the board refuses, and a board
// replaced while it was away.
#include "boarderrortext.h"
#include "lamplook.h"
#include "ledbutton.h"
#include "ledwidget.h"
#include "loopbackport.h"
#include "mainwindowprobe.h"
#include "modalanswer.h"
#include "vboardprocess.h"
#include "zirvo_board.h"
#include "zirvowidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QtTest>

class MainWindowRealTest : public QObject
{
    Q_OBJECT

    // A second look at the board through its own connection, as another client would.
    static constexpr uint16_t kObserver = 15;

    VboardProcess board;
    quint16 port = freeLoopbackPort();

    static LedWidget *lamp(ZIRVOWidget *panel, const char *grid, int i)
    {
        auto *layout = panel->findChild<QGridLayout *>(QString::fromLatin1(grid));
        return qobject_cast<LedWidget *>(layout->itemAtPosition(i / 8, i % 8)->widget());
    }
    static bool lit(ZIRVOWidget *panel, const char *grid, int i) { return showsLit(lamp(panel, grid, i)->ledButton); }
    static QString field(ZIRVOWidget *panel, const char *name)
    {
        return panel->findChild<QLineEdit *>(QString::fromLatin1(name))->text();
    }
    static QString connectionText(ZIRVOWidget *panel)
    {
        return panel->findChild<QLabel *>(QStringLiteral("labelIsConnectedTxt"))->text();
    }

    QList<SeenBox> openInWindow(const MainWindowProbe &w, quint16 boardPort = 0)
    {
        w.selector()->setEditText(QStringLiteral("127.0.0.1"));
        w.port()->setText(QString::number(boardPort ? boardPort : port));
        return answerBoxes([&] { w.click("pushButtonOpen"); });
    }

    // Opens the board in the window; its panel once that shows it connected, else null.
    ZIRVOWidget *openConnected(const MainWindowProbe &w, quint16 boardPort = 0)
    {
        if (!openInWindow(w, boardPort).isEmpty())
            return nullptr;
        auto *panel = w.window.findChild<ZIRVOWidget *>();
        if (!panel || !QTest::qWaitFor([panel] { return connectionText(panel) == QLatin1String("Connected"); }))
            return nullptr;
        return panel;
    }

    static QList<SeenBox> press(LedWidget *target)
    {
        return answerBoxes([target] { QTest::mousePress(target, Qt::LeftButton); });
    }

    // One of the library's own messages for a failed call.
    static bool isBoardErrorText(const QString &text)
    {
        for (int code = 1; code <= ZIRVO_ERR_UNKNOWN; ++code) {
            if (text == boardErrorText(code) || text == boardErrorText(-code))
                return true;
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationVersion("6.25.301.1");
        QVERIFY(board.start({"--net", QStringLiteral("127.0.0.1:%1").arg(port), "--card-type", "6", "--loopback"}));
    }

    void openShowsTheBoardLive()
    {
        MainWindow window;
        MainWindowProbe w{window};
        window.show();
        QVERIFY(w.settle());
        QVERIFY(window.windowTitle().endsWith(QLatin1String("  DllVer:1.0.0.1")));
        QCOMPARE(openInWindow(w).size(), 0);
        QCOMPARE(w.tabs()->count(), 1);
        auto *panel = window.findChild<ZIRVOWidget *>();
        QVERIFY(panel);
        QCOMPARE(field(panel, "lineEditCardType"), QString("31In28Out"));
        QCOMPARE(field(panel, "lineEditFirmwareVer"), QString("12"));
        QTRY_COMPARE(connectionText(panel), QString("Connected"));
        QVERIFY(!lamp(panel, "gridLayoutOutput", 28)->isVisible());

        board.command("input 5 1");
        QTRY_VERIFY(lit(panel, "gridLayoutInput", 5));
        const QString frameBefore = field(panel, "lineEditFrameNo");

        QTest::mousePress(lamp(panel, "gridLayoutOutput", 3), Qt::LeftButton);
        QTest::mouseRelease(lamp(panel, "gridLayoutOutput", 3), Qt::LeftButton);
        QVERIFY(lit(panel, "gridLayoutOutput", 3));
        QCOMPARE(iolb_board_open(QStringLiteral("127.0.0.1:%1").arg(port).toUtf8().constData(), kObserver), ZIRVO_OK);
        QCOMPARE(iolb_read_outport(kObserver, 0), 1u << 3);
        QCOMPARE(iolb_board_close(kObserver), ZIRVO_OK);
        QTRY_VERIFY(lit(panel, "gridLayoutInput", 3)); // wired back by the board
        QVERIFY(field(panel, "lineEditFrameNo") != frameBefore);

        const int comno = panel->comno;
        w.closeTab(0);
        QCOMPARE(w.tabs()->count(), 0);
        QCOMPARE(iolb_board_close(static_cast<uint16_t>(comno)), ZIRVO_ERR_NOT_OPEN);
    }

    void lostBoardShowsDisconnectedAndRecovers()
    {
        MainWindow window;
        MainWindowProbe w{window};
        window.show();
        QVERIFY(w.settle());
        ZIRVOWidget *panel = openConnected(w);
        QVERIFY(panel);
        board.command("drop 3");
        QTRY_COMPARE_WITH_TIMEOUT(connectionText(panel), QString("Disconnected"), 3500);
        QTRY_COMPARE_WITH_TIMEOUT(connectionText(panel), QString("Connected"), 8000);
        board.command("input 9 1");
        QTRY_VERIFY(lit(panel, "gridLayoutInput", 9));
        w.closeTab(0);
    }

    // A refused Open gives its board number back: after twenty of them the live
    // board opens under number 0, as it would first.
    void refusedOpensTakeNoNumber()
    {
        MainWindow window;
        MainWindowProbe w{window};
        window.show();
        QVERIFY(w.settle());
        w.selector()->setEditText(QStringLiteral("127.0.0.1"));
        for (int i = 0; i < 20; ++i) {
            w.port()->setText(QString::number(freeLoopbackPort()));
            const QList<SeenBox> boxes = answerBoxes([&] { w.click("pushButtonOpen"); });
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(boxes[0].text,
                     QString("Error Code(2):Failed to open board: The port does not exist or is already in use"));
        }
        QCOMPARE(openInWindow(w).size(), 0);
        QCOMPARE(w.tabs()->count(), 1);
        QCOMPARE(w.tabs()->tabText(0), QString("0-127.0.0.1"));
        QTRY_COMPARE(connectionText(window.findChild<ZIRVOWidget *>()), QString("Connected"));
        w.closeTab(0);
    }

    // While the board is away the library refuses writes: the clicked lamp turns
    // back and the library's message shows; once it is back the click works.
    void refusedWriteTurnsTheLampBack()
    {
        MainWindow window;
        MainWindowProbe w{window};
        window.show();
        QVERIFY(w.settle());
        ZIRVOWidget *panel = openConnected(w);
        QVERIFY(panel);
        LedWidget *output5 = lamp(panel, "gridLayoutOutput", 5);
        LedWidget *output0 = lamp(panel, "gridLayoutOutput", 0);
        QVERIFY(!output5->isChecked());

        board.command("drop 3");
        QTRY_COMPARE_WITH_TIMEOUT(connectionText(panel), QString("Disconnected"), 3500);
        QList<SeenBox> boxes = press(output5);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QString("Operation failed"));
        QVERIFY2(isBoardErrorText(boxes[0].text), qPrintable(boxes[0].text));
        QVERIFY(!output5->isChecked());

        auto *delayed = panel->findChild<QCheckBox *>(QStringLiteral("checkBoxIO0Delay"));
        delayed->click();
        boxes = press(output0);
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(isBoardErrorText(boxes[0].text), qPrintable(boxes[0].text));
        QVERIFY(!output0->isChecked());
        QCOMPARE(answerBoxes([delayed] { delayed->click(); }).size(), 0); // nothing was switched on to undo

        QTRY_COMPARE_WITH_TIMEOUT(connectionText(panel), QString("Connected"), 8000);
        QCOMPARE(press(output5).size(), 0);
        QVERIFY(output5->isChecked());
        QCOMPARE(iolb_board_open(QStringLiteral("127.0.0.1:%1").arg(port).toUtf8().constData(), kObserver), ZIRVO_OK);
        QVERIFY(iolb_read_outport(kObserver, 0) & (1u << 5));
        QCOMPARE(press(output5).size(), 0);
        QCOMPARE(iolb_read_outport(kObserver, 0) & (1u << 5), 0u);
        QCOMPARE(iolb_board_close(kObserver), ZIRVO_OK);
        w.closeTab(0);
    }

    // The board stays connected but refuses the write: the lamp turns back and
    // the board's own code is shown, for a click and for the delayed output.
    void writeTheBoardRefusesTurnsTheLampBack()
    {
        MainWindow window;
        MainWindowProbe w{window};
        window.show();
        QVERIFY(w.settle());
        ZIRVOWidget *panel = openConnected(w);
        QVERIFY(panel);
        LedWidget *output5 = lamp(panel, "gridLayoutOutput", 5);
        LedWidget *output0 = lamp(panel, "gridLayoutOutput", 0);

        board.command("fail write 22 1");
        board.command("fail delay-off 21 1");
        board.command("input 30 1"); // an input without an output; shown once the faults above are in place
        QTRY_VERIFY(lit(panel, "gridLayoutInput", 30));
        QList<SeenBox> boxes = press(output5);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QString("Operation failed"));
        QCOMPARE(boxes[0].text, boardErrorText(ZIRVO_ERR_WRITE));
        QVERIFY(!output5->isChecked());

        auto *delayed = panel->findChild<QCheckBox *>(QStringLiteral("checkBoxIO0Delay"));
        delayed->click();
        boxes = press(output0);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, boardErrorText(ZIRVO_ERR_NOT_READY));
        QVERIFY(!output0->isChecked());
        QCOMPARE(answerBoxes([delayed] { delayed->click(); }).size(), 0);
        QCOMPARE(connectionText(panel), QString("Connected"));

        QCOMPARE(press(output5).size(), 0); // the faults were for one call each
        QVERIFY(output5->isChecked());
        QTRY_VERIFY(lit(panel, "gridLayoutInput", 5)); // wired back by the board's loopback
        QCOMPARE(press(output5).size(), 0);
        QTRY_VERIFY(!lit(panel, "gridLayoutInput", 5));
        board.command("input 30 0");
        w.closeTab(0);
    }

    // The board is replaced while the link is down: another card type and
    // firmware on the same port, and other lines. Seen again, it is shown as
    // it is now, although no event told of the line that went off meanwhile.
    void boardBackIsShownAsItIsNow()
    {
        const QString address = QStringLiteral("127.0.0.1:%1").arg(freeLoopbackPort());
        const quint16 ownPort = static_cast<quint16>(address.section(QLatin1Char(':'), 1).toUInt());
        VboardProcess first;
        QVERIFY(first.start({"--net", address, "--card-type", "6", "--firmware", "12"}));
        MainWindow window;
        MainWindowProbe w{window};
        window.show();
        QVERIFY(w.settle());
        ZIRVOWidget *panel = openConnected(w, ownPort);
        QVERIFY(panel);
        first.command("input 9 1");
        QTRY_VERIFY(lit(panel, "gridLayoutInput", 9));
        auto *pulserStart = panel->findChild<QPushButton *>(QStringLiteral("pushButtonPulserStart"));
        QVERIFY(pulserStart->isEnabled());

        first.kill();
        QTRY_COMPARE_WITH_TIMEOUT(connectionText(panel), QString("Disconnected"), 3500);
        VboardProcess second;
        QVERIFY(second.start({"--net", address, "--card-type", "255", "--firmware", "10"}));
        QTRY_COMPARE_WITH_TIMEOUT(field(panel, "lineEditCardType"), QString("I/O_MAXADC"), 8000);
        QCOMPARE(field(panel, "lineEditFirmwareVer"), QString("10"));
        QCOMPARE(connectionText(panel), QString("Connected"));
        QCOMPARE(panel->findChild<QComboBox *>(QStringLiteral("comboBoxGroupNo"))->count(), 5);
        QVERIFY(!lit(panel, "gridLayoutInput", 9));
        QVERIFY(lamp(panel, "gridLayoutOutput", 31)->isVisible());
        QVERIFY(!pulserStart->isEnabled()); // firmware 10 runs no pulse generators
        second.command("input 2 1");
        QTRY_VERIFY(lit(panel, "gridLayoutInput", 2));
        w.closeTab(0);
    }

    void openWithoutBoardShowsTheLibraryMessage()
    {
        MainWindow window;
        MainWindowProbe w{window};
        window.show();
        QVERIFY(w.settle());
        w.selector()->setEditText(QStringLiteral("127.0.0.1"));
        w.port()->setText(QString::number(freeLoopbackPort()));
        const QList<SeenBox> boxes = answerBoxes([&] { w.click("pushButtonOpen"); });
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QString("Failed to open"));
        QCOMPARE(boxes[0].text,
                 QString("Error Code(2):Failed to open board: The port does not exist or is already in use"));
        QCOMPARE(w.tabs()->count(), 0);
    }
};

QTEST_MAIN(MainWindowRealTest)
#include "tst_mainwindow_real.moc"
