/*
 * Reads the RcvbufErrors counter from /proc/net/snmp by finding its column in the first "Udp: "
 * line and taking that column from the second.
 */
#include "udpstats.h"

#include <QFile>
#include <QList>

qint64 udpReceiveBufferErrors()
{
    QFile snmp(QStringLiteral("/proc/net/snmp"));
    if (!snmp.open(QIODevice::ReadOnly))
        return -1;
    // Two "Udp:" lines: the field names, then their values.
    QList<QByteArray> names;
    for (const QByteArray &line : snmp.readAll().split('\n')) {
        if (!line.startsWith("Udp: "))
            continue;
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (names.isEmpty()) {
            names = fields;
            continue;
        }
        const int column = names.indexOf("RcvbufErrors");
        // Column 0 is the "Udp:" label itself, so only a later column counts; a missing name gives
        // -1.
        return column > 0 ? fields.value(column).toLongLong() : -1;
    }
    return -1;
}
