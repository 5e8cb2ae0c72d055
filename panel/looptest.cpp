/*
 * Runs one board's loop output test: a QTimer calls step, which reads the next output's level,
 * writes the opposite and times both calls, adds the step to its LoopResults and the event record,
 * then signals stepped. start resets the output index and results before starting the timer and
 * the run clock; stop only halts the timer, so the results stay readable.
 */
#include "looptest.h"

#include "eventrecord.h"
#include "zirvo_board.h"

#include <QDateTime>

LoopOutputTest::LoopOutputTest(int comno, std::function<int()> outputCount, EventRecord &record, QObject *parent)
    : QObject(parent), comno(comno), outputCount(std::move(outputCount)), record(record)
{
    connect(&timer, &QTimer::timeout, this, &LoopOutputTest::step);
}

void LoopOutputTest::start(int intervalMs)
{
    nextOutput = 0;
    stepResults.begin(QDateTime::currentMSecsSinceEpoch());
    stepResults.setRunning(true);
    timer.start(intervalMs);
    // The clock starts with the run, so the elapsed time given to add, which averageMs divides by
    // the steps, counts from this start.
    clock.start();
}

void LoopOutputTest::stop()
{
    timer.stop();
    stepResults.setRunning(false);
}

// Reads the output's level and writes the opposite; a failed write counts.
void LoopOutputTest::step()
{
    // A board that came back as another card type may have fewer outputs now.
    if (nextOutput >= outputCount())
        nextOutput = 0;
    const auto board = static_cast<uint16_t>(comno);
    const auto line = static_cast<uint16_t>(nextOutput);
    LoopStep done;
    done.wallMs = QDateTime::currentMSecsSinceEpoch();
    done.line = nextOutput;
    QElapsedTimer duration;
    duration.start();
    // A read of 0 gives level 1; any other value gives 0.
    done.level = iolb_read_outbit(board, line) == 0 ? 1 : 0;
    done.result = iolb_write_outbit(board, line, static_cast<uint8_t>(done.level));
    // Nanoseconds become whole microseconds, the fraction dropped.
    done.durationUs = duration.nsecsElapsed() / 1000;
    stepResults.add(done, clock.elapsed());
    record.recordWrite(done.line, done.level, WriteSource::LoopTest, done.result);
    // Wraps after the last output so the next tick begins again at output 0.
    if (++nextOutput >= outputCount())
        nextOutput = 0;
    emit stepped();
}
