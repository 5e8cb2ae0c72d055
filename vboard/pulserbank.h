// The pulse generators of one board, at most one per output line and a
// board-wide maximum running at once.
#pragma once

#include "pulsegenerator.h"

#include <QHash>
#include <QObject>

class BoardLines;

class PulserBank : public QObject
{
    Q_OBJECT

public:
    PulserBank(BoardLines *lines, int maximum, QObject *parent = nullptr);

    // ZIRVO_OK, ZIRVO_ERR_PULSER_CREATE (line already running) or ZIRVO_ERR_PULSER_LIMIT.
    int start(int line, const PulseTrain &train);
    // ZIRVO_OK, or ZIRVO_ERR_PULSER_NONE when the line has no running generator.
    int stop(int line);
    void stopAll();
    // Ends every generator without driving its line (the lines are cleared anyway).
    void discardAll();
    bool busy(int line) const { return running_.contains(line); }
    // The lines whose generators run, in ascending order.
    QList<int> busyLines() const;
    void setMaximum(int maximum) { maximum_ = maximum; }

private:
    void remove(int line);

    BoardLines *lines_;
    int maximum_;
    QHash<int, PulseGenerator *> running_;
};
