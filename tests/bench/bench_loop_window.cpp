// The network window with the loop output test running at 0 ms against a
// virtual board: how many steps it makes and whether the window stays usable.
//   loop_window interval_ms=0 steps_per_s=… timer_ticks_per_s=… longest_stall_ms=… events_shown=…
// timer_ticks_per_s counts a 10 ms timer (100 when the window is fully served);
// events_shown tells whether input changes still reach the lamps meanwhile.
#include "loopbackport.h"
#include "mainwindow.h"
#include "vboardprocess.h"
#include "zirvowidget.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    qRegisterMetaType<std::shared_ptr<std::atomic<bool>>>("std::shared_ptr<std::atomic<bool>>");

    const quint16 port = freeLoopbackPort();
    VboardProcess board;
    if (!board.start({"--net", QStringLiteral("127.0.0.1:%1").arg(port), "--inputs", "count", "--rate", "50"})) {
        std::printf("loop_window error=virtual_board_did_not_start\n");
        return 1;
    }
    MainWindow window;
    window.show();
    QTest::qWait(1500);
    window.findChild<QComboBox *>(QStringLiteral("comboBoxIP"))->setEditText(QStringLiteral("127.0.0.1"));
    window.findChild<QLineEdit *>(QStringLiteral("lineEditPort"))->setText(QString::number(port));
    window.findChild<QPushButton *>(QStringLiteral("pushButtonOpen"))->click();
    auto *panel = window.findChild<ZIRVOWidget *>();
    if (!panel) {
        std::printf("loop_window error=open_failed\n");
        return 1;
    }
    auto *frame = panel->findChild<QLineEdit *>(QStringLiteral("lineEditFrameNo"));
    panel->findChild<QLineEdit *>(QStringLiteral("lineEditSpanTime"))->setText(QStringLiteral("0"));
    panel->findChild<QPushButton *>(QStringLiteral("pushButtonCycleOutput"))->click();

    int ticks = 0;
    int framesSeen = 0;
    qint64 longest = 0;
    QString lastFrame = frame->text();
    QElapsedTimer sinceTick;
    sinceTick.start();
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ++ticks;
        longest = std::max(longest, sinceTick.restart());
        if (frame->text() != lastFrame) {
            lastFrame = frame->text();
            ++framesSeen;
        }
    });
    tick.start(10);
    const int seconds = 3;
    QTest::qWait(seconds * 1000);
    tick.stop();
    const int steps = panel->findChild<QLineEdit *>(QStringLiteral("lineEditTotalCount"))->text().toInt();
    std::printf("loop_window interval_ms=0 steps_per_s=%d timer_ticks_per_s=%d longest_stall_ms=%lld events_shown=%d\n",
                steps / seconds, ticks / seconds, longest, framesSeen);
    return 0;
}
