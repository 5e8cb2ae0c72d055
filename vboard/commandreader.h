// Reads commands from standard input, one per line, without blocking the
// event loop.
#pragma once

#include "command.h"

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>

class CommandReader : public QObject
{
    Q_OBJECT

public:
    explicit CommandReader(QObject *parent = nullptr);

signals:
    void command(const Command &command);
    void endOfInput();

private:
    void readInput();
    void takeLines();

    QSocketNotifier notifier_;
    QByteArray pending_;
    bool skippingLongLine_ = false; // the rest of an overlong line is no command either
};
