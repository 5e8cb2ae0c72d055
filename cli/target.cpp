/*
 * Maps transport names to Transport values through one table, and checks a board argument for its
 * transport. targetFor turns the argument into a Target, throwing a usage Failure when it is
 * malformed. The table's order is the order that transportNames lists.
 */
#include "target.h"

#include "failure.h"
#include "zirvo_board.h"

#include <QHostAddress>

namespace {

struct TransportRow {
    Transport transport;
    const char *name;
    bool pulsersNeedFirmware;
};

constexpr TransportRow transports[] = {
    {Transport::Net, "net", true},
    {Transport::Serial, "serial", true},
    {Transport::Pcie, "pcie", false},
};

const TransportRow &rowOf(Transport transport)
{
    for (const TransportRow &row : transports) {
        if (row.transport == transport)
            return row;
    }
    // Falls back to the first row for a value missing from the table; the table names all three
    // enumerators.
    return transports[0];
}

bool validNetAddress(const QString &text)
{
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    const QString host = colon < 0 ? text : text.left(colon);
    if (colon >= 0) {
        bool ok = false;
        const uint port = text.mid(colon + 1).toUInt(&ok);
        if (!ok || port == 0 || port > 65535)
            return false;
    }
    if (host == QLatin1String("localhost"))
        return true;
    // Numeric dotted quads only, as the library takes them: no names, no short forms.
    QHostAddress address;
    return host.count(QLatin1Char('.')) == 3 && address.setAddress(host)
        && address.protocol() == QAbstractSocket::IPv4Protocol;
}

} // namespace

std::optional<Transport> transportNamed(const QString &name)
{
    for (const TransportRow &row : transports) {
        if (name == QLatin1String(row.name))
            return row.transport;
    }
    return std::nullopt;
}

QString transportName(Transport transport) { return QLatin1String(rowOf(transport).name); }

QStringList transportNames()
{
    QStringList names;
    for (const TransportRow &row : transports)
        names << QLatin1String(row.name);
    return names;
}

bool pulsersNeedFirmware(Transport transport) { return rowOf(transport).pulsersNeedFirmware; }

Target targetFor(Transport transport, const QString &text)
{
    Target target;
    target.transport = transport;
    target.shown = text;
    switch (transport) {
    case Transport::Net:
        if (!validNetAddress(text))
            throw Failure::usage(QStringLiteral("malformed network address '%1' (expected an IPv4 address "
                                                "and port, such as 192.168.1.10:6000)")
                                     .arg(text));
        // The whole text, port included, goes to the library unchanged.
        target.port = text.toLatin1();
        break;
    case Transport::Serial:
        if (text.isEmpty())
            throw Failure::usage(QStringLiteral("the serial port name is empty"));
        // Local 8-bit, so a serial path outside ASCII reaches the library in the system's
        // encoding.
        target.port = text.toLocal8Bit();
        break;
    case Transport::Pcie: {
        bool ok = false;
        const uint number = text.toUInt(&ok);
        // toUInt fails on empty or signed text. Valid numbers run from 0 to ZIRVO_MAX_BOARDS − 1.
        if (!ok || number >= ZIRVO_MAX_BOARDS)
            throw Failure::usage(
                QStringLiteral("PCIe board number '%1' is not one of 0 to %2").arg(text).arg(ZIRVO_MAX_BOARDS - 1));
        // PCIe boards all share this fixed port text and are told apart only by comno.
        target.port = QByteArrayLiteral("PCIE");
        target.comno = static_cast<uint16_t>(number);
        break;
    }
    }
    return target;
}
