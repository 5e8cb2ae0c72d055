// The command line of zirvo-vboard.
#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <QVector>

enum class InputPattern { None, Walk, Count, Random };

struct NetAddress {
    QString text;          // the address as given, reported by discovery
    QHostAddress address;
    quint16 port = 6000;   // 0 lets the system pick one
};

struct VboardOptions {
    QVector<NetAddress> net;
    QStringList serial;
    QVector<int> pcie;
    bool discovery = false;
    int cardType = 7;
    int firmware = 12;
    InputPattern inputs = InputPattern::None;
    double rateHz = 1.0;
    bool loopback = false;
    bool keepRunning = false;
};

struct ParsedOptions {
    enum Outcome { Run, ShowHelp, Invalid };
    Outcome outcome = Invalid;
    VboardOptions options;
    QString text;   // the help text, or what is wrong
};

ParsedOptions parseOptions(const QStringList &arguments);
