// loop: the loop output test without a window. Each step reads one output's
// level and writes the opposite, output after output, as the window's test does.
#include "commandrun.h"
#include "commands.h"
#include "exitcode.h"
#include "failure.h"
#include "interruption.h"
#include "stepstatistics.h"
#include "values.h"

#include <QFile>
#include <QJsonObject>
#include <QTextStream>

#include <chrono>
#include <limits>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

const QString intervalOption = QStringLiteral("interval");
const QString countOption = QStringLiteral("count");
const QString csvOption = QStringLiteral("csv");
constexpr int defaultIntervalMs = 100; // the window's default
constexpr int maxIntervalMs = 3600 * 1000;

QList<QCommandLineOption> loopOptions()
{
    return {
        QCommandLineOption(intervalOption,
                           QStringLiteral("Start a step every MS milliseconds (default %1; 0 runs them back to back).")
                               .arg(defaultIntervalMs),
                           QStringLiteral("MS")),
        QCommandLineOption(countOption,
                           QStringLiteral("Stop after N steps; without it the test runs until interrupted."),
                           QStringLiteral("N")),
        QCommandLineOption(csvOption, QStringLiteral("Write one row per step to FILE: step,line,level,result,time_us."),
                           QStringLiteral("FILE")),
    };
}

struct LoopSettings {
    int intervalMs = defaultIntervalMs;
    int count = 0; // 0: until interrupted
    QString csvFile;
};

LoopSettings settingsOf(const CommandRun &run)
{
    LoopSettings settings;
    // --interval takes 0 ms up to one hour, and --count takes 1 or more. This keeps a count of 0
    // reserved for running until interrupted.
    if (run.isSet(intervalOption))
        settings.intervalMs = wholeNumber(run.value(intervalOption), 0, maxIntervalMs, QStringLiteral("interval"));
    if (run.isSet(countOption))
        settings.count =
            wholeNumber(run.value(countOption), 1, std::numeric_limits<int>::max(), QStringLiteral("count"));
    // An absent --csv gives an empty name, which StepFile treats as no file.
    settings.csvFile = run.value(csvOption);
    return settings;
}

// The per-step file, opened before the board so that a bad path costs no board call.
class StepFile
{
public:
    explicit StepFile(const QString &path) : file_(path)
    {
        // With no path the file is never opened, so add and finish do nothing.
        if (path.isEmpty())
            return;
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            throw Failure::system(QStringLiteral("cannot write %1: %2").arg(path, file_.errorString()));
        stream_.setDevice(&file_);
        // The header row is written as soon as the file opens, so a run that makes no step still
        // leaves the header.
        stream_ << "step,line,level,result,time_us\n";
    }

    void add(quint64 step, int line, int level, int32_t result, double micros)
    {
        // The step time is written with one decimal, such as 123.4.
        if (file_.isOpen())
            stream_ << step << ',' << line << ',' << level << ',' << result << ',' << QString::number(micros, 'f', 1)
                    << '\n';
    }

    void finish()
    {
        if (!file_.isOpen())
            return;
        stream_.flush();
        // The stream's status and the file's flush are both checked after flushing, so a full disk
        // fails the command instead of passing unnoticed.
        if (stream_.status() != QTextStream::Ok || !file_.flush())
            throw Failure::system(QStringLiteral("cannot write %1: %2").arg(file_.fileName(), file_.errorString()));
        file_.close();
    }

private:
    QFile file_;
    QTextStream stream_;
};

struct LoopResult {
    StepStatistics times;
    quint64 failures = 0;
    double seconds = 0;
    bool interrupted = false;
};

void report(CommandRun &run, const LoopSettings &settings, const LoopResult &result)
{
    const StepStatistics &t = result.times;
    // This is steps per second over the whole run: 500 steps in 2.0 s give 250. A zero duration
    // gives 0 instead of dividing by zero.
    const double rate = result.seconds > 0 ? t.count() / result.seconds : 0;
    if (run.json()) {
        run.console().printJson({{"steps", qint64(t.count())},
                                 {"failures", qint64(result.failures)},
                                 {"min_us", t.minimum()},
                                 {"avg_us", t.average()},
                                 {"p99_us", t.percentile(0.99)},
                                 {"max_us", t.maximum()},
                                 {"seconds", result.seconds},
                                 {"steps_per_s", rate},
                                 {"interval_ms", settings.intervalMs},
                                 {"interrupted", result.interrupted}});
        return;
    }
    const auto us = [](double micros) { return QString::number(micros, 'f', 1); };
    run.console().printLine(QStringLiteral("steps:      %1").arg(t.count()));
    run.console().printLine(QStringLiteral("failures:   %1").arg(result.failures));
    run.console().printLine(QStringLiteral("step time:  min %1 us, avg %2 us, p99 %3 us, max %4 us")
                                .arg(us(t.minimum()), us(t.average()), us(t.percentile(0.99)), us(t.maximum())));
    run.console().printLine(QStringLiteral("rate:       %1 steps/s over %2 s")
                                .arg(QString::number(rate, 'f', 0), QString::number(result.seconds, 'f', 3)));
}

int runLoop(CommandRun &run)
{
    const LoopSettings settings = settingsOf(run);
    StepFile steps(settings.csvFile);
    run.endOnInterruption();
    Board &board = run.board();
    const BoardApi &api = board.api();
    const int outputs = board.info().outputs;
    const auto interval = std::chrono::milliseconds(settings.intervalMs);

    LoopResult result;
    int line = 0;
    const Clock::time_point start = Clock::now();
    // next starts at the start time, so the first step runs without waiting.
    Clock::time_point next = start;
    while ((settings.count == 0 || result.times.count() < quint64(settings.count)) && !run.interruption().requested()) {
        // With an interval, the wait until next is cut short by an interruption, which ends the
        // loop before the step. A zero interval runs steps back to back with no wait.
        if (settings.intervalMs > 0 && run.interruption().sleepFor(next - Clock::now()))
            break;
        const Clock::time_point stepStart = Clock::now();
        const auto bitno = static_cast<uint16_t>(line);
        // A read of 0 writes 1, and any other read writes 0. The read's own result is never
        // counted, only the write's.
        const int level = api.readOutput(board.comno(), bitno) == 0 ? 1 : 0;
        const int32_t written = api.writeOutput(board.comno(), bitno, static_cast<uint8_t>(level));
        const double micros = std::chrono::duration<double, std::micro>(Clock::now() - stepStart).count();
        // Each recorded time covers the read and the write, not the wait before them.
        result.times.record(micros);
        if (written != ZIRVO_OK)
            ++result.failures;
        // The step number is the count after recording, so rows are numbered from 1.
        steps.add(result.times.count(), line, level, written, micros);
        // With 8 outputs, the lines run 0 to 7 and back to 0. With a 100 ms interval, a step
        // ending 250 ms after its slot moves next to now, so no run of overdue steps follows.
        line = (line + 1) % outputs;
        // A late step starts the next interval; missed ones are not made up in a burst.
        next = std::max(next + interval, Clock::now());
        // Progress is redrawn only when the console says it is due, not on every step.
        if (run.console().progressDue())
            run.console().progress(settings.count ? QStringLiteral("loop: %1 of %2 steps, %3 failed")
                                                        .arg(result.times.count())
                                                        .arg(settings.count)
                                                        .arg(result.failures)
                                                  : QStringLiteral("loop: %1 steps, %2 failed (Ctrl+C ends)")
                                                        .arg(result.times.count())
                                                        .arg(result.failures));
    }
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Recorded after the loop, so the report tells whether an interruption rather than --count
    // ended the run.
    result.interrupted = run.interruption().requested();
    run.console().clearProgress();
    // The file is finished before the report, so a write error throws and no figures are printed.
    steps.finish();
    report(run, settings, result);
    // Any refused write gives testFailed. Otherwise, reaching --count and being interrupted both
    // end in success.
    return result.failures > 0 ? exitcode::testFailed : exitcode::success;
}

} // namespace

const Command loopCommand{
    "loop",
    "the loop output test: count, failures, min/avg/p99/max step time",
    "Each step reads the level of one output and writes the opposite, output 0, 1, 2 ...\n"
    "and round again; a write the board refuses counts as a failure. The step time is\n"
    "the read and the write together. Runs --count steps, or until SIGINT/SIGTERM\n"
    "(Ctrl+C), which ends it normally with the figures so far. The outputs are left as\n"
    "the last steps set them. Exit code 3 when any step failed.",
    "",
    true,
    "text json",
    loopOptions,
    runLoop,
};
