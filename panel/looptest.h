#pragma once

#include "loopresults.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

class EventRecord;

// The loop output test of one board: a repeating timer toggles one output
// after another and counts steps, failed writes and the time per step. Every
// step is kept in its results, which stay until the next start, and each
// write goes into the board's event record.
class LoopOutputTest : public QObject
{
    Q_OBJECT

public:
    // outputCount tells, at every step, how many outputs the board has now.
    LoopOutputTest(int comno, std::function<int()> outputCount, EventRecord &record, QObject *parent = nullptr);

    // Starts at output 0 with fresh counts and results. An interval of 0 steps
    // whenever the event loop is idle; a negative one is refused by the timer,
    // so no step runs (the panel refuses it before).
    void start(int intervalMs);
    void stop();

    int totalCount() const { return static_cast<int>(stepResults.count()); }
    int failCount() const { return static_cast<int>(stepResults.failures()); }
    // Time since the start divided by the steps, in whole milliseconds.
    qint64 averageMs() const { return stepResults.averageMs(); }
    const LoopResults &results() const { return stepResults; }

signals:
    void stepped();

private:
    void step();

    const int comno;
    std::function<int()> outputCount;
    EventRecord &record;
    QTimer timer;
    QElapsedTimer clock;
    int nextOutput = 0;
    LoopResults stepResults;
};
