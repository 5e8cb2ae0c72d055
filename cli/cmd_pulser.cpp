// pulse, pulse-stop and delayed: the pulse generators and the delayed output
// of line 0, under the same rules as the windows.
#include "commandrun.h"
#include "commands.h"
#include "exitcode.h"
#include "failure.h"
#include "interruption.h"
#include "values.h"

#include <QJsonObject>

#include <cmath>

namespace {

// Each option name is one constant used both to declare the option in the options lists and to
// look it up with isSet and value in the run functions, so renaming it here renames both sides.
const QString countOption = QStringLiteral("count");
const QString highOption = QStringLiteral("high");
const QString lowOption = QStringLiteral("low");
const QString preludeOption = QStringLiteral("prelude");
const QString positiveOption = QStringLiteral("positive");
const QString negativeOption = QStringLiteral("negative");
const QString waitOption = QStringLiteral("wait");
const QString allOption = QStringLiteral("all");
const QString stepOption = QStringLiteral("step");
const QString multipleOption = QStringLiteral("multiple");

// The windows' defaults for a new board.
constexpr int defaultCount = 10;
// These defaults appear in the help texts and are sent when the option is absent, so the help
// always shows what runPulse actually sends.
constexpr int defaultHighMs = 500;
constexpr int defaultLowMs = 500;
constexpr int defaultPreludeMs = 100;
// This is the upper bound for line numbers, counts and all three times, so the uint16_t casts in
// runPulse and pulserBusy never cut off high bits.
constexpr int max16 = 0xFFFF; // counts and times are 16-bit on the board
// This is the pause between pulserBusy queries while --wait waits for the train to end.
constexpr std::chrono::milliseconds busyPoll{10};

// The delayed output's steps, as the window lists them.
struct DelayStep {
    // This is the text the user types for --step and the default value for --step. runDelayed also
    // turns it back into a number for step_s in the JSON output.
    const char *name;
    // This is the board's code for the step, passed as is to delayOff.
    uint8_t secondEvery;
    // The parsed --step is compared against this value, and runDelayed multiplies it by the
    // multiple to get off_after_ms.
    int milliseconds;
};
// The first entry is the default step, because runDelayed takes its name when --step is absent.
constexpr DelayStep delaySteps[] = {
    {"0.1", ZIRVO_DELAY_STEP_100MS, 100},
    {"0.5", ZIRVO_DELAY_STEP_500MS, 500},
    {"1.0", ZIRVO_DELAY_STEP_1S, 1000},
};
// These limits bound --multiple, and minMultiple also serves as its default.
constexpr int minMultiple = ZIRVO_DELAY_MULTIPLE_MIN;
constexpr int maxMultiple = ZIRVO_DELAY_MULTIPLE_MAX;

// Exactly one positional argument is accepted, so "pulse 3 4" or a bare "pulse" is a usage
// failure. The line is only range-checked against 0..max16 here; the board's own number of outputs
// is checked later by requireOutput.
int oneLine(const CommandRun &run, const char *command)
{
    const QStringList arguments = run.arguments();
    if (arguments.size() != 1)
        throw Failure::usage(QStringLiteral("%1 takes one output LINE").arg(QLatin1String(command)));
    return wholeNumber(arguments.constFirst(), 0, max16, QStringLiteral("line"));
}

// The fallback is returned only when the option is absent. A given value gets the 0..max16 bounds,
// and the error names it with its dashes, such as "--high".
int option16(const CommandRun &run, const QString &option, int fallback)
{
    return run.isSet(option) ? wholeNumber(run.value(option), 0, max16, QLatin1String("--") + option) : fallback;
}

// Network and serial boards run pulse generators from ZIRVO_PULSER_MIN_FIRMWARE on, as the windows enforce.
void requirePulsers(const Board &board)
{
    // The firmware check applies only when pulsersNeedFirmware says this transport needs it; other
    // transports pass whatever their firmware. The failure carries ZIRVO_ERR_NOT_SUPPORTED as its
    // board code.
    if (pulsersNeedFirmware(board.target().transport) && board.info().firmware < ZIRVO_PULSER_MIN_FIRMWARE)
        throw Failure::board(QStringLiteral("the pulse generators need firmware %1 or later; the board has firmware %2")
                                 .arg(ZIRVO_PULSER_MIN_FIRMWARE)
                                 .arg(board.info().firmware),
                             ZIRVO_ERR_NOT_SUPPORTED);
}

bool pulserBusy(const Board &board, int line)
{
    // The answer comes back through this out-parameter, and any nonzero value counts as busy.
    uint8_t busy = 0;
    board.check(board.api().pulserBusy(board.comno(), static_cast<uint16_t>(line), &busy),
                QStringLiteral("cannot ask the pulse generator on output %1").arg(line));
    return busy != 0;
}

// --- pulse --------------------------------------------------------------------------------------

QList<QCommandLineOption> pulseOptions()
{
    // The help says a count of 0 gives an endless train; runPulse refuses that together with
    // --wait.
    return {
        QCommandLineOption(
            countOption,
            QStringLiteral("Pulses, 0 to 65535 (default %1; 0 asks for an endless train).").arg(defaultCount),
            QStringLiteral("N")),
        QCommandLineOption(highOption,
                           QStringLiteral("Positive time in ms, 0 to 65535 (default %1).").arg(defaultHighMs),
                           QStringLiteral("MS")),
        QCommandLineOption(lowOption, QStringLiteral("Negative time in ms, 0 to 65535 (default %1).").arg(defaultLowMs),
                           QStringLiteral("MS")),
        QCommandLineOption(
            preludeOption,
            QStringLiteral("Prelude before the first pulse in ms, 0 to 65535 (default %1).").arg(defaultPreludeMs),
            QStringLiteral("MS")),
        QCommandLineOption(positiveOption, QStringLiteral("Positive polarity pulses (the default).")),
        QCommandLineOption(negativeOption, QStringLiteral("Negative polarity pulses.")),
        QCommandLineOption(waitOption, QStringLiteral("Return when the train has ended.")),
    };
}

// All command-line checks run before the board is asked for anything. Then the output, the
// firmware and the busy state are checked, the train is started, and with --wait the loop polls
// until the train has ended.
int runPulse(CommandRun &run)
{
    const int line = oneLine(run, "pulse");
    const int count = option16(run, countOption, defaultCount);
    const int high = option16(run, highOption, defaultHighMs);
    const int low = option16(run, lowOption, defaultLowMs);
    const int prelude = option16(run, preludeOption, defaultPreludeMs);
    // Giving both polarities is rejected rather than letting one of them win. With neither flag,
    // the pulses are positive.
    if (run.isSet(positiveOption) && run.isSet(negativeOption))
        throw Failure::usage(QStringLiteral("choose --positive or --negative, not both"));
    const bool positive = !run.isSet(negativeOption);
    const bool wait = run.isSet(waitOption);
    // A count of 0 never ends, so waiting for it would never return.
    if (wait && count == 0)
        throw Failure::usage(QStringLiteral("--wait needs a train that ends: --count 1 or more"));

    Board &board = run.board();
    board.requireOutput(line);
    requirePulsers(board);
    // A running generator is not restarted. The failure tells the user which pulse-stop command
    // ends it.
    if (pulserBusy(board, line))
        throw Failure::boardState(QStringLiteral("the pulse generator on output %1 is busy; wait for it to finish "
                                                 "or end it with pulse-stop %1")
                                      .arg(line));
    // Polarity goes to the board as 1 or 0, and the four 16-bit values are already within
    // 0..0xFFFF.
    board.check(board.api().pulse(board.comno(), static_cast<uint16_t>(line), positive ? 1 : 0, uint16_t(count),
                                  uint16_t(high), uint16_t(low), uint16_t(prelude)),
                QStringLiteral("cannot start the pulse generator on output %1").arg(line));
    if (wait) {
        // Each round redraws the progress line, then sleeps busyPoll before asking the board
        // again.
        while (pulserBusy(board, line)) {
            run.console().progress(QStringLiteral("pulse: output %1 runs").arg(line));
            // An interruption only ends the wait. The train keeps running on the board, and the
            // message says how to stop it.
            if (run.interruption().sleepFor(busyPoll)) {
                run.console().message(
                    QStringLiteral("stopped waiting; the train goes on (pulse-stop %1 ends it)").arg(line));
                return exitcode::interrupted;
            }
        }
        run.console().clearProgress();
    }
    // Only JSON prints on success; text output is silent. "ended" mirrors --wait: without it the
    // value is false even if a short train has already finished.
    if (run.json())
        run.console().printJson({{"line", line},
                                 {"positive", positive},
                                 {"count", count},
                                 {"high_ms", high},
                                 {"low_ms", low},
                                 {"prelude_ms", prelude},
                                 {"ended", wait}});
    return exitcode::success;
}

// --- pulse-stop ---------------------------------------------------------------------------------

QList<QCommandLineOption> pulseStopOptions()
{
    return {QCommandLineOption(allOption, QStringLiteral("Stop every pulse generator of the board."))};
}

// Either a single LINE or --all is accepted. Both go through the same firmware check and the same
// pulserStop call.
int runPulseStop(CommandRun &run)
{
    const bool all = run.isSet(allOption);
    // --all together with a line number is a usage error.
    if (all && !run.arguments().isEmpty())
        throw Failure::usage(QStringLiteral("pulse-stop takes a LINE or --all, not both"));
    // Under --all, line is -1 and that value is passed to pulserStop as is; otherwise it is the
    // single parsed line.
    const int line = all ? -1 : oneLine(run, "pulse-stop");
    Board &board = run.board();
    // The output check is skipped for -1, because that value is not a line of the board.
    if (!all)
        board.requireOutput(line);
    requirePulsers(board);
    board.check(board.api().pulserStop(board.comno(), line),
                all ? QStringLiteral("cannot stop the pulse generators")
                    : QStringLiteral("cannot stop the pulse generator on output %1").arg(line));
    if (run.json())
        run.console().printJson({{"stopped", all ? QJsonValue(QStringLiteral("all")) : QJsonValue(line)}});
    return exitcode::success;
}

// --- delayed ------------------------------------------------------------------------------------

QList<QCommandLineOption> delayedOptions()
{
    return {
        QCommandLineOption(stepOption, QStringLiteral("Time step in seconds: 0.1 (default), 0.5 or 1.0."),
                           QStringLiteral("SECONDS")),
        QCommandLineOption(multipleOption, QStringLiteral("Steps until output 0 goes off, 1 (default) to 9."),
                           QStringLiteral("N")),
    };
}

// The text is compared as a number, not as a string, so "1", "1.0" and "1.00" all pick the 1000 ms
// step. For example, "0.5" gives 500 ms and matches the second entry. Text that does not parse
// leaves ok false, so it falls through to the usage failure, which quotes the original text.
const DelayStep &delayStep(const QString &text)
{
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    for (const DelayStep &step : delaySteps) {
        if (ok && std::abs(seconds * 1000 - step.milliseconds) < 1e-6) // 1 and 1.0 are one step
            return step;
    }
    throw Failure::usage(QStringLiteral("--step must be 0.1, 0.5 or 1.0, not '%1'").arg(text));
}

int runDelayed(CommandRun &run)
{
    // The default is the first step's name, "0.1", which goes through the same parsing as a user
    // value.
    const DelayStep &step =
        delayStep(run.isSet(stepOption) ? run.value(stepOption) : QLatin1String(delaySteps[0].name));
    const int multiple = run.isSet(multipleOption)
        ? wholeNumber(run.value(multipleOption), minMultiple, maxMultiple, QStringLiteral("--multiple"))
        : minMultiple;
    Board &board = run.board();
    // Output 0 is implied by delayOff. Unlike pulse, there is no output check and no firmware
    // check before the call.
    board.check(board.api().delayOff(board.comno(), step.secondEvery, static_cast<uint8_t>(multiple)),
                QStringLiteral("cannot start the delayed output"));
    // off_after_ms is the step's milliseconds times the multiple. For example, --step 0.5 with
    // --multiple 4 gives 500 × 4 = 2000.
    if (run.json())
        run.console().printJson({{"line", 0},
                                 {"step_s", QString::fromLatin1(step.name).toDouble()},
                                 {"multiple", multiple},
                                 {"off_after_ms", step.milliseconds * multiple}});
    return exitcode::success;
}

} // namespace

// The fields follow Command's order: name, summary, description, argument syntax, needsBoard
// (true), formats, options function and run function.
const Command pulseCommand{
    "pulse",
    "start a pulse train on an output line",
    "Network and serial boards need firmware 11 or later for pulse generators. The\n"
    "board runs the train by itself; --wait returns when it has ended. A busy\n"
    "generator is not restarted: the command fails and names it.",
    "LINE",
    true,
    "text json",
    pulseOptions,
    runPulse,
};

const Command pulseStopCommand{
    "pulse-stop",
    "stop the pulse train on an output line, or all of them",
    "Fails with the board's code when the line has no running train.",
    "LINE | --all",
    true,
    "text json",
    pulseStopOptions,
    runPulseStop,
};

const Command delayedCommand{
    "delayed",
    "switch output 0 on now and off after a delay",
    "The delay is --step times --multiple: 0.1 s to 9 s.",
    "",
    true,
    "text json",
    delayedOptions,
    runDelayed,
};
