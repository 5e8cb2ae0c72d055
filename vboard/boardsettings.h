// The settings of one served board. Options such as --card-type give every
// board's default; a board's own settings follow its endpoint after commas:
//   --net 127.0.0.1:6001,card-type=8,inputs=walk,rate=100,latency=5,jitter=2
#pragma once

#include <QString>
#include <QStringList>

enum class InputPattern { None, Walk, Count, Random };
enum class Transport { Net, Serial, Pcie };

struct BoardSettings {
    static constexpr int kDefaultBaud = 115200;

    int cardType = 7;
    int firmware = 12;
    InputPattern inputs = InputPattern::None;
    double rateHz = 1.0;
    bool loopback = false;
    int latencyMs = 0;       // every frame the board sends leaves this late
    int jitterMs = 0;        // ... give or take up to this much, never out of order
    int baud = kDefaultBaud; // serial boards send and receive at this rate; 0: as fast as possible
    bool exclusive = false;  // network and PCIe boards refuse a second client
};

// Sets the setting named key ("card-type", "rate", ...) from value, checking
// that it applies to the transport (none: a default for every board).
// Returns what is wrong, if anything. A flag without a value means on.
QString applySetting(const QString &key, const QString &value, BoardSettings *settings,
                     const Transport *transport = nullptr);

// Splits "ENDPOINT,KEY=VALUE,..." into the endpoint and the settings applied
// to settings; returns what is wrong, if anything.
QString applyBoardSettings(const QString &argument, Transport transport, QString *endpoint, BoardSettings *settings);

// One line per setting for --help: "key=VALUE  what it does".
QStringList boardSettingsHelp();
