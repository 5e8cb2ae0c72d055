/*
 * Maps output lines to running PulseGenerators, each driving its line through
 * BoardLines::setOutput. A generator is dropped when it finishes, is stopped, or is discarded.
 * deleteLater then frees it.
 */
#include "pulserbank.h"

#include "boardlines.h"
#include "zirvo_board.h"

#include <algorithm>

PulserBank::PulserBank(BoardLines *lines, int maximum, QObject *parent)
    : QObject(parent), lines_(lines), maximum_(maximum)
{
}

int PulserBank::start(int line, const PulseTrain &train)
{
    // A busy line is reported before the limit, so a repeated start on a running line gets
    // ZIRVO_ERR_PULSER_CREATE even when the bank is full.
    if (busy(line))
        return ZIRVO_ERR_PULSER_CREATE;
    if (running_.size() >= maximum_)
        return ZIRVO_ERR_PULSER_LIMIT;
    BoardLines *lines = lines_;
    auto *generator = new PulseGenerator(
        train, [lines, line](bool level) { lines->setOutput(line, level); }, this);
    // Removes the finished generator's entry when the train ends, freeing its line and a slot
    // under the maximum.
    connect(generator, &PulseGenerator::finished, this, [this, line] { remove(line); });
    running_.insert(line, generator);
    generator->start();
    return ZIRVO_OK;
}

int PulserBank::stop(int line)
{
    PulseGenerator *generator = running_.value(line);
    if (!generator)
        return ZIRVO_ERR_PULSER_NONE;
    generator->stop();
    remove(line);
    return ZIRVO_OK;
}

void PulserBank::stopAll()
{
    // The keys are copied first because stop() removes entries from running_ while the loop runs.
    const QList<int> lines = running_.keys();
    for (int line : lines)
        stop(line);
}

void PulserBank::discardAll()
{
    const QList<int> lines = running_.keys();
    for (int line : lines) {
        running_.value(line)->halt();
        remove(line);
    }
}

QList<int> PulserBank::busyLines() const
{
    QList<int> lines = running_.keys();
    std::sort(lines.begin(), lines.end());
    return lines;
}

void PulserBank::remove(int line)
{
    if (PulseGenerator *generator = running_.take(line))
        generator->deleteLater();
}
