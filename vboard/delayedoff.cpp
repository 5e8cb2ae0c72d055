#include "delayedoff.h"

#include "boardlines.h"

DelayedOff::DelayedOff(BoardLines *lines, QObject *parent) : QObject(parent), lines_(lines)
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { lines_->setOutput(0, false); });
}

void DelayedOff::start(int delayMs)
{
    lines_->setOutput(0, true);
    timer_.start(delayMs);
}
