// Drives a board's input lines in a pattern at a fixed rate. A 1 ms timer
// works out from a monotonic clock how many changes are due, so high rates do
// not need a timer per change and late ticks catch up.
#pragma once

#include "boardsettings.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class BoardLines;

class InputGenerator : public QObject
{
    Q_OBJECT

public:
    InputGenerator(BoardLines *lines, InputPattern pattern, double rateHz, QObject *parent = nullptr);

    void start();

private:
    void catchUp();
    void step();
    void walk();
    void count();
    void toggleRandomLine();

    BoardLines *lines_;
    InputPattern pattern_;
    double rateHz_;
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 changesDone_ = 0;
    int walkPosition_ = -1;
};
