/*
 * Drives one pulse train through a single-shot precise timer. start() sets the idle level and
 * schedules the lead time. Each timeout then alternates the active and idle levels until count
 * pulses are done.
 */
#include "pulsegenerator.h"

#include <algorithm>

PulseGenerator::PulseGenerator(const PulseTrain &train, Drive drive, QObject *parent)
    : QObject(parent), train_(train), drive_(std::move(drive))
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &PulseGenerator::advance);
}

void PulseGenerator::start()
{
    clock_.start();
    drive_(idleLevel());
    phase_ = Phase::Lead;
    scheduleIn(train_.firstMs);
}

void PulseGenerator::stop()
{
    timer_.stop();
    drive_(idleLevel());
}

void PulseGenerator::advance()
{
    if (phase_ == Phase::High) {
        drive_(idleLevel());
        ++pulsesDone_;
        phase_ = Phase::Low;
        scheduleIn(train_.lowMs);
        return;
    }
    // With count 2, first 5, high 10 and low 20, the level changes at 5, 15, 35 and 45 ms, and
    // finished is emitted at 65 ms, after the last low time.
    if (train_.count != 0 && pulsesDone_ >= train_.count) {
        emit finished();
        return;
    }
    drive_(!idleLevel());
    phase_ = Phase::High;
    scheduleIn(train_.highMs);
}

void PulseGenerator::scheduleIn(qint64 ms)
{
    // nextAtMs_ is an absolute target measured from start(); a late timeout shortens the next
    // wait, clamped at 0.
    nextAtMs_ += ms;
    timer_.start(static_cast<int>(std::max<qint64>(0, nextAtMs_ - clock_.elapsed())));
}
