// The text commands read on standard input.
#pragma once

#include <QString>

struct Command {
    enum Kind { Input, Drop, Slow, Garbage, Cut, Quit, Empty, Invalid };
    Kind kind = Invalid;
    int first = 0;    // the line (input), seconds (drop), milliseconds (slow) or count (garbage)
    int second = 0;   // the level (input)
    QString error;    // what is wrong with an invalid line
};

Command parseCommand(const QString &line);
