// The delayed output of line 0: on at once, off again after a delay; a new
// request restarts the delay.
#pragma once

#include <QObject>
#include <QTimer>

class BoardLines;

class DelayedOff : public QObject
{
    Q_OBJECT

public:
    explicit DelayedOff(BoardLines *lines, QObject *parent = nullptr);

    void start(int delayMs);
    // Stops the delay without switching the line.
    void cancel() { timer_.stop(); }
    // Milliseconds until the line goes off; -1 when no delay runs.
    int remainingMs() const { return timer_.isActive() ? timer_.remainingTime() : -1; }

private:
    BoardLines *lines_;
    QTimer timer_;
};
