#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

// The loop output test of one board: a repeating timer toggles one output
// after another and counts steps, failed writes and the time per step.
class LoopOutputTest : public QObject
{
    Q_OBJECT

public:
    // outputCount tells, at every step, how many outputs the board has now.
    LoopOutputTest(int comno, std::function<int()> outputCount, QObject *parent = nullptr);

    // Starts at output 0 with fresh counts. An interval of 0 steps whenever the
    // event loop is idle; a negative one is refused by the timer, so no step
    // runs (the panel refuses it before).
    void start(int intervalMs);
    void stop();

    int totalCount() const { return total; }
    int failCount() const { return failures; }
    // Time since the start divided by the steps, in whole milliseconds.
    qint64 averageMs() const;

signals:
    void stepped();

private:
    void step();

    const int comno;
    std::function<int()> outputCount;
    QTimer timer;
    QElapsedTimer clock;
    int nextOutput = 0;
    int total = 0;
    int failures = 0;
};
