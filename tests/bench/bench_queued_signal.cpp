// What one queued signal per board event costs the window's thread by itself:
// a thread emits a signal with the seven values of a board event, in bursts
// once a millisecond as the board library delivers them, to an object of the
// window's thread whose slot does nothing. This is the floor under the event
// path's gui_cpu_pct at the same event rate. Prints one line per rate:
//   queued_signal events_per_s=… burst_us=… gui_cpu_pct=… gui_us_per_event=… seconds=…
// BENCH_SECONDS sets the time of each case (3 s by default); arguments give
// the event rates (16000 and 160000 by default: 16 boards at 1 and 10 kHz).
#include "benchtiming.h"

#include <QApplication>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

constexpr int kBurstUs = 1000;

class EventSink : public QObject
{
    Q_OBJECT

signals:
    void boardEvent(unsigned short comno, unsigned short group, unsigned int inputs, unsigned int outputs,
                    unsigned int inputsLast, unsigned int outputsLast, unsigned char frame);
};

void runCase(int rate, int seconds)
{
    EventSink sink;
    std::atomic<long> taken{0};
    QObject::connect(
        &sink, &EventSink::boardEvent, &sink,
        [&taken](unsigned short, unsigned short, unsigned int, unsigned int, unsigned int, unsigned int,
                 unsigned char) { taken.fetch_add(1, std::memory_order_relaxed); },
        Qt::QueuedConnection);
    std::atomic<bool> stop{false};
    std::thread library([&] {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        Clock::time_point next = start;
        long sent = 0;
        while (!stop) {
            next += std::chrono::microseconds(kBurstUs);
            std::this_thread::sleep_until(next);
            const long due = long(std::chrono::duration<double>(Clock::now() - start).count() * rate);
            for (; sent < due; ++sent)
                emit sink.boardEvent(1, 0, unsigned(sent), ~unsigned(sent), 0, 0, static_cast<unsigned char>(sent));
        }
    });
    runEventLoop(500); // settle
    const long takenBefore = taken;
    const qint64 cpuBefore = cpuNs(CLOCK_THREAD_CPUTIME_ID);
    runEventLoop(seconds * 1000);
    const double cpuS = (cpuNs(CLOCK_THREAD_CPUTIME_ID) - cpuBefore) / 1e9;
    const long events = taken - takenBefore;
    stop = true;
    library.join();
    runEventLoop(100);
    std::printf("queued_signal events_per_s=%.0f burst_us=%d gui_cpu_pct=%.1f gui_us_per_event=%.3f seconds=%d\n",
                double(events) / seconds, kBurstUs, 100.0 * cpuS / seconds, events ? cpuS * 1e6 / events : 0.0,
                seconds);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int seconds = benchSeconds(3);
    std::vector<int> rates;
    for (int i = 1; i < argc; ++i)
        rates.push_back(std::atoi(argv[i]));
    if (rates.empty())
        rates = {16000, 160000};
    for (int rate : rates)
        runCase(rate, seconds);
    return 0;
}

#include "bench_queued_signal.moc"
