// Faults with the real network library and virtual boards: a board that goes
// away under a running loop test, a mute board, a board that answers slowly,
// a slow board back from a long outage with lines changed meanwhile, tabs
// opened and closed under a flood of events, and sixteen boards open with a
// seventeenth refused until one of them is closed. The window's longest stall
// is printed, not asserted.
#include "ledwidget.h"
#include "loopbackport.h"
#include "mainwindowprobe.h"
#include "modalanswer.h"
#include "vboardprocess.h"
#include "zirvo_board.h"
#include "zirvowidget.h"

#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

namespace {

// The longest time the event loop went without serving a 10 ms timer.
class StallMeter
{
public:
    StallMeter()
    {
        QObject::connect(&tick, &QTimer::timeout, [this] { longest = std::max(longest, sinceLast.restart()); });
        tick.start(10);
        sinceLast.start();
    }
    qint64 longestMs() const { return longest; }

private:
    QTimer tick;
    QElapsedTimer sinceLast;
    qint64 longest = 0;
};

QString field(QWidget *panel, const char *name)
{
    return panel->findChild<QLineEdit *>(QString::fromLatin1(name))->text();
}

bool inputLit(QWidget *panel, int line)
{
    auto *grid = panel->findChild<QGridLayout *>(QStringLiteral("gridLayoutInput"));
    return qobject_cast<LedWidget *>(grid->itemAtPosition(line / 8, line % 8)->widget())->isChecked();
}

} // namespace

class FaultsRealTest : public QObject
{
    Q_OBJECT

    struct Window {
        MainWindow window;
        MainWindowProbe probe{window};
        Window()
        {
            window.show();
            probe.settle();
        }
        QList<SeenBox> open(quint16 port)
        {
            probe.selector()->setEditText(QStringLiteral("127.0.0.1"));
            probe.port()->setText(QString::number(port));
            return answerBoxes([this] { probe.click("pushButtonOpen"); });
        }
        ZIRVOWidget *panel(int index = 0) const { return qobject_cast<ZIRVOWidget *>(probe.tabs()->widget(index)); }
    };

    static QString served(quint16 port) { return QStringLiteral("127.0.0.1:%1").arg(port); }

private slots:
    void loopTestSurvivesALostBoard()
    {
        VboardProcess board;
        const quint16 port = freeLoopbackPort();
        QVERIFY(board.start({"--net", served(port), "--loopback"}));
        Window w;
        QCOMPARE(w.open(port).size(), 0);
        ZIRVOWidget *panel = w.panel();
        QVERIFY(panel);
        panel->findChild<QLineEdit *>(QStringLiteral("lineEditSpanTime"))->setText(QStringLiteral("10"));
        auto *loop = panel->findChild<QPushButton *>(QStringLiteral("pushButtonCycleOutput"));
        loop->click();
        QTRY_VERIFY(field(panel, "lineEditTotalCount").toInt() > 20);
        QCOMPARE(field(panel, "lineEditFailCount").toInt(), 0);

        StallMeter stalls;
        board.command("drop 3");
        auto *state = panel->findChild<QLabel *>(QStringLiteral("labelIsConnectedTxt"));
        QTRY_COMPARE_WITH_TIMEOUT(state->text(), QString("Disconnected"), 3500);
        QTRY_VERIFY(field(panel, "lineEditFailCount").toInt() > 0);
        QTRY_COMPARE_WITH_TIMEOUT(state->text(), QString("Connected"), 8000);
        const int failedAfterReturn = field(panel, "lineEditFailCount").toInt();
        const int totalAfterReturn = field(panel, "lineEditTotalCount").toInt();
        QTRY_VERIFY(field(panel, "lineEditTotalCount").toInt() > totalAfterReturn + 20);
        QVERIFY(field(panel, "lineEditFailCount").toInt() <= failedAfterReturn + 1);
        qInfo("longest stall of the window while the board was away: %lld ms", stalls.longestMs());
        loop->click();
    }

    // A mute board keeps its connection: the panel shows it lost after the
    // library's silence limit and connected again, without a reopen, once it
    // speaks; a change made meanwhile shows with the next event.
    void muteBoardIsShownLostAndBack()
    {
        VboardProcess board;
        const quint16 port = freeLoopbackPort();
        QVERIFY(board.start({"--net", served(port)}));
        Window w;
        QCOMPARE(w.open(port).size(), 0);
        auto *state = w.panel()->findChild<QLabel *>(QStringLiteral("labelIsConnectedTxt"));
        QTRY_COMPARE(state->text(), QString("Connected"));
        StallMeter stalls;
        board.command("mute");
        QTRY_COMPARE_WITH_TIMEOUT(state->text(), QString("Disconnected"), 4000);
        board.command("input 3 1");
        board.command("unmute");
        QTRY_COMPARE_WITH_TIMEOUT(state->text(), QString("Connected"), 4000);
        board.command("input 4 1");
        QTRY_COMPARE(field(w.panel(), "lineEditFrameNo"), QString("2"));
        QCOMPARE(w.probe.tabs()->count(), 1);
        qInfo("longest stall of the window with a mute board: %lld ms", stalls.longestMs());
    }

    void slowBoardNeverFreezesTheWindowForLong()
    {
        VboardProcess board;
        const quint16 port = freeLoopbackPort();
        QVERIFY(board.start({"--net", served(port)}));
        Window w;
        QCOMPARE(w.open(port).size(), 0);
        StallMeter stalls;
        board.command("slow 2000");
        ZIRVOWidget *panel = w.panel();
        auto *state = panel->findChild<QLabel *>(QStringLiteral("labelIsConnectedTxt"));
        QTRY_COMPARE_WITH_TIMEOUT(state->text(), QString("Disconnected"), 4000);
        board.command("slow 0");
        QTRY_COMPARE_WITH_TIMEOUT(state->text(), QString("Connected"), 8000);
        qInfo("longest stall of the window with a slow board: %lld ms", stalls.longestMs());
    }

    // A board answering in 150 ms comes back after 6 s away: the tab shows it
    // connected again, for good, with the input that changed while it was away.
    void slowBoardBackFromALongOutageIsShownAsItIs()
    {
        VboardProcess board;
        const quint16 port = freeLoopbackPort();
        QVERIFY(board.start({"--net", served(port)}));
        Window w;
        QCOMPARE(w.open(port).size(), 0);
        ZIRVOWidget *panel = w.panel();
        auto *state = panel->findChild<QLabel *>(QStringLiteral("labelIsConnectedTxt"));
        QTRY_COMPARE(state->text(), QString("Connected"));
        QVERIFY(!inputLit(panel, 4));

        board.command("slow 150");
        board.command("drop 6");
        QTRY_COMPARE_WITH_TIMEOUT(state->text(), QString("Disconnected"), 3500);
        board.command("input 4 1");
        QTRY_COMPARE_WITH_TIMEOUT(state->text(), QString("Connected"), 12000);
        QTRY_VERIFY(inputLit(panel, 4));
        for (int second = 0; second < 3; ++second) {
            QTest::qWait(1000);
            QCOMPARE(state->text(), QString("Connected"));
        }
    }

    void tabsOpenAndCloseUnderAFloodOfEvents()
    {
        VboardProcess board;
        const quint16 port = freeLoopbackPort();
        QVERIFY(board.start({"--net", served(port), "--inputs", "random", "--rate", "10000"}));
        Window w;
        for (int cycle = 0; cycle < 100; ++cycle) {
            QCOMPARE(w.open(port).size(), 0);
            QCOMPARE(w.probe.tabs()->count(), 1);
            QTest::qWait(5);
            w.probe.closeTab(0);
            QCOMPARE(w.probe.tabs()->count(), 0);
        }
        QCOMPARE(w.open(port).size(), 0);
        QTRY_VERIFY(field(w.panel(), "lineEditFrameNo").toInt() != 0); // events still reach a panel
    }

    void sixteenBoardsOpenAndTheSeventeenthIsRefused()
    {
        QStringList options;
        for (int i = 0; i < 17; ++i)
            options << "--net" << served(0); // each endpoint takes a port of its own
        VboardProcess boards;
        QVERIFY(boards.start(options, 17));
        Window w;
        for (int i = 0; i < 16; ++i)
            QCOMPARE(w.open(boards.netPort(i)).size(), 0);
        QCOMPARE(w.probe.tabs()->count(), 16);
        const QList<SeenBox> refused = w.open(boards.netPort(16));
        QCOMPARE(refused.size(), 1);
        QCOMPARE(refused[0].title, QString("Failed to open"));
        QCOMPARE(refused[0].text,
                 QString("Error Code(1):The value of comno exceeds the maximum number of boards 0<=comno<=15"));
        QCOMPARE(w.probe.tabs()->count(), 16);

        // Closing one gives its number to the seventeenth; the others keep theirs.
        w.probe.closeTab(3);
        QCOMPARE(w.open(boards.netPort(16)).size(), 0);
        QCOMPARE(w.probe.tabs()->count(), 16);
        QCOMPARE(w.probe.tabs()->tabText(15), QString("3-127.0.0.1"));
        for (int i = 0; i < 15; ++i)
            QCOMPARE(w.panel(i)->comno, i < 3 ? i : i + 1);
        boards.command("input 1 1");
        for (int i = 0; i < 16; ++i) {
            w.probe.tabs()->setCurrentIndex(i); // a panel behind another tab shows nothing new
            QTRY_COMPARE(field(w.panel(i), "lineEditFrameNo"), QString("1"));
        }
    }
};

QTEST_MAIN(FaultsRealTest)
#include "tst_faults_real.moc"
