// The loopback self-test: with each output wired to the input of the same
// number, switching an output on and off must move that input, and no other,
// within the settle time.
#pragma once

#include <QString>
#include <QVector>

#include <chrono>
#include <cstdint>
#include <functional>

// What the test needs of a board; tests stand in a wired model.
class LoopbackRig
{
public:
    virtual ~LoopbackRig() = default;
    virtual int inputCount() const = 0;
    virtual int groups() const = 0;
    virtual uint32_t inputWord(int group) = 0;
    virtual uint32_t outputWord(int group) = 0;
    virtual int32_t writeOutput(int line, bool on) = 0;
    // Text for a failed write's code.
    virtual QString errorText(int32_t code) const = 0;
};

struct LineVerdict {
    int line = 0;
    bool passed = true;
    QString failure;    // the first fault found; empty when passed
    double onMs = -1;   // until the input followed the output on; -1 when it did not
    double offMs = -1;  // the same for off
    double seconds = 0; // the line's share of the run
};

struct SelfTestOutcome {
    QVector<LineVerdict> verdicts; // in the order of the lines tested
    bool interrupted = false;      // stopped before the last line; its verdicts are missing
    bool passed() const;
};

// Sleeps up to the duration; true when the run is to stop.
using InterruptibleSleep = std::function<bool(std::chrono::nanoseconds)>;
// Lines done so far and all of them, for a progress line.
using ProgressReport = std::function<void(int done, int total)>;

// Tests lines (each with an input and an output on the rig) in order, each for
// up to twice settleMs, and leaves every tested output off.
SelfTestOutcome runSelfTest(LoopbackRig &rig, const QVector<int> &lines, int settleMs, const InterruptibleSleep &sleep,
                            const ProgressReport &progress);
