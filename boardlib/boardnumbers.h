#pragma once

#include <QMap>
#include <QString>

// The board numbers (0 to ZIRVO_MAX_BOARDS - 1) that the main window hands to
// the board library for port keys (an address and port, or a serial port name).
// A key holds its number only while its board is open in a tab, or in the
// serial program for the length of one probe: a refused open gives the number
// back, so no sequence of failures can use the numbers up. A held number never
// changes.
//
// No lock: the serial program's refresh and search take numbers on their worker
// thread, which is safe only because the run's window-modal progress dialog
// keeps the operator away from the window's Open and Close meanwhile.
class BoardNumbers
{
public:
    // The number key holds; -1 when it holds none.
    int numberOf(const QString &key) const;
    // The number key holds, or else the lowest one no key holds, from now on
    // held by key (so a given-back number is reused first); -1 when all are held.
    int take(const QString &key);
    // Gives back the number key holds, if any.
    void release(const QString &key);
    // Gives back the number n, whichever key holds it.
    void releaseNumber(int n);

private:
    QMap<QString, int> numbers;
};
