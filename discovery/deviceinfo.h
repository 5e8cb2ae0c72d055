#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

// One board heard by network discovery.
struct DeviceInfo {
    QString deviceId;   // key of the device tables
    QString ipAddress;  // the address the board says it can be opened under, unchecked
    QString extraInfo1; // stored, never interpreted
    QString extraInfo2; // stored, never interpreted
    quint16 port = 0;   // the discovery port
    bool online = false;
    QDateTime lastSeen;
};

Q_DECLARE_METATYPE(DeviceInfo)
