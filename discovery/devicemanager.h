#pragma once

#include "deviceinfo.h"

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QVector>

#include <stdexcept>

class QElapsedTimer;
class QUdpSocket;

// Raised by DeviceManager when its socket cannot be bound.
class DiscoveryBindError : public std::runtime_error
{
public:
    explicit DiscoveryBindError(const QString &socketError)
        : std::runtime_error("Failed to bind socket"), socketErrorText(socketError)
    {
    }
    QString socketError() const { return socketErrorText; }

private:
    QString socketErrorText;
};

// Finds boards by one UDP broadcast and the replies heard during a time window.
// Blocking socket calls only: it runs on search worker threads, which have no event loop.
// Between calls the object belongs to no thread; each call takes it (and its socket)
// to the calling thread for the call's length, because search workers end after one
// search and a later search runs on another thread.
class DeviceManager : public QObject
{
    Q_OBJECT

public:
    // localPort 0 lets the system pick; throws DiscoveryBindError when binding fails.
    explicit DeviceManager(quint16 localPort = 0);
    ~DeviceManager() override;

    // Broadcasts one request and returns the devices that replied within timeoutMs,
    // in ascending deviceId order: at most discovery::maxDevicesPerSearch of them,
    // the first heard.
    QVector<DeviceInfo> discoverDevices(int timeoutMs);

    // Devices in the table of every device heard (bounded like one search's).
    int knownDevices() const;

signals:
    void deviceUpdated(const DeviceInfo &device);
    void errorOccurred(const QString &error);

private:
    void readPendingReplies(const QElapsedTimer &window, int timeoutMs, QMap<QString, DeviceInfo> &heard);
    void updateDevice(const DeviceInfo &device);
    void removeStaleDevices();
    void dropOldestDevicesOverLimit();

    QUdpSocket *socket;
    mutable QMutex mutex;
    QMap<QString, DeviceInfo> devices;
};
