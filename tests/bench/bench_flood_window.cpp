// The network program's window on a virtual board that sends a million input
// events a second, with the loop output test running (at the panel's default
// interval, or INTERVAL_MS given as the argument) for BENCH_SECONDS (10 by
// default). Prints one line:
//   flood_window rate=… interval_ms=… seconds=… loop_steps=… loop_failures=… requests=…
//     requests_late=… request_p99_ms=… request_max_ms=… rss_start_kb=… rss_growth_kb=…
//     rss_max_growth_kb=… shows_connected=yes|no connected_pct=… events_shown_per_s=…
//     timer_late_max_ms=…
// requests are the loop test's reads and writes; a late one took longer than
// the library's request timeout or gave a timeout result. rss_start_kb is the
// window's memory with the board open, before the test starts. shows_connected
// is what the panel shows at the end, connected_pct the share of the run it
// showed "Connected". The board library is the one the loader finds: this
// build's, or another through LD_LIBRARY_PATH.
#include "benchtiming.h"
#include "boardconnection.h"
#include "mainwindow.h"
#include "vboardprocess.h"
#include "zirvo_board.h"
#include "zirvowidget.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <dlfcn.h>
#include <fstream>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kFloodRate = 1000000;

// Every read and write the window makes: how long it took and whether it timed out.
struct RequestTimes {
    std::vector<double> ms;
    int late = 0;
    bool counting = false;

    void add(double took, bool timedOut)
    {
        if (!counting)
            return;
        ms.push_back(took);
        if (timedOut || took >= zirvo::timeouts::kRequestMs)
            ++late;
    }
} requests;

template <typename Function>
Function libraryFunction(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

double msSince(const QElapsedTimer &timer) { return timer.nsecsElapsed() / 1e6; }

long residentKb()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

} // namespace

// The window's calls pass through here on their way into the library.
extern "C" int32_t iolb_read_outbit(uint16_t comno, uint16_t bitno)
{
    static const auto library = libraryFunction<decltype(&iolb_read_outbit)>("iolb_read_outbit");
    QElapsedTimer took;
    took.start();
    const int32_t level = library(comno, bitno);
    requests.add(msSince(took), false);
    return level;
}

extern "C" int32_t iolb_write_outbit(uint16_t comno, uint16_t bitno, uint8_t level)
{
    static const auto library = libraryFunction<decltype(&iolb_write_outbit)>("iolb_write_outbit");
    QElapsedTimer took;
    took.start();
    const int32_t result = library(comno, bitno, level);
    requests.add(msSince(took), result == ZIRVO_ERR_WRITE_TIMEOUT || result == ZIRVO_ERR_TIMEOUT);
    return result;
}

int main(int argc, char *argv[])
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    qRegisterMetaType<std::shared_ptr<std::atomic<bool>>>("std::shared_ptr<std::atomic<bool>>");
    const int seconds = benchSeconds(10);

    VboardProcess board;
    if (!board.start({"--net", QStringLiteral("127.0.0.1:0,inputs=random,rate=%1").arg(kFloodRate)})) {
        std::printf("flood_window error=virtual_board_did_not_start\n");
        return 1;
    }
    MainWindow window;
    window.show();
    QTest::qWait(500);
    window.findChild<QComboBox *>(QStringLiteral("comboBoxIP"))->setEditText(QStringLiteral("127.0.0.1"));
    window.findChild<QLineEdit *>(QStringLiteral("lineEditPort"))->setText(QString::number(board.netPort()));
    window.findChild<QPushButton *>(QStringLiteral("pushButtonOpen"))->click();
    auto *panel = window.findChild<ZIRVOWidget *>();
    if (!panel) {
        std::printf("flood_window error=open_failed\n");
        return 1;
    }
    QTest::qWait(1000);
    auto *frame = panel->findChild<QLineEdit *>(QStringLiteral("lineEditFrameNo"));
    auto *connectedText = panel->findChild<QLabel *>(QStringLiteral("labelIsConnectedTxt"));
    auto *span = panel->findChild<QLineEdit *>(QStringLiteral("lineEditSpanTime"));
    if (argc > 1)
        span->setText(QString::fromLocal8Bit(argv[1]));
    const int intervalMs = span->text().toInt();
    const QString connectedWord = QCoreApplication::translate("ZIRVOWidget", "Connected");

    const long rssStart = residentKb();
    long rssMax = rssStart;
    int framesSeen = 0, samples = 0, connectedSamples = 0;
    QString lastFrame = frame->text();
    double timerLateMaxMs = 0;
    QElapsedTimer sinceTick;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        timerLateMaxMs = std::max(timerLateMaxMs, msSince(sinceTick) - tick.interval());
        sinceTick.restart();
        if (frame->text() != lastFrame) {
            lastFrame = frame->text();
            ++framesSeen;
        }
        ++samples;
        connectedSamples += connectedText->text() == connectedWord ? 1 : 0;
        rssMax = std::max(rssMax, residentKb());
    });
    requests.counting = true;
    auto *loopButton = panel->findChild<QPushButton *>(QStringLiteral("pushButtonCycleOutput"));
    loopButton->click();
    sinceTick.start();
    tick.start(10);
    QTest::qWait(seconds * 1000);
    tick.stop();
    loopButton->click(); // stops the test and shows its counts
    requests.counting = false;
    const long rssEnd = residentKb();
    const int steps = panel->findChild<QLineEdit *>(QStringLiteral("lineEditTotalCount"))->text().toInt();
    const int failures = panel->findChild<QLineEdit *>(QStringLiteral("lineEditFailCount"))->text().toInt();
    std::sort(requests.ms.begin(), requests.ms.end());
    const auto percentile = [](double p) {
        return requests.ms.empty() ? -1.0
                                   : requests.ms[std::min(requests.ms.size() - 1, size_t(p * requests.ms.size()))];
    };
    std::printf("flood_window rate=%d interval_ms=%d seconds=%d loop_steps=%d loop_failures=%d requests=%zu "
                "requests_late=%d request_p99_ms=%.1f request_max_ms=%.1f rss_start_kb=%ld rss_growth_kb=%ld "
                "rss_max_growth_kb=%ld shows_connected=%s connected_pct=%.0f events_shown_per_s=%.1f "
                "timer_late_max_ms=%.1f\n",
                kFloodRate, intervalMs, seconds, steps, failures, requests.ms.size(), requests.late, percentile(0.99),
                requests.ms.empty() ? -1.0 : requests.ms.back(), rssStart, rssEnd - rssStart, rssMax - rssStart,
                connectedText->text() == connectedWord ? "yes" : "no",
                samples ? 100.0 * connectedSamples / samples : 0.0, double(framesSeen) / seconds, timerLateMaxMs);
    std::fflush(stdout);
    return 0;
}
