#include "looptest.h"

#include "zirvo_board.h"

LoopOutputTest::LoopOutputTest(int comno, std::function<int()> outputCount, QObject *parent)
    : QObject(parent), comno(comno), outputCount(std::move(outputCount))
{
    connect(&timer, &QTimer::timeout, this, &LoopOutputTest::step);
}

void LoopOutputTest::start(int intervalMs)
{
    total = 0;
    failures = 0;
    nextOutput = 0;
    timer.start(intervalMs);
    clock.start();
}

void LoopOutputTest::stop() { timer.stop(); }

qint64 LoopOutputTest::averageMs() const { return total > 0 ? clock.elapsed() / total : 0; }

// Reads the output's level and writes the opposite; a failed write counts.
void LoopOutputTest::step()
{
    // A board that came back as another card type may have fewer outputs now.
    if (nextOutput >= outputCount())
        nextOutput = 0;
    const auto board = static_cast<uint16_t>(comno);
    const auto line = static_cast<uint16_t>(nextOutput);
    const int level = iolb_read_outbit(board, line);
    if (iolb_write_outbit(board, line, level == 0 ? 1 : 0) != 0)
        ++failures;
    ++total;
    if (++nextOutput >= outputCount())
        nextOutput = 0;
    emit stepped();
}
