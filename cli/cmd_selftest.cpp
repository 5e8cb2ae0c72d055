// selftest: the loopback self-test of a board, with a verdict per line and
// overall, and a JUnit report for CI.
#include "boarderrortext.h"
#include "commandrun.h"
#include "commands.h"
#include "exitcode.h"
#include "failure.h"
#include "interruption.h"
#include "junitreport.h"
#include "selftest.h"
#include "values.h"

#include <QJsonArray>
#include <QJsonObject>

#include <memory>

namespace {

const QString settleOption = QStringLiteral("settle");
const QString linesOption = QStringLiteral("lines");
const QString junitOption = QStringLiteral("junit");
// The default settle time is 20 ms. runSelftest accepts 1 up to maxSettleMs (60000 ms) for
// --settle.
constexpr int defaultSettleMs = 20;
constexpr int maxSettleMs = 60 * 1000;

QList<QCommandLineOption> selftestOptions()
{
    return {
        QCommandLineOption(settleOption,
                           QStringLiteral("Time an input has to follow its output, in ms (default %1, at most %2).")
                               .arg(defaultSettleMs)
                               .arg(maxSettleMs),
                           QStringLiteral("MS")),
        QCommandLineOption(linesOption,
                           QStringLiteral("Test only these lines, such as 0-7 or 1,3 (default: every line with an "
                                          "input and an output)."),
                           QStringLiteral("LINES")),
        QCommandLineOption(junitOption, QStringLiteral("Write a JUnit XML report to FILE."), QStringLiteral("FILE")),
    };
}

// This adapts Board to the LoopbackRig calls that runSelfTest makes, passing the board's comno on
// each one. It keeps a reference to the board, so it must not outlive it.
class BoardRig : public LoopbackRig
{
public:
    explicit BoardRig(const Board &board) : board_(board) {}

    int inputCount() const override { return board_.info().inputs; }
    int groups() const override { return board_.info().groups(); }
    uint32_t inputWord(int group) override { return board_.api().readInputs(board_.comno(), uint16_t(group)); }
    uint32_t outputWord(int group) override { return board_.api().readOutputs(board_.comno(), uint16_t(group)); }
    int32_t writeOutput(int line, bool on) override
    {
        return board_.api().writeOutput(board_.comno(), uint16_t(line), on ? 1 : 0);
    }
    QString errorText(int32_t code) const override { return boardErrorText(code); }

private:
    const Board &board_;
};

QJsonObject verdictJson(const LineVerdict &verdict)
{
    // "failure" is added only for a failed line. The timings are added only when they are
    // non-negative, and left out otherwise.
    QJsonObject json{{"line", verdict.line}, {"passed", verdict.passed}};
    if (!verdict.passed)
        json.insert(QStringLiteral("failure"), verdict.failure);
    if (verdict.onMs >= 0)
        json.insert(QStringLiteral("on_ms"), verdict.onMs);
    if (verdict.offMs >= 0)
        json.insert(QStringLiteral("off_ms"), verdict.offMs);
    return json;
}

void report(CommandRun &run, const SelfTestOutcome &outcome, int settleMs)
{
    QJsonArray lines;
    QStringList failed;
    // Failed line numbers are collected in both formats; the summary and the passed count need
    // them.
    for (const LineVerdict &verdict : outcome.verdicts) {
        if (!verdict.passed)
            failed << QString::number(verdict.line);
        if (run.json())
            lines.append(verdictJson(verdict));
        else if (verdict.passed)
            run.console().printLine(QStringLiteral("line %1: pass (on %2 ms, off %3 ms)")
                                        .arg(verdict.line)
                                        .arg(verdict.onMs, 0, 'f', 1)
                                        .arg(verdict.offMs, 0, 'f', 1));
        else
            run.console().printLine(QStringLiteral("line %1: FAIL: %2").arg(verdict.line).arg(verdict.failure));
    }
    // The passed count is the number of verdicts minus the failed ones.
    const int passed = outcome.verdicts.size() - failed.size();
    if (run.json()) {
        run.console().printJson({{"passed", outcome.passed()},
                                 {"settle_ms", settleMs},
                                 {"lines_tested", outcome.verdicts.size()},
                                 {"lines_passed", passed},
                                 {"lines", lines}});
        // JSON ends here. The text summary line is not printed in JSON.
        return;
    }
    if (outcome.passed())
        run.console().printLine(QStringLiteral("selftest: PASS, %1 of %1 lines").arg(outcome.verdicts.size()));
    else
        run.console().printLine(QStringLiteral("selftest: FAIL, %1 of %2 lines passed; failed: %3")
                                    .arg(passed)
                                    .arg(outcome.verdicts.size())
                                    .arg(failed.join(QStringLiteral(", "))));
}

int runSelftest(CommandRun &run)
{
    const int settleMs = run.isSet(settleOption)
        ? wholeNumber(run.value(settleOption), 1, maxSettleMs, QStringLiteral("--settle"))
        : defaultSettleMs;
    // With no --lines the list stays empty, and the default set is built once the board is known.
    const QVector<int> chosen = run.isSet(linesOption) ? lineList(run.value(linesOption)) : QVector<int>();
    // The JUnit report is created before the board is obtained. It is written only after a verdict
    // has been reached.
    std::unique_ptr<JUnitReport> junit;
    if (run.isSet(junitOption))
        junit = std::make_unique<JUnitReport>(run.value(junitOption));

    Board &board = run.board();
    QVector<int> lines = chosen;
    if (lines.isEmpty()) {
        for (int line = 0; line < std::min(board.info().inputs, board.info().outputs); ++line)
            lines << line;
    }
    // Every line is checked before the test starts, so a bad --lines entry changes no output.
    for (int line : lines)
        board.requireLoopbackLine(line);

    BoardRig rig(board);
    // The sleep callback reports whether an interruption came during the pause. The progress
    // callback redraws the "done of total" line.
    const SelfTestOutcome outcome = runSelfTest(
        rig, lines, settleMs, [&](std::chrono::nanoseconds pause) { return run.interruption().sleepFor(pause); },
        [&](int done, int total) {
            run.console().progress(QStringLiteral("selftest: %1 of %2 lines").arg(done).arg(total));
        });
    run.console().clearProgress();
    // An interrupted test prints no verdict and no report, and writes no JUnit file. The message
    // counts the verdicts reached so far against the lines planned.
    if (outcome.interrupted) {
        run.console().message(QStringLiteral("selftest interrupted after %1 of %2 lines; no verdict")
                                  .arg(outcome.verdicts.size())
                                  .arg(lines.size()));
        return exitcode::interrupted;
    }
    // The connection is checked after the test and before anything is reported, because BoardRig's
    // reads carry no status.
    board.confirmAnswering(QStringLiteral("the board stopped answering during the self-test"));
    report(run, outcome, settleMs);
    // The JUnit report's name carries the transport and the shown target.
    if (junit)
        junit->write(QStringLiteral("zirvo-cli selftest %1 %2")
                         .arg(transportName(board.target().transport), board.target().shown),
                     outcome, settleMs);
    // Exit code testFailed is returned when any line failed, and success otherwise.
    return outcome.passed() ? exitcode::success : exitcode::testFailed;
}

} // namespace

const Command selftestCommand{
    "selftest",
    "loopback self-test: each output must move its own input, and no other",
    "For a board wired in loopback: each output to the input of the same number. With\n"
    "every tested output off no tested input may be on; then each output is switched on\n"
    "and off in turn, and within --settle ms its input must follow and no other input\n"
    "change. Prints a verdict per line and overall; exit code 0 only when every line\n"
    "passes, 3 when one fails. Takes up to twice the settle time per line.",
    "",
    true,
    "text json",
    selftestOptions,
    runSelftest,
};
