// Event path benchmark: N board panels in tabs, as the main window shows them,
// fed by one library thread per board at a given event rate. Prints one line
// per case:
//   event_path boards=N rate=R log=on|off events_per_s=… repaints_per_s_per_board=…
//     latency_p50_ms=… latency_p99_ms=… gui_cpu_pct=… rss_growth_kb=… gui_us_per_event=…
// Latency runs from the library's callback to the end of the screen update that
// shows that event's words (or newer ones) on the visible panel. rate=0 means
// as fast as the library threads can go. Exits non-zero when a panel does not
// show the last event's words at the end. Each case runs with the panels' event
// records off and on, one after the other, so that the difference of
// gui_us_per_event is what recording costs the window's thread. A last line
//   event_record rows_limit=… events=… ns_per_event=…
// times the record alone, full and dropping its oldest rows.
#include "eventrecord.h"
#include "panelprobe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QTabWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int ringBits = 18;
constexpr uint32_t ringMask = (1u << ringBits) - 1;

qint64 nowNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

// Runs the event loop as a program does. QTest::qWait would sleep 10 ms between
// its passes over the queue, which adds up to 10 ms to every measured latency.
void runEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

qint64 guiThreadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

long residentKb()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// What one board's library thread sent: the send time of each sequence number.
struct BoardFeed {
    std::vector<std::atomic<qint64>> sentAt = std::vector<std::atomic<qint64>>(1u << ringBits);
    std::atomic<uint32_t> lastSeq{0};
};

// The window; after each screen update it reads which event the visible panel shows.
class Window : public QTabWidget
{
public:
    std::function<void()> afterUpdate;

protected:
    bool event(QEvent *e) override
    {
        const bool handled = QTabWidget::event(e);
        if (e->type() == QEvent::UpdateRequest && afterUpdate)
            afterUpdate();
        return handled;
    }
};

struct Result {
    double eventsPerS, repaintsPerSPerBoard, p50Ms, p99Ms, guiCpuPct;
    long rssGrowthKb;
    bool lastWordsShown;
    double guiUsPerEvent;
};

void feed(int comno, int rate, std::atomic<bool> &stop, BoardFeed &board)
{
    uint32_t seq = 0;
    auto next = Clock::now();
    const int perMs = std::max(1, rate / 1000);
    while (!stop) {
        for (int i = 0; i < (rate ? perMs : 64); ++i) {
            ++seq;
            board.sentAt[seq & ringMask].store(nowNs(), std::memory_order_relaxed);
            board.lastSeq.store(seq, std::memory_order_release);
            fakeboard::deliverEvent(comno, 0, seq, ~seq, 0, 0, static_cast<uint8_t>(seq));
        }
        if (rate) {
            next += std::chrono::microseconds(1000);
            std::this_thread::sleep_until(next);
        }
    }
}

Result runCase(int boards, int rate, bool log, int seconds)
{
    fakeboard::reset();
    std::vector<std::unique_ptr<BoardFeed>> feeds;
    for (int b = 0; b < boards; ++b)
        feeds.push_back(std::make_unique<BoardFeed>());
    Window window;
    std::vector<ZIRVOWidget *> panels;
    std::vector<int> frameChanges(boards, 0);
    for (int b = 0; b < boards; ++b) {
        auto *panel = new ZIRVOWidget(b, &window);
        panel->eventLog().setRecording(log);
        window.addTab(panel, QString::number(b));
        panels.push_back(panel);
        QObject::connect(PanelProbe{*panel}.child<QLineEdit>("lineEditFrameNo"), &QLineEdit::textChanged,
                         [&frameChanges, b] { ++frameChanges[b]; });
    }
    window.resize(840, 500);
    window.show();
    runEventLoop(200);

    std::vector<double> latenciesMs;
    latenciesMs.reserve(1 << 20);
    uint32_t lastShown = 0;
    window.afterUpdate = [&] {
        const qint64 end = nowNs();
        auto *visible = static_cast<ZIRVOWidget *>(window.currentWidget());
        const uint32_t shown = PanelProbe{*visible}.inputLamps();
        BoardFeed &board = *feeds[visible->comno];
        for (uint32_t seq = std::max(lastShown + 1, shown > ringMask ? shown - ringMask : 1u); seq <= shown && shown != lastShown; ++seq)
            latenciesMs.push_back((end - board.sentAt[seq & ringMask].load(std::memory_order_relaxed)) / 1e6);
        if (shown > lastShown)
            lastShown = shown;
    };
    std::fill(frameChanges.begin(), frameChanges.end(), 0);

    const long rssBefore = residentKb();
    const qint64 cpuBefore = guiThreadCpuNs();
    QElapsedTimer wall;
    wall.start();
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int b = 0; b < boards; ++b)
        threads.emplace_back(feed, b, rate, std::ref(stop), std::ref(*feeds[b]));
    runEventLoop(seconds * 1000);
    stop = true;
    for (std::thread &t : threads)
        t.join();
    const double elapsedS = wall.nsecsElapsed() / 1e9;
    runEventLoop(100);   // the last events' repaint
    const qint64 cpu = guiThreadCpuNs() - cpuBefore;
    const double busyS = wall.nsecsElapsed() / 1e9;
    const long rssAfter = residentKb();
    window.afterUpdate = nullptr;

    quint64 events = 0;
    int repaints = 0;
    for (int b = 0; b < boards; ++b) {
        events += feeds[b]->lastSeq;
        repaints += frameChanges[b];
    }
    bool lastWordsShown = true;
    for (int b = 0; b < boards; ++b) {
        window.setCurrentIndex(b);
        QCoreApplication::processEvents();
        const uint32_t last = feeds[b]->lastSeq;
        PanelProbe probe{*panels[b]};
        lastWordsShown = lastWordsShown && probe.inputLamps() == last && probe.outputLamps() == ~last;
    }

    std::sort(latenciesMs.begin(), latenciesMs.end());
    const auto percentile = [&](double p) {
        return latenciesMs.empty() ? -1.0 : latenciesMs[std::min(latenciesMs.size() - 1, size_t(p * latenciesMs.size()))];
    };
    return {events / elapsedS, repaints / elapsedS / boards, percentile(0.5), percentile(0.99),
            100.0 * cpu / 1e9 / busyS, rssAfter - rssBefore, lastWordsShown, events ? cpu / 1e3 / events : 0};
}

// The record alone on the calling thread: events that switch one or two lines,
// as a busy board sends them, into a record that is full from the start.
void recordAlone()
{
    constexpr int events = 4000000;
    EventRecord record;
    uint32_t inputs = 0;
    const auto feedOne = [&](uint32_t i) {
        const uint32_t last = inputs;
        inputs ^= (i % 3 == 0) ? 0x3u << (i % 30) : 1u << (i % 32);
        record.recordEvent(static_cast<quint16>(i % 5), inputs, 0, last, 0, static_cast<quint8>(i));
    };
    for (uint32_t i = 0; i < uint32_t(EventRecord::defaultRowLimit); ++i)
        feedOne(i);
    const qint64 start = nowNs();
    for (uint32_t i = 0; i < uint32_t(events); ++i)
        feedOne(i);
    const double ns = double(nowNs() - start) / events;
    std::printf("event_record rows_limit=%d events=%d ns_per_event=%.1f\n", record.rowLimit(), events, ns);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int seconds = qEnvironmentVariableIsSet("BENCH_SECONDS") ? qEnvironmentVariableIntValue("BENCH_SECONDS") : 3;
    // "bench_event_path BOARDS RATE [on|off]" runs that one case, e.g. under a profiler.
    std::vector<int> boardCounts{1, 16}, rates{1000, 10000, 0};
    std::vector<bool> logs{false, true};
    if (argc >= 3) {
        boardCounts = {std::atoi(argv[1])};
        rates = {std::atoi(argv[2])};
    }
    if (argc >= 4)
        logs = {std::strcmp(argv[3], "off") != 0};
    bool allShown = true;
    for (int boards : boardCounts) {
        for (int rate : rates) {
            for (bool log : logs) {
                const Result r = runCase(boards, rate, log, seconds);
                std::printf("event_path boards=%d rate=%d log=%s events_per_s=%.0f repaints_per_s_per_board=%.1f "
                            "latency_p50_ms=%.2f latency_p99_ms=%.2f gui_cpu_pct=%.1f rss_growth_kb=%ld "
                            "gui_us_per_event=%.3f\n",
                            boards, rate, log ? "on" : "off", r.eventsPerS, r.repaintsPerSPerBoard, r.p50Ms, r.p99Ms,
                            r.guiCpuPct, r.rssGrowthKb, r.guiUsPerEvent);
                std::fflush(stdout);
                if (!r.lastWordsShown) {
                    std::fprintf(stderr, "event_path boards=%d rate=%d log=%s: lamps do not show the last event\n",
                                 boards, rate, log ? "on" : "off");
                    allShown = false;
                }
            }
        }
    }
    if (argc < 3)
        recordAlone();
    return allShown ? 0 : 1;
}
