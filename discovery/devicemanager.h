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
class DeviceManager : public QObject
{
    Q_OBJECT

public:
    // localPort 0 lets the system pick; throws DiscoveryBindError when binding fails.
    explicit DeviceManager(quint16 localPort = 0);
    ~DeviceManager() override;

    // Broadcasts one request and returns the devices that replied within timeoutMs,
    // in ascending deviceId order.
    QVector<DeviceInfo> discoverDevices(int timeoutMs);

signals:
    void deviceUpdated(const DeviceInfo &device);
    void errorOccurred(const QString &error);

private:
    void readPendingReplies(const QElapsedTimer &window, int timeoutMs, QMap<QString, DeviceInfo> &heard);
    void updateDevice(const DeviceInfo &device);
    void removeStaleDevices();

    QUdpSocket *socket;
    QMutex mutex;
    QMap<QString, DeviceInfo> devices;
};
