/*
 * Runs the loopback self-test on a LoopbackRig. runSelfTest first switches every tested output
 * off, waits one settle time and reads a baseline of all inputs. Then, for each line still
 * passing, Run::testLine switches the output on and then off. Each switch polls the inputs until
 * that line's input follows, then sleeps out the rest of the settle time. Each LineVerdict keeps
 * only its first fault. The baseline carries from one line to the next. A true return from the
 * sleep function ends the run at once, with the current output switched off and the outcome marked
 * interrupted.
 */
#include "selftest.h"

#include "zirvo_board.h"

#include <QStringList>

#include <algorithm>

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds pollPause{1};
constexpr int namedLinesAtMost = 4; // a fault message names this many other inputs

using Words = QVector<uint32_t>;

// Picks the word by line / ZIRVO_GROUP_SIZE and the bit by the remainder; QVector::value gives 0
// past the end, so a group that was not read counts as off.
bool bitOf(const Words &words, int line)
{
    return (words.value(line / ZIRVO_GROUP_SIZE) >> (line % ZIRVO_GROUP_SIZE)) & 1u;
}

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class Run
{
public:
    Run(LoopbackRig &rig, int settleMs, const InterruptibleSleep &sleep)
        : rig_(rig), settle_(std::chrono::milliseconds(settleMs)), settleMs_(settleMs), sleep_(sleep)
    {
    }

    // Word i is group i's input word, the layout bitOf expects.
    Words inputs()
    {
        Words words;
        for (int group = 0; group < rig_.groups(); ++group)
            words << rig_.inputWord(group);
        return words;
    }

    // Inputs other than line whose level differs between the two readings.
    QVector<int> othersChanged(const Words &before, const Words &after, int line) const
    {
        QVector<int> changed;
        for (int input = 0; input < rig_.inputCount(); ++input) {
            if (input != line && bitOf(before, input) != bitOf(after, input))
                changed << input;
        }
        return changed;
    }

    // Names at most four inputs and marks the rest with "...": {3, 5, 6, 7, 9} gives "inputs 3, 5,
    // 6, 7, ..." and {2} gives "input 2".
    static QString lineNames(const QVector<int> &lines)
    {
        QStringList names;
        for (int i = 0; i < lines.size() && i < namedLinesAtMost; ++i)
            names << QString::number(lines[i]);
        if (lines.size() > namedLinesAtMost)
            names << QStringLiteral("...");
        return (lines.size() == 1 ? QStringLiteral("input ") : QStringLiteral("inputs "))
            + names.join(QStringLiteral(", "));
    }

    // Switches the output, waits for its input to follow and then for the rest
    // of the settle time, so that a late change of another input is seen too.
    // Returns the inputs at the end; sets followedMs when the input followed.
    bool phase(int line, bool on, Words *after, double *followedMs, LineVerdict *verdict)
    {
        // Timing starts before the write, so onMs and offMs include the write's own time.
        const Clock::time_point start = Clock::now();
        const int32_t written = rig_.writeOutput(line, on);
        if (written != ZIRVO_OK) {
            fail(verdict,
                 QStringLiteral("cannot switch output %1 %2: %3")
                     .arg(line)
                     .arg(on ? "on" : "off", rig_.errorText(written)));
            // True despite the failure: the run goes on, and *after is left as passed in, empty
            // from testLine, which then checks nothing for this phase.
            return true;
        }
        const Clock::time_point deadline = start + settle_;
        // A reading is taken before the deadline test, so even a settle time of 0 gives one
        // reading; each pause is at most 1 ms and never runs past the deadline.
        for (;;) {
            *after = inputs();
            if (bitOf(*after, line) == on) {
                *followedMs = msSince(start);
                break;
            }
            if (Clock::now() >= deadline)
                break;
            if (sleep_(std::min<Clock::duration>(pollPause, deadline - Clock::now())))
                return false;
        }
        // When the input followed early, the rest of the settle time is slept and the inputs are
        // read again; otherwise *after is the last polled reading. Either way a phase lasts about
        // one settle time.
        if (Clock::now() < deadline) {
            if (sleep_(deadline - Clock::now()))
                return false;
            *after = inputs();
        }
        return true;
    }

    // Only the first fault is kept; later calls on a failed verdict change nothing.
    void fail(LineVerdict *verdict, const QString &why) const
    {
        if (!verdict->passed)
            return;
        verdict->passed = false;
        verdict->failure = why;
    }

    // One line on and off against the baseline; the baseline becomes the inputs after it.
    bool testLine(int line, Words *baseline, LineVerdict *verdict)
    {
        Words after;
        // The off phase runs even when the on phase failed, so the output is switched back off.
        if (!phase(line, true, &after, &verdict->onMs, verdict))
            return false;
        if (!after.isEmpty()) {
            if (!bitOf(after, line))
                fail(verdict,
                     QStringLiteral("input %1 did not follow output %1 on within %2 ms").arg(line).arg(settleMs_));
            else if (const QVector<int> others = othersChanged(*baseline, after, line); !others.isEmpty())
                fail(verdict,
                     QStringLiteral("%1 also changed when output %2 went on").arg(lineNames(others)).arg(line));
        }
        Words afterOff;
        if (!phase(line, false, &afterOff, &verdict->offMs, verdict))
            return false;
        if (!afterOff.isEmpty()) {
            if (bitOf(afterOff, line))
                fail(verdict,
                     QStringLiteral("input %1 did not follow output %1 off within %2 ms").arg(line).arg(settleMs_));
            else if (const QVector<int> others = othersChanged(*baseline, afterOff, line); !others.isEmpty())
                fail(verdict, QStringLiteral("%1 changed when output %2 went off").arg(lineNames(others)).arg(line));
            *baseline = afterOff;
        }
        return true;
    }

    Clock::duration settle() const { return settle_; }

private:
    LoopbackRig &rig_;
    const Clock::duration settle_;
    const int settleMs_;
    const InterruptibleSleep &sleep_;
};

} // namespace

bool SelfTestOutcome::passed() const
{
    // An empty list of verdicts that was not interrupted counts as passed, since all_of on an
    // empty range is true.
    return !interrupted
        && std::all_of(verdicts.cbegin(), verdicts.cend(), [](const LineVerdict &v) { return v.passed; });
}

SelfTestOutcome runSelfTest(LoopbackRig &rig, const QVector<int> &lines, int settleMs, const InterruptibleSleep &sleep,
                            const ProgressReport &progress)
{
    Run run(rig, settleMs, sleep);
    SelfTestOutcome outcome;
    QVector<LineVerdict> verdicts;
    for (int line : lines) {
        LineVerdict verdict;
        verdict.line = line;
        verdicts << verdict;
    }

    // At rest every tested output is off; an output already off is not written,
    // so that an input held on stays visible.
    const Clock::time_point restStart = Clock::now();
    // A failed write here fails the line, and the main loop then skips it.
    for (LineVerdict &verdict : verdicts) {
        const bool on = (rig.outputWord(verdict.line / ZIRVO_GROUP_SIZE) >> (verdict.line % ZIRVO_GROUP_SIZE)) & 1u;
        const int32_t written = on ? rig.writeOutput(verdict.line, false) : ZIRVO_OK;
        if (written != ZIRVO_OK)
            run.fail(&verdict,
                     QStringLiteral("cannot switch output %1 off: %2").arg(verdict.line).arg(rig.errorText(written)));
    }
    // One settle time covers all the outputs switched off above. An interruption here returns no
    // verdicts at all.
    if (sleep(run.settle())) {
        outcome.interrupted = true;
        return outcome;
    }
    Words baseline = run.inputs();
    for (LineVerdict &verdict : verdicts) {
        // A line failed here keeps verdict.passed false, so the loop below skips it.
        if (bitOf(baseline, verdict.line))
            run.fail(&verdict, QStringLiteral("input %1 is on while output %1 is off").arg(verdict.line));
    }
    const double restSeconds = std::chrono::duration<double>(Clock::now() - restStart).count();

    for (int i = 0; i < verdicts.size(); ++i) {
        // A copy of the verdict: an interrupted line's copy is never appended, so outcome.verdicts
        // holds only the lines that finished.
        LineVerdict verdict = verdicts[i];
        const Clock::time_point start = Clock::now();
        // A line whose input is on at rest cannot show whether it follows.
        if (verdict.passed && !run.testLine(verdict.line, &baseline, &verdict)) {
            // Switches the interrupted line's output off. The result of this write is not checked.
            rig.writeOutput(verdict.line, false);
            outcome.interrupted = true;
            return outcome;
        }
        // The rest phase is shared equally between the lines: 0.3 s of rest over 3 lines adds 0.1
        // s to each.
        verdict.seconds = std::chrono::duration<double>(Clock::now() - start).count() + restSeconds / verdicts.size();
        outcome.verdicts << verdict;
        // Reported after skipped lines too, so done always reaches total on a full run.
        progress(i + 1, verdicts.size());
    }
    return outcome;
}
