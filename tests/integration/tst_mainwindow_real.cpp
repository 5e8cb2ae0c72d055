// The network program's window on the real board library and a virtual board:
// open, identity, live inputs, clicked outputs, connection state, close, and
// board numbers that refused opens give back.
#include "ledbutton.h"
#include "ledwidget.h"
#include "loopbackport.h"
#include "mainwindowprobe.h"
#include "modalanswer.h"
#include "vboardprocess.h"
#include "zirvo_board.h"
#include "zirvowidget.h"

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
    static bool lit(ZIRVOWidget *panel, const char *grid, int i) { return lamp(panel, grid, i)->ledButton->isChecked(); }
    static QString field(ZIRVOWidget *panel, const char *name)
    {
        return panel->findChild<QLineEdit *>(QString::fromLatin1(name))->text();
    }
    static QString connectionText(ZIRVOWidget *panel)
    {
        return panel->findChild<QLabel *>(QStringLiteral("labelIsConnectedTxt"))->text();
    }

    QList<SeenBox> openInWindow(const MainWindowProbe &w)
    {
        w.selector()->setEditText(QStringLiteral("127.0.0.1"));
        w.port()->setText(QString::number(port));
        return answerBoxes([&] { w.click("pushButtonOpen"); });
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
        QCOMPARE(openInWindow(w).size(), 0);
        auto *panel = window.findChild<ZIRVOWidget *>();
        QVERIFY(panel);
        QTRY_COMPARE(connectionText(panel), QString("Connected"));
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
