#include "inputgenerator.h"

#include "boardlines.h"
#include "zirvo_board.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTickMs = 1;
constexpr int kGroupSize = ZIRVO_GROUP_SIZE;
// After a stall (a stopped process, a loaded machine) at most this much of the
// backlog is sent at once; the rest is skipped.
constexpr double kMaxBacklogSeconds = 0.1;

} // namespace

InputGenerator::InputGenerator(BoardLines *lines, InputPattern pattern, double rateHz, QObject *parent)
    : QObject(parent), lines_(lines), pattern_(pattern), rateHz_(rateHz)
{
    timer_.setInterval(kTickMs);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &InputGenerator::catchUp);
    connect(lines_, &BoardLines::reshaped, this, [this] { walkPosition_ = -1; }); // another card: start over
}

void InputGenerator::start()
{
    if (pattern_ == InputPattern::None)
        return;
    clock_.start();
    timer_.start();
}

void InputGenerator::catchUp()
{
    const auto due = static_cast<qint64>(std::floor(clock_.nsecsElapsed() * 1e-9 * rateHz_));
    const auto maxBacklog = std::max<qint64>(1, static_cast<qint64>(rateHz_ * kMaxBacklogSeconds));
    changesDone_ = std::max(changesDone_, due - maxBacklog);
    for (; changesDone_ < due; ++changesDone_)
        step();
}

void InputGenerator::step()
{
    switch (pattern_) {
    case InputPattern::Walk: walk(); break;
    case InputPattern::Count: count(); break;
    case InputPattern::Random: toggleRandomLine(); break;
    case InputPattern::None: break;
    }
}

// One lit line moves up by one; a move within a group is one event.
void InputGenerator::walk()
{
    if (lines_->inputCount() == 0)
        return;
    const int from = walkPosition_;
    const int to = (from + 1) % lines_->inputCount();
    walkPosition_ = to;
    if (from >= 0 && from / kGroupSize == to / kGroupSize) {
        const int group = to / kGroupSize;
        const uint32_t word = lines_->inputWord(group) & ~(uint32_t(1) << (from % kGroupSize));
        lines_->setInputWord(group, word | (uint32_t(1) << (to % kGroupSize)));
        return;
    }
    lines_->setInput(from, false);
    lines_->setInput(to, true);
}

// A binary counter over all input lines, group 0 the lowest; a carry changes
// the next group too, one event per changed group.
void InputGenerator::count()
{
    for (int group = 0; group < lines_->groupCount(); ++group) {
        const uint32_t mask = BoardLines::groupMask(lines_->inputCount(), group);
        if (mask == 0)
            return;
        const uint32_t word = lines_->inputWord(group) & mask;
        if (word != mask) {
            lines_->setInputWord(group, word + 1);
            return;
        }
        lines_->setInputWord(group, 0);
    }
}

void InputGenerator::toggleRandomLine()
{
    if (lines_->inputCount() == 0)
        return;
    const int line = static_cast<int>(QRandomGenerator::global()->bounded(lines_->inputCount()));
    lines_->setInput(line, !lines_->input(line));
}
