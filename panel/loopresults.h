#pragma once

#include <QtGlobal>

#include <map>
#include <optional>
#include <vector>

// One step of the loop output test.
struct LoopStep {
    qint64 wallMs = 0; // when the step began, milliseconds since the epoch (UTC)
    int line = 0;
    int level = 0;         // the level written
    qint32 result = 0;     // the write's result code
    qint64 durationUs = 0; // the read and the write together
};

// The results of one run of the loop output test: its figures over every step
// and the steps themselves, of which it keeps the newest up to a limit.
class LoopResults
{
public:
    static constexpr int defaultStepLimit = 500000;

    explicit LoopResults(int stepLimit = defaultStepLimit);

    // Forgets everything: a new run begins at wallMs.
    void begin(qint64 wallMs);
    // elapsedMs: time since the run began, at the end of this step.
    void add(const LoopStep &step, qint64 elapsedMs);
    void setRunning(bool running) { runningNow = running; }

    bool hasRun() const { return started.has_value(); }
    // Counts the runs begun, so that a view sees a new one.
    quint64 runNumber() const { return runs; }
    bool isRunning() const { return runningNow; }
    qint64 startedWallMs() const { return started.value_or(0); }

    quint64 count() const { return steps; }
    quint64 failures() const { return failed; }
    // Time since the start divided by the steps, in whole milliseconds, as the
    // panel shows it; 0 before the first step.
    qint64 averageMs() const { return steps ? elapsedAtLastMs / static_cast<qint64>(steps) : 0; }
    // Step durations in microseconds; 0 before the first step.
    qint64 minimumUs() const;
    qint64 maximumUs() const;
    double meanUs() const { return steps ? static_cast<double>(sumUs) / static_cast<double>(steps) : 0; }
    // The duration that 99 % of the steps do not exceed (nearest rank).
    qint64 p99Us() const;

    int stepLimit() const { return limit; }
    // The steps kept are numbered firstStep() to endStep() - 1, from 0 at the start.
    quint64 firstStep() const { return steps - kept.size(); }
    quint64 endStep() const { return steps; }
    std::optional<LoopStep> step(quint64 number) const;

private:
    int limit;
    std::vector<LoopStep> kept; // a ring once full
    size_t head = 0;            // slot of the oldest kept step
    std::optional<qint64> started;
    quint64 runs = 0;
    bool runningNow = false;
    quint64 steps = 0;
    quint64 failed = 0;
    qint64 sumUs = 0;
    qint64 elapsedAtLastMs = 0;
    // How many steps took each whole number of microseconds: exact figures in
    // memory that grows with the spread of the durations, not with the steps.
    std::map<qint64, quint64> durations;
};
