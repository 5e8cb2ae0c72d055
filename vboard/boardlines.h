// The input and output lines of one board, in groups of ZIRVO_GROUP_SIZE, and the 8-bit
// frame counter. Every change of a group sends one event with the group's
// words after and before it.
#pragma once

#include "lineevent.h"

#include <QObject>
#include <QVector>

#include <cstdint>

class BoardLines : public QObject
{
    Q_OBJECT

public:
    BoardLines(int inputCount, int outputCount, bool loopback, QObject *parent = nullptr);

    int inputCount() const { return inputCount_; }
    int outputCount() const { return outputCount_; }
    int groupCount() const { return inputs_.size(); }
    uint32_t inputWord(int group) const { return inputs_[group]; }
    uint32_t outputWord(int group) const { return outputs_[group]; }
    bool output(int line) const;
    bool input(int line) const;
    uint8_t frame() const { return frame_; }

    // Lines outside the board's counts are ignored.
    void setOutput(int line, bool level); // with loopback also the input of the same number
    void setInput(int line, bool level);
    void setInputWord(int group, uint32_t word);

    // All lines off and the frame counter at 0, without events: as after a restart.
    void clear();
    // New line counts (another card type), every line off, without events.
    void reshape(int inputCount, int outputCount);
    // Counts frames that no event will carry: the next event shows the jump.
    void skipFrames(int count) { frame_ = static_cast<uint8_t>(frame_ + count); }

    // The event of the group's present state, carrying the next frame number
    // without counting it: a sample for sending a cut frame.
    LineEvent sampleEvent(int group) const;

    // The valid bits of a group for the given line count.
    static uint32_t groupMask(int lineCount, int group);

signals:
    void changed(const LineEvent &event);
    void reshaped();

private:
    void change(int group, uint32_t inputs, uint32_t outputs);

    int inputCount_;
    int outputCount_;
    bool loopback_;
    QVector<uint32_t> inputs_;
    QVector<uint32_t> outputs_;
    uint8_t frame_ = 0;
};
