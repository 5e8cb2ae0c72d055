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

private:
    BoardLines *lines_;
    QTimer timer_;
};
