// watch: every board event as it arrives, until the time is up or the user
// interrupts; events the frame counter shows were missed are reported.
#include "commandrun.h"
#include "commands.h"
#include "eventformat.h"
#include "eventqueue.h"
#include "interruption.h"
#include "values.h"

#include <QElapsedTimer>

#include <optional>

namespace {

const QString durationOption = QStringLiteral("duration");
// The longest --duration accepted is 366 days, in seconds.
constexpr double maxDurationSeconds = 366.0 * 24 * 3600;
// The event queue holds 65536 events. The final summary reports queue.dropped() as events dropped
// because the output was too slow.
constexpr std::size_t queueCapacity = 1 << 16;
// This caps each queue.take wait, so the loop checks for interruption, end time and connection at
// least this often.
constexpr std::chrono::milliseconds waitSlice{100}; // how soon an interruption is seen
// The connection is polled every 500 ms of watch time.
constexpr qint64 connectionPollMs = 500;

QList<QCommandLineOption> watchOptions()
{
    return {QCommandLineOption(durationOption,
                               QStringLiteral("Stop after SECONDS (a fraction is fine); "
                                              "without it watch runs until interrupted."),
                               QStringLiteral("SECONDS"))};
}

// Unregisters the queue before it goes: no callback may reach it afterwards.
class Subscription
{
public:
    // The callback is registered for the whole lifetime of this object; the destructor clears it
    // with null callback and data.
    Subscription(Board &board, EventQueue &queue) : board_(board) { board_.setCallback(EventQueue::callback, &queue); }
    ~Subscription() { board_.setCallback(nullptr, nullptr); }

private:
    Board &board_;
};

class Watch
{
public:
    explicit Watch(CommandRun &run) : run_(run) {}

    void show(const std::vector<BoardEvent> &events)
    {
        for (const BoardEvent &event : events) {
            // Missed frames are counted from the previous event's frame. lastFrame_ is empty
            // before the first event.
            const int missed = missedFrames(lastFrame_, event.frame);
            lastFrame_ = event.frame;
            missed_ += missed;
            ++shown_;
            switch (run_.format()) {
            case Format::Text: run_.console().printLine(eventText(event, missed)); break;
            case Format::Csv: run_.console().printLine(eventCsv(event, missed)); break;
            case Format::Json: run_.console().printJson(eventJson(event, missed)); break;
            }
        }
        // Output is flushed once per non-empty batch, not once per event.
        if (!events.empty())
            run_.console().flush();
    }

    // Tells on standard error when the board stops or starts answering.
    void pollConnection(Board &board)
    {
        // connected_ starts as true, so the first poll prints a message only when the board is not
        // answering.
        const bool connected = board.api().isConnected(board.comno()) != 0;
        if (connected != connected_)
            run_.console().message(connected ? QStringLiteral("the board answers again")
                                             : QStringLiteral("the board does not answer"));
        connected_ = connected;
    }

    void summarise(uint64_t dropped)
    {
        QString text = QStringLiteral("watch: %1 events, %2 missed").arg(shown_).arg(missed_);
        // This part appears only when the queue dropped events.
        if (dropped > 0)
            text += QStringLiteral(" (%1 of them dropped here: the output was too slow)").arg(dropped);
        run_.console().message(text);
    }

private:
    CommandRun &run_;
    std::optional<uint8_t> lastFrame_;
    quint64 shown_ = 0;
    quint64 missed_ = 0;
    bool connected_ = true;
};

int runWatch(CommandRun &run)
{
    const std::optional<double> duration = run.isSet(durationOption)
        ? std::optional<double>(seconds(run.value(durationOption), maxDurationSeconds, QStringLiteral("duration")))
        : std::nullopt;
    // endOnInterruption is called before the loop, which checks interruption().requested() each
    // round.
    run.endOnInterruption();
    Board &board = run.board();
    Watch watch(run);
    if (run.format() == Format::Csv)
        run.console().printLine(eventCsvHeader());
    run.console().flush();

    EventQueue queue(queueCapacity);
    {
        Subscription subscription(board, queue);
        QElapsedTimer clock;
        clock.start();
        // endMs is -1 when no --duration is given. For example, --duration 2.5 gives 2500.
        const qint64 endMs = duration ? qint64(*duration * 1000) : -1;
        qint64 nextPollMs = 0;
        while (!run.interruption().requested() && (endMs < 0 || clock.elapsed() < endMs)) {
            const qint64 leftMs =
                endMs < 0 ? waitSlice.count() : std::min<qint64>(waitSlice.count(), endMs - clock.elapsed());
            watch.show(queue.take(std::chrono::milliseconds(std::max<qint64>(0, leftMs))));
            // nextPollMs starts at 0, so the first round polls the connection at once.
            if (clock.elapsed() >= nextPollMs) {
                watch.pollConnection(board);
                nextPollMs = clock.elapsed() + connectionPollMs;
            }
        }
    }
    watch.show(queue.take(std::chrono::milliseconds(0))); // what came before the unsubscription
    watch.summarise(queue.dropped());
    // The result is 0 for both a finished --duration and an interruption.
    return 0;
}

} // namespace

const Command watchCommand{
    "watch",
    "every board event as it arrives: time, frame, group, words, changed lines",
    "Runs until --duration is over or SIGINT/SIGTERM (Ctrl+C) arrives; both end it\n"
    "normally. A gap in the 8-bit frame counter is shown as missed events. Text shows\n"
    "local time, csv and json UTC in ISO 8601; csv starts with a header row, json prints\n"
    "one object per line. A count of events and missed ones goes to standard error at the end.",
    "",
    true,
    "text csv json",
    watchOptions,
    runWatch,
};
