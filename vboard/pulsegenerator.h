// One pulse train on one output line: `first` ms at the idle level, then
// `count` times the active level for `high` ms and the idle level for `low` ms;
// a count of 0 runs until stopped. Transitions are timed from the start, so
// timer latency does not add up over a long train.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>

struct PulseTrain {
    bool positive = true; // idle level 0 and active level 1; the reverse when false
    uint16_t count = 0;
    uint16_t highMs = 0;
    uint16_t lowMs = 0;
    uint16_t firstMs = 0;
};

class PulseGenerator : public QObject
{
    Q_OBJECT

public:
    using Drive = std::function<void(bool level)>;

    PulseGenerator(const PulseTrain &train, Drive drive, QObject *parent = nullptr);

    void start();
    void stop();                   // back to the idle level, without finished()
    void halt() { timer_.stop(); } // where it is, without finished()

signals:
    void finished();

private:
    enum class Phase { Lead, High, Low };

    void advance();
    void scheduleIn(qint64 ms);
    bool idleLevel() const { return !train_.positive; }

    PulseTrain train_;
    Drive drive_;
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 nextAtMs_ = 0;
    Phase phase_ = Phase::Lead;
    int pulsesDone_ = 0;
};
