/*
 * Applies the requests one board can receive to its lines, pulse generators and delayed output.
 * Each line or group operation first checks its index against the BoardLines counts and returns
 * ZIRVO_ERR_BITNO when it is out of range. Otherwise it returns ZIRVO_OK, or the pulser bank's own
 * result. Pulser requests check the firmware first. reset and setIdentity stop the generators and
 * the delayed output before clearing the lines.
 */
#include "virtualboard.h"

#include "protocol.h"
#include "zirvo_board.h"

namespace {

// The delayed output counts 1 to 9 of its steps (the panel offers x1 to x9).
constexpr int kMinDelayMultiple = ZIRVO_DELAY_MULTIPLE_MIN;
// Used by delayOff to reject any multiple outside this range.
constexpr int kMaxDelayMultiple = ZIRVO_DELAY_MULTIPLE_MAX;

} // namespace

VirtualBoard::VirtualBoard(const BoardProfile &profile, QObject *parent)
    : QObject(parent), profile_(profile), lines_(profile.inputCount, profile.outputCount, profile.loopback),
      pulsers_(&lines_, profile.maxPulsers), delayedOff_(&lines_)
{
}

int VirtualBoard::readInputs(int group, uint32_t *word) const
{
    if (!validGroup(group))
        return ZIRVO_ERR_BITNO;
    *word = lines_.inputWord(group);
    return ZIRVO_OK;
}

int VirtualBoard::readOutputs(int group, uint32_t *word) const
{
    if (!validGroup(group))
        return ZIRVO_ERR_BITNO;
    *word = lines_.outputWord(group);
    return ZIRVO_OK;
}

int VirtualBoard::readOutput(int line, uint8_t *level) const
{
    if (!validOutput(line))
        return ZIRVO_ERR_BITNO;
    *level = lines_.output(line) ? 1 : 0;
    return ZIRVO_OK;
}

int VirtualBoard::writeOutput(int line, bool level)
{
    if (!validOutput(line))
        return ZIRVO_ERR_BITNO;
    lines_.setOutput(line, level);
    return ZIRVO_OK;
}

// A multiple the board cannot count is a wrong delay as much as a wrong step.
int VirtualBoard::delayOff(int secondEvery, int multiple)
{
    // The three steps count in 0.1, 0.5 and 1 s.
    static const int stepMs[] = {100, 500, 1000};
    if (secondEvery < ZIRVO_DELAY_STEP_100MS || secondEvery > ZIRVO_DELAY_STEP_1S)
        return ZIRVO_ERR_SECONDEVERY;
    if (multiple < kMinDelayMultiple || multiple > kMaxDelayMultiple)
        return ZIRVO_ERR_SECONDEVERY;
    // secondEvery indexes stepMs from ZIRVO_DELAY_STEP_100MS. For example, the second step with
    // multiple 3 starts a delay of 500 * 3 = 1500 ms.
    delayedOff_.start(stepMs[secondEvery - ZIRVO_DELAY_STEP_100MS] * multiple);
    return ZIRVO_OK;
}

int VirtualBoard::pulserBusy(int line, uint8_t *busy) const
{
    // The firmware check comes before the line check, so old firmware answers
    // ZIRVO_ERR_NOT_SUPPORTED even for a bad line.
    if (const int refused = pulsersRefused())
        return refused;
    if (!validOutput(line))
        return ZIRVO_ERR_BITNO;
    *busy = pulsers_.busy(line) ? 1 : 0;
    return ZIRVO_OK;
}

int VirtualBoard::startPulser(int line, const PulseTrain &train)
{
    if (const int refused = pulsersRefused())
        return refused;
    if (!validOutput(line))
        return ZIRVO_ERR_BITNO;
    return pulsers_.start(line, train);
}

int VirtualBoard::stopPulser(int line)
{
    if (const int refused = pulsersRefused())
        return refused;
    // kAllPulsers is tested before validOutput because it is not a line number.
    if (line == zirvo::wire::kAllPulsers) {
        pulsers_.stopAll();
        return ZIRVO_OK;
    }
    if (!validOutput(line))
        return ZIRVO_ERR_BITNO;
    return pulsers_.stop(line);
}

void VirtualBoard::reset()
{
    // Generators and the delayed output stop before the lines are cleared, so the clear is the
    // last change to them.
    pulsers_.discardAll();
    delayedOff_.cancel();
    lines_.clear();
}

void VirtualBoard::setIdentity(int cardType, int firmware)
{
    // The card type and firmware change, while maxPulsers, pulsersNeedFirmware and loopback carry
    // over.
    profile_ = boardProfile(cardType, firmware, profile_.maxPulsers, profile_.pulsersNeedFirmware, profile_.loopback);
    pulsers_.discardAll();
    delayedOff_.cancel();
    // The lines take the new profile's input and output counts before they are cleared.
    lines_.reshape(profile_.inputCount, profile_.outputCount);
    lines_.clear();
}

// Boards whose firmware predates the generators do not know their requests.
int VirtualBoard::pulsersRefused() const
{
    // The request is refused only when the profile needs firmware for generators and the firmware
    // is below ZIRVO_PULSER_MIN_FIRMWARE.
    return profile_.pulsersNeedFirmware && profile_.firmware < ZIRVO_PULSER_MIN_FIRMWARE ? ZIRVO_ERR_NOT_SUPPORTED
                                                                                         : ZIRVO_OK;
}
