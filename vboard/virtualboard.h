// One virtual board: its lines, pulse generators and delayed output, with the
// operations a request can ask for. Each returns the result code sent back
// (the board library's codes, zirvo_board.h).
#pragma once

#include "boardlines.h"
#include "boardprofile.h"
#include "delayedoff.h"
#include "pulserbank.h"

#include <QObject>

#include <cstdint>

class VirtualBoard : public QObject
{
    Q_OBJECT

public:
    explicit VirtualBoard(const BoardProfile &profile, QObject *parent = nullptr);

    const BoardProfile &profile() const { return profile_; }
    BoardLines &lines() { return lines_; }

    int readInputs(int group, uint32_t *word) const;
    int readOutputs(int group, uint32_t *word) const;
    int readOutput(int line, uint8_t *level) const;
    int writeOutput(int line, bool level);
    int delayOff(int secondEvery, int multiple);
    int pulserBusy(int line, uint8_t *busy) const;
    int startPulser(int line, const PulseTrain &train);
    int stopPulser(int line);

private:
    bool validGroup(int group) const { return group >= 0 && group < lines_.groupCount(); }
    bool validOutput(int line) const { return line >= 0 && line < lines_.outputCount(); }

    BoardProfile profile_;
    BoardLines lines_;
    PulserBank pulsers_;
    DelayedOff delayedOff_;
};
