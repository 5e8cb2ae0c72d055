// The bound on a panel's events waiting in the window's queue: a library
// thread faster than the window is held back, every event still arrives in
// order, and a window that waits for that thread is never deadlocked by it.
#include "eventqueuegate.h"
#include "fakeboardlib.h"
#include "panelprobe.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

constexpr uint32_t kEvents = 30000;

// ThreadSanitizer slows the window's thread so much that it often takes no
// event for longer than the gate waits for it: the gate then rightly lets the
// library pass, and the bound cannot be shown.
#if defined(__SANITIZE_THREAD__)
constexpr bool kWindowKeepsPace = false;
#else
constexpr bool kWindowKeepsPace = true;
#endif

// Counts the events the window takes, checks their order, and spends spinUs on
// each, so that the library thread is many times faster than the window.
struct SlowWindow {
    std::atomic<uint32_t> taken{0};
    bool inOrder = true;
    int spinUs = 0;

    void take(uint32_t seq)
    {
        inOrder = inOrder && seq == taken + 1;
        ++taken;
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(spinUs);
        while (std::chrono::steady_clock::now() < until) {
        }
    }
};

void watch(ZIRVOWidget &panel, SlowWindow &window)
{
    QObject::connect(&panel, &ZIRVOWidget::Signal_IOChange, &panel,
                     [&window](unsigned short, unsigned short, unsigned int inputs) { window.take(inputs); });
}

// Delivers kEvents numbered events from a thread of its own; notes the most
// that were delivered and not yet taken by the window.
std::thread libraryThread(const SlowWindow &window, std::atomic<uint32_t> &aheadPeak, std::promise<void> &done)
{
    return std::thread([&window, &aheadPeak, &done] {
        for (uint32_t seq = 1; seq <= kEvents; ++seq) {
            fakeboard::deliverEvent(0, 0, seq, 0, 0, 0, static_cast<uint8_t>(seq));
            const uint32_t ahead = seq - window.taken.load();
            if (ahead > aheadPeak)
                aheadPeak = ahead;
        }
        done.set_value();
    });
}

} // namespace

class TestEventQueueGate : public QObject
{
    Q_OBJECT

private slots:
    void init() { fakeboard::reset(); }
    void libraryIsHeldWhileTheWindowIsBehind();
    void windowWaitingForTheLibraryIsNotDeadlocked();
    void closingReleasesAHeldLibraryThread();
};

void TestEventQueueGate::libraryIsHeldWhileTheWindowIsBehind()
{
    auto panel = openPanel();
    SlowWindow window;
    window.spinUs = 20;
    watch(*panel, window);
    std::atomic<uint32_t> aheadPeak{0};
    std::promise<void> done;
    std::thread library = libraryThread(window, aheadPeak, done);
    QTRY_VERIFY_WITH_TIMEOUT(window.taken == kEvents, 60000);
    library.join();

    QVERIFY(window.inOrder);
    if (!kWindowKeepsPace)
        QSKIP("the window's thread is slowed past the gate's patience in this build");
    // Unheld, nearly all would be queued at once; held, about the gate's
    // limit, and more only when a busy machine stalls the window for a while.
    QVERIFY2(aheadPeak < kEvents / 4, qPrintable(QString::number(aheadPeak)));
    QVERIFY(aheadPeak > EventQueueGate::kResumeLevel);
}

// As a request does that reads its answer behind the events the library holds.
void TestEventQueueGate::windowWaitingForTheLibraryIsNotDeadlocked()
{
    auto panel = openPanel();
    SlowWindow window;
    watch(*panel, window);
    std::atomic<uint32_t> aheadPeak{0};
    std::promise<void> done;
    std::future<void> delivered = done.get_future();
    std::thread library = libraryThread(window, aheadPeak, done);
    const bool finished = delivered.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    if (!finished)
        panel.reset(); // releases the library thread, so that the failure does not hang the test
    library.join();
    QVERIFY(finished);

    QTRY_COMPARE(window.taken.load(), kEvents);
    QVERIFY(window.inOrder);
}

void TestEventQueueGate::closingReleasesAHeldLibraryThread()
{
    EventQueueGate gate;
    EventQueueGate otherPanel;
    std::atomic<bool> windowRuns{true};
    // A window that takes another panel's event now and then: progress, but
    // never enough to let the library on with this panel's.
    std::thread windowThread([&] {
        while (windowRuns) {
            otherPanel.enter();
            otherPanel.taken();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::promise<void> done;
    std::future<void> entered = done.get_future();
    std::thread library([&] {
        for (int i = 0; i <= EventQueueGate::kQueuedLimit; ++i)
            gate.enter();
        done.set_value();
    });
    const bool heldBeforeClose = entered.wait_for(std::chrono::milliseconds(200)) == std::future_status::timeout;
    gate.close();
    const bool released = entered.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    windowRuns = false;
    windowThread.join();
    library.join();
    QVERIFY(released);
    if (!heldBeforeClose)
        QSKIP("the machine stalled the window's thread past the gate's patience before the close");
}

QTEST_MAIN(TestEventQueueGate)
#include "tst_eventqueuegate.moc"
