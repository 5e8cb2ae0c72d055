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
    const BoardLines &lines() const { return lines_; }
    QList<int> busyPulsers() const { return pulsers_.busyLines(); }
    int delayedOffRemainingMs() const { return delayedOff_.remainingMs(); }

    int readInputs(int group, uint32_t *word) const;
    int readOutputs(int group, uint32_t *word) const;
    int readOutput(int line, uint8_t *level) const;
    int writeOutput(int line, bool level);
    int delayOff(int secondEvery, int multiple);
    int pulserBusy(int line, uint8_t *busy) const;
    int startPulser(int line, const PulseTrain &train);
    int stopPulser(int line);

    // As after a restart: every line off, generators and the delayed output
    // stopped, frame counter 0; no events are sent.
    void reset();
    // Becomes a board of another card type and firmware, reset.
    void setIdentity(int cardType, int firmware);

private:
    bool validGroup(int group) const { return group >= 0 && group < lines_.groupCount(); }
    bool validOutput(int line) const { return line >= 0 && line < lines_.outputCount(); }
    int pulsersRefused() const;

    BoardProfile profile_;
    BoardLines lines_;
    PulserBank pulsers_;
    DelayedOff delayedOff_;
};
