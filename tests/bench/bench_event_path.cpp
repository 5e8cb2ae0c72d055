// Event path benchmark: N board panels in tabs, as the main window shows them,
// fed by a board library at a given event rate. Two builds of it:
//   bench_event_path      the recording fake, one thread per board calling back
//                         (rate 0: as fast as those threads can go);
//   bench_event_path_net  the network library against virtual boards on
//                         loopback, inputs at random (rate 0: the highest the
//                         virtual board offers).
// Prints one line per case:
//   event_path boards=N rate=R log=on|off library=fake|net events_per_s=… repaints_per_s_per_board=…
//     latency_p50_ms=… latency_p99_ms=… gui_cpu_pct=… rss_growth_kb=… gui_us_per_event=…
//     process_cpu_pct=… timer_late_max_ms=… last_words_shown=yes|no seconds=… [open_attempts=…]
// Latency runs from the library's call of the panel's callback to the end of
// the screen update that shows that event's words (or newer ones) on the
// visible panel (-1 when no update showed an event of the run). gui_cpu_pct
// is the window thread's share of a core, process_cpu_pct that of the whole
// program with the library's threads. repaints_per_s_per_board counts the
// screen updates of the panel in front; panels behind other tabs draw nothing
// until they are shown.
// timer_late_max_ms is how late a 10 ms timer of the window fired at worst;
// open_attempts (network) how many opens the 16 streaming boards took.
// At the end the events are stopped, each panel is brought to the front and
// must show the last words its callback got (last_words_shown; the program then exits non-zero).
// Each case runs with the panels' event records off and on, one after the
// other, so that the difference of gui_us_per_event is what recording costs
// the window's thread. The fake build's last line
//   event_record rows_limit=… events=… ns_per_event=…
// times the record alone, full and dropping its oldest rows.
// BENCH_SECONDS sets the time of each case (3 s by default).
#include "benchtiming.h"
#include "eventrecord.h"
#include "eventsource.h"
#include "ledbutton.h"
#include "ledwidget.h"
#include "zirvowidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGridLayout>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <unistd.h>

namespace {

// Runs the event loop until everything posted so far has been handled.
void drainPostedEvents()
{
    QEventLoop loop;
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    loop.exec();
}

long residentKb()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// What a panel shows: the words of its lamps and its frame number.
DeliveredEvents::Words shownWords(ZIRVOWidget &panel)
{
    const auto litWord = [&panel](const char *grid) {
        auto *layout = panel.findChild<QGridLayout *>(QString::fromLatin1(grid));
        uint32_t word = 0;
        for (int i = 0; i < 32; ++i) {
            auto *lamp = qobject_cast<LedWidget *>(layout->itemAtPosition(i / 8, i % 8)->widget());
            if (lamp->ledButton->isChecked())
                word |= 1u << i;
        }
        return word;
    };
    const uint32_t frame = panel.findChild<QLineEdit *>(QStringLiteral("lineEditFrameNo"))->text().toUInt();
    return {litWord("gridLayoutInput"), litWord("gridLayoutOutput"), static_cast<uint8_t>(frame)};
}

// Lamps beyond the board's lines stay dark whatever the words say.
uint32_t visibleBits(int count) { return count >= 32 ? ~0u : (1u << count) - 1; }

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
    QString error;
    double eventsPerS = 0, repaintsPerSPerBoard = 0, p50Ms = 0, p99Ms = 0, guiCpuPct = 0;
    long rssGrowthKb = 0;
    bool lastWordsShown = false;
    double guiUsPerEvent = 0, processCpuPct = 0, timerLateMaxMs = 0;
    int openAttempts = -1;
};

quint64 deliveredSum(EventSource &source, int boards)
{
    quint64 sum = 0;
    for (int b = 0; b < boards; ++b)
        sum += source.delivered(b).lastSeq();
    return sum;
}

// Runs the loop until no event has reached a callback for quietMs (at most limitMs).
void waitForQuiet(EventSource &source, int boards, int quietMs, int limitMs)
{
    QElapsedTimer total, quiet;
    total.start();
    quiet.start();
    quint64 seen = deliveredSum(source, boards);
    while (quiet.elapsed() < quietMs && total.elapsed() < limitMs) {
        runEventLoop(20);
        const quint64 now = deliveredSum(source, boards);
        if (now != seen) {
            seen = now;
            quiet.restart();
        }
    }
}

Result runCase(int boards, int rate, bool log, int seconds)
{
    Result result;
    std::unique_ptr<EventSource> source = makeEventSource();
    const QString error = source->open(boards, rate);
    result.openAttempts = source->openAttempts();
    if (!error.isEmpty()) {
        result.error = error;
        return result;
    }
    DeliveredEvents &watched = source->delivered(0);
    watched.watch();

    Window window;
    std::vector<ZIRVOWidget *> panels;
    std::vector<int> frameChanges(boards, 0);
    for (int b = 0; b < boards; ++b) {
        auto *panel = new ZIRVOWidget(b, &window);
        panel->eventLog().setRecording(log);
        window.addTab(panel, QString::number(b));
        panels.push_back(panel);
        QObject::connect(panel->findChild<QLineEdit *>(QStringLiteral("lineEditFrameNo")), &QLineEdit::textChanged,
                         [&frameChanges, b] { ++frameChanges[b]; });
    }
    window.resize(840, 500);
    window.show();
    runEventLoop(200);

    std::vector<double> latenciesMs;
    latenciesMs.reserve(1 << 20);
    uint32_t lastShown = 0;
    auto *visible = static_cast<ZIRVOWidget *>(window.currentWidget());
    window.afterUpdate = [&] {
        const qint64 end = benchNowNs();
        const uint32_t shown = watched.find(lastShown, shownWords(*visible));
        if (shown == 0)
            return;
        for (uint32_t seq =
                 std::max(lastShown + 1, shown > DeliveredEvents::ringMask ? shown - DeliveredEvents::ringMask : 1u);
             seq <= shown; ++seq)
            latenciesMs.push_back((end - watched.arrivedNs(seq)) / 1e6);
        lastShown = shown;
    };
    std::fill(frameChanges.begin(), frameChanges.end(), 0);

    double timerLateMaxMs = 0;
    QElapsedTimer sinceTick;
    QTimer tick(&window);
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        timerLateMaxMs = std::max(timerLateMaxMs, sinceTick.nsecsElapsed() / 1e6 - tick.interval());
        sinceTick.restart();
    });

    // Events that came while the panels were being made count from here on only.
    lastShown = watched.lastSeq();
    const quint64 eventsBefore = deliveredSum(*source, boards);
    const long rssBefore = residentKb();
    const qint64 cpuBefore = cpuNs(CLOCK_THREAD_CPUTIME_ID);
    const qint64 processCpuBefore = cpuNs(CLOCK_PROCESS_CPUTIME_ID);
    QElapsedTimer wall;
    wall.start();
    sinceTick.start();
    tick.start(10);
    source->start();
    runEventLoop(seconds * 1000);
    source->stop();
    tick.stop();
    const double elapsedS = wall.nsecsElapsed() / 1e9;
    const quint64 events = deliveredSum(*source, boards) - eventsBefore;
    runEventLoop(100); // the last events' repaint
    const qint64 cpu = cpuNs(CLOCK_THREAD_CPUTIME_ID) - cpuBefore;
    const qint64 processCpu = cpuNs(CLOCK_PROCESS_CPUTIME_ID) - processCpuBefore;
    const double busyS = wall.nsecsElapsed() / 1e9;
    const long rssAfter = residentKb();
    window.afterUpdate = nullptr;
    // Panels behind other tabs draw nothing until they are shown: the screen
    // updates are those of the panel in front.
    const int repaints = frameChanges[window.currentIndex()];

    // Whatever is still on its way: the library's last callbacks, the queue
    // behind them, the repaint after them.
    waitForQuiet(*source, boards, 300, 5000);
    drainPostedEvents();
    runEventLoop(100);
    result.lastWordsShown = true;
    for (int b = 0; b < boards; ++b) {
        window.setCurrentIndex(b);
        QCoreApplication::processEvents();
        const DeliveredEvents &board = source->delivered(b);
        const DeliveredEvents::Words shown = shownWords(*panels[b]);
        const uint32_t inputs = visibleBits(panels[b]->inputCount()), outputs = visibleBits(panels[b]->outputCount());
        result.lastWordsShown = result.lastWordsShown && board.lastSeq() > 0
            && shown.inputs == (board.lastInputs() & inputs) && shown.outputs == (board.lastOutputs() & outputs);
    }

    std::sort(latenciesMs.begin(), latenciesMs.end());
    const auto percentile = [&](double p) {
        return latenciesMs.empty() ? -1.0
                                   : latenciesMs[std::min(latenciesMs.size() - 1, size_t(p * latenciesMs.size()))];
    };
    result.eventsPerS = events / elapsedS;
    result.repaintsPerSPerBoard = repaints / elapsedS;
    result.p50Ms = percentile(0.5);
    result.p99Ms = percentile(0.99);
    result.guiCpuPct = 100.0 * cpu / 1e9 / busyS;
    result.rssGrowthKb = rssAfter - rssBefore;
    result.guiUsPerEvent = events ? cpu / 1e3 / events : 0;
    result.processCpuPct = 100.0 * processCpu / 1e9 / busyS;
    result.timerLateMaxMs = timerLateMaxMs;
    return result;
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
    const qint64 start = benchNowNs();
    for (uint32_t i = 0; i < uint32_t(events); ++i)
        feedOne(i);
    const double ns = double(benchNowNs() - start) / events;
    std::printf("event_record rows_limit=%d events=%d ns_per_event=%.1f\n", record.rowLimit(), events, ns);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int seconds = benchSeconds(3);
    const std::unique_ptr<EventSource> kind = makeEventSource();
    // "bench_event_path BOARDS RATE [on|off]" runs that one case, e.g. under a profiler.
    std::vector<int> boardCounts = kind->defaultBoardCounts(), rates = kind->defaultRates();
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
                const int shownRate = kind->shownRate(rate);
                const QByteArray attempts =
                    r.openAttempts >= 0 ? " open_attempts=" + QByteArray::number(r.openAttempts) : QByteArray();
                if (!r.error.isEmpty()) {
                    std::printf("event_path boards=%d rate=%d log=%s library=%s error=%s%s\n", boards, shownRate,
                                log ? "on" : "off", kind->library(), qPrintable(r.error), attempts.constData());
                    std::fflush(stdout);
                    allShown = false;
                    continue;
                }
                std::printf("event_path boards=%d rate=%d log=%s library=%s events_per_s=%.0f "
                            "repaints_per_s_per_board=%.1f latency_p50_ms=%.2f latency_p99_ms=%.2f gui_cpu_pct=%.1f "
                            "rss_growth_kb=%ld gui_us_per_event=%.3f process_cpu_pct=%.1f timer_late_max_ms=%.1f "
                            "last_words_shown=%s seconds=%d%s\n",
                            boards, shownRate, log ? "on" : "off", kind->library(), r.eventsPerS,
                            r.repaintsPerSPerBoard, r.p50Ms, r.p99Ms, r.guiCpuPct, r.rssGrowthKb, r.guiUsPerEvent,
                            r.processCpuPct, r.timerLateMaxMs, r.lastWordsShown ? "yes" : "no", seconds,
                            attempts.constData());
                std::fflush(stdout);
                if (!r.lastWordsShown) {
                    std::fprintf(stderr,
                                 "event_path boards=%d rate=%d log=%s library=%s: lamps do not show the last "
                                 "event\n",
                                 boards, shownRate, log ? "on" : "off", kind->library());
                    allShown = false;
                }
            }
        }
    }
    if (argc < 3 && std::strcmp(kind->library(), "fake") == 0)
        recordAlone();
    return allShown ? 0 : 1;
}
