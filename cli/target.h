// The board a command works on: its transport and the port text and board
// number that iolb_board_open gets.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

enum class Transport { Net, Serial, Pcie };

struct Target {
    Transport transport = Transport::Net;
    QByteArray port;    // "address[:port]", a serial port name or path, or "PCIE"
    uint16_t comno = 0; // the PCIe board number; 0 for the other transports
    QString shown;      // the board as the user named it
};

// "net", "serial" or "pcie": the option names and the probe command's argument.
std::optional<Transport> transportNamed(const QString &name);
QString transportName(Transport transport);
QStringList transportNames();

// Whether the transport's boards run pulse generators from ZIRVO_PULSER_MIN_FIRMWARE on only.
bool pulsersNeedFirmware(Transport transport);

// The board that text names on the transport; throws a usage failure when the
// text is malformed: a network address is a numeric IPv4 address or localhost
// with an optional port, a PCIe board a number below ZIRVO_MAX_BOARDS.
Target targetFor(Transport transport, const QString &text);
