#pragma once

#include <QMap>
#include <QString>

// The board numbers (0 to ZIRVO_MAX_BOARDS - 1) that the main window hands to
// the board library for port keys (an address and port, or a serial port name).
//
// No lock: the serial program's refresh and search call numberFor from their
// worker thread, which is safe only because the run's window-modal progress
// dialog keeps the operator away from the window's Open and Close meanwhile.
class BoardNumbers
{
public:
    // The key's number, assigned on first use: the lowest one no other key holds,
    // so a released number is reused first; -1 when all are held.
    int numberFor(const QString &key);
    // Frees the number n: the first key (in key order) that holds it loses it.
    void release(int n);

private:
    QMap<QString, int> numbers;
};
