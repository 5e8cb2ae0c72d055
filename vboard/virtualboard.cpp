#include "virtualboard.h"

#include "protocol.h"

using namespace boardresult;

VirtualBoard::VirtualBoard(const BoardProfile &profile, QObject *parent)
    : QObject(parent),
      profile_(profile),
      lines_(profile.inputCount, profile.outputCount, profile.loopback),
      pulsers_(&lines_, profile.maxPulsers),
      delayedOff_(&lines_)
{
}

int VirtualBoard::readInputs(int group, uint32_t *word) const
{
    if (!validGroup(group))
        return kBadLine;
    *word = lines_.inputWord(group);
    return kOk;
}

int VirtualBoard::readOutputs(int group, uint32_t *word) const
{
    if (!validGroup(group))
        return kBadLine;
    *word = lines_.outputWord(group);
    return kOk;
}

int VirtualBoard::readOutput(int line, uint8_t *level) const
{
    if (!validOutput(line))
        return kBadLine;
    *level = lines_.output(line) ? 1 : 0;
    return kOk;
}

int VirtualBoard::writeOutput(int line, bool level)
{
    if (!validOutput(line))
        return kBadLine;
    lines_.setOutput(line, level);
    return kOk;
}

int VirtualBoard::delayOff(int secondEvery, int multiple)
{
    // secondevery 18, 19 and 20 count in steps of 0.1, 0.5 and 1 s.
    static const int stepMs[] = {100, 500, 1000};
    if (secondEvery < 18 || secondEvery > 20)
        return kBadDelay;
    delayedOff_.start(stepMs[secondEvery - 18] * multiple);
    return kOk;
}

int VirtualBoard::pulserBusy(int line, uint8_t *busy) const
{
    if (!validOutput(line))
        return kBadLine;
    *busy = pulsers_.busy(line) ? 1 : 0;
    return kOk;
}

int VirtualBoard::startPulser(int line, const PulseTrain &train)
{
    if (!validOutput(line))
        return kBadLine;
    return pulsers_.start(line, train);
}

int VirtualBoard::stopPulser(int line)
{
    if (line == zirvo::wire::kAllPulsers) {
        pulsers_.stopAll();
        return kOk;
    }
    if (!validOutput(line))
        return kBadLine;
    return pulsers_.stop(line);
}
