// The command line of zirvo-vboard.
#pragma once

#include "boardsettings.h"

#include <QHostAddress>
#include <QString>
#include <QVector>

struct NetAddress {
    QString text; // the address as given, reported by discovery
    QHostAddress address;
    quint16 port = 6000; // 0 lets the system pick one
};

// One board to serve: where, and its settings.
struct BoardSpec {
    Transport transport = Transport::Net;
    NetAddress net;
    QString serialPath;
    int pcie = 0;
    BoardSettings settings;
};

struct VboardOptions {
    QVector<BoardSpec> boards; // network, then serial, then PCIe boards, each kind in the order given
    bool discovery = false;
    bool keepRunning = false;
    QString scriptPath;
};

struct ParsedOptions {
    enum Outcome { Run, ShowHelp, Invalid };
    Outcome outcome = Invalid;
    VboardOptions options;
    QString text; // the help text, or what is wrong
};

ParsedOptions parseOptions(const QStringList &arguments);
