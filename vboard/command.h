// The text commands read on standard input and from scripts.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

struct Command {
    enum Kind {
        Input,
        Drop,
        Slow,
        Garbage,
        Cut,
        Mute,
        Unmute,
        Reset,
        Identity,
        Fail,
        FailOff,
        RefuseOpen,
        RefuseOpenOff,
        Exclusive,
        Lose,
        Duplicate,
        Swap,
        FrameJump,
        Latency,
        Baud,
        DiscoveryReply,
        DiscoveryMalformed,
        DiscoveryDuplicate,
        DiscoveryDelay,
        DiscoveryOff,
        DiscoveryOn,
        Status,
        Log,
        Quit,
        Empty,
        Invalid
    };

    Kind kind = Invalid;
    QString target;      // the board aimed at (without the @); empty: every board
    QVector<int> values; // the arguments in order, defaults filled in
    QString text;        // the text argument (discovery reply)
    QString error;       // what is wrong with an invalid line

    int value(int index) const { return values.value(index); }
};

Command parseCommand(const QString &line);

// Every command with what it does and an example, for --help.
QStringList commandHelp();
