/*
 * Stores a board's inputs and outputs as one 32-bit word per group, with both vectors sized to the
 * larger of the two line counts. Every set goes through change, which emits only when a group's
 * words really differ and then advances the 8-bit frame counter, wrapping at 256. clear and
 * reshape reset the state without change events, while reshape emits reshaped so listeners can
 * adapt.
 */
#include "boardlines.h"

#include "zirvo_board.h"

#include <algorithm>

namespace {

constexpr int kGroupSize = ZIRVO_GROUP_SIZE;

uint32_t withBit(uint32_t word, int bit, bool level)
{
    const uint32_t mask = uint32_t(1) << bit;
    return level ? word | mask : word & ~mask;
}

} // namespace

BoardLines::BoardLines(int inputCount, int outputCount, bool loopback, QObject *parent)
    : QObject(parent), loopback_(loopback)
{
    reshape(inputCount, outputCount);
}

void BoardLines::clear()
{
    inputs_.fill(0);
    outputs_.fill(0);
    frame_ = 0;
}

void BoardLines::reshape(int inputCount, int outputCount)
{
    inputCount_ = inputCount;
    outputCount_ = outputCount;
    // Rounds up and keeps at least one group even for zero lines; if the group size were 16, 40
    // inputs and 8 outputs would give 3 groups.
    const int groups = std::max(1, (std::max(inputCount, outputCount) + kGroupSize - 1) / kGroupSize);
    inputs_.fill(0, groups);
    outputs_.fill(0, groups);
    emit reshaped();
}

uint32_t BoardLines::groupMask(int lineCount, int group)
{
    // Valid lines in this group, clamped to 0..group size; a full group takes all ones instead of
    // a shift. With a group size of 32, 40 lines give 8 in group 1, a mask of 0xFF.
    const int lines = std::clamp(lineCount - group * kGroupSize, 0, kGroupSize);
    return lines == kGroupSize ? ~uint32_t(0) : (uint32_t(1) << lines) - 1;
}

bool BoardLines::output(int line) const
{
    return line >= 0 && line < outputCount_ && (outputs_[line / kGroupSize] >> (line % kGroupSize)) & 1;
}

bool BoardLines::input(int line) const
{
    return line >= 0 && line < inputCount_ && (inputs_[line / kGroupSize] >> (line % kGroupSize)) & 1;
}

void BoardLines::setOutput(int line, bool level)
{
    if (line < 0 || line >= outputCount_)
        return;
    const int group = line / kGroupSize;
    const int bit = line % kGroupSize;
    uint32_t inputs = inputs_[group];
    // With loopback the matching input follows the output in the same change, so both show in one
    // event; outputs beyond the input count change only the output.
    if (loopback_ && line < inputCount_)
        inputs = withBit(inputs, bit, level);
    change(group, inputs, withBit(outputs_[group], bit, level));
}

void BoardLines::setInput(int line, bool level)
{
    if (line < 0 || line >= inputCount_)
        return;
    const int group = line / kGroupSize;
    change(group, withBit(inputs_[group], line % kGroupSize, level), outputs_[group]);
}

void BoardLines::setInputWord(int group, uint32_t word)
{
    if (group < 0 || group >= groupCount())
        return;
    // Bits beyond the input count are masked off, so a word cannot set lines the board lacks;
    // outputs stay as they are.
    change(group, word & groupMask(inputCount_, group), outputs_[group]);
}

void BoardLines::change(int group, uint32_t inputs, uint32_t outputs)
{
    const uint32_t lastInputs = inputs_[group];
    const uint32_t lastOutputs = outputs_[group];
    // Setting a line to its present level emits nothing and does not advance the frame.
    if (inputs == lastInputs && outputs == lastOutputs)
        return;
    inputs_[group] = inputs;
    outputs_[group] = outputs;
    // As a uint8_t this wraps from 255 to 0.
    ++frame_;
    emit changed({static_cast<uint16_t>(group), inputs, outputs, lastInputs, lastOutputs, frame_});
}

LineEvent BoardLines::sampleEvent(int group) const
{
    const uint32_t inputs = inputs_[group];
    const uint32_t outputs = outputs_[group];
    // The before and after words are equal, and frame_ + 1 is not stored, so the next real change
    // still carries that same number.
    return {static_cast<uint16_t>(group), inputs, outputs, inputs, outputs, static_cast<uint8_t>(frame_ + 1)};
}
