#include "devicemanager.h"

#include "discoveryreply.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QUdpSocket>

namespace {
constexpr int waitSliceMs = 100;
constexpr qint64 staleAfterSeconds = 300;
// Room for a burst of replies between two reads; the system caps the request.
constexpr int receiveBufferBytes = 4 * 1024 * 1024;
} // namespace

DeviceManager::DeviceManager(quint16 localPort) : socket(new QUdpSocket(this))
{
    if (!socket->bind(QHostAddress::Any, localPort, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
        qDebug() << "Failed to bind socket:" << socket->errorString();
        throw DiscoveryBindError(socket->errorString());
    }
    socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, receiveBufferBytes);
}

DeviceManager::~DeviceManager()
{
    socket->close();
    delete socket;
}

QVector<DeviceInfo> DeviceManager::discoverDevices(int timeoutMs)
{
    QMap<QString, DeviceInfo> heard;
    socket->writeDatagram(QByteArray(discovery::request), QHostAddress::Broadcast, discovery::port);
    QElapsedTimer window;
    window.start();
    do {
        if (socket->waitForReadyRead(waitSliceMs))
            readPendingReplies(window, timeoutMs, heard);
    } while (window.elapsed() < timeoutMs);

    QVector<DeviceInfo> found;
    found.reserve(heard.size());
    for (const DeviceInfo &device : qAsConst(heard))
        found.append(device);
    removeStaleDevices();
    return found;
}

// Reads until the queue is empty or the window is over: a flood of datagrams
// must not keep the call past its window. What is left is read by the next call.
void DeviceManager::readPendingReplies(const QElapsedTimer &window, int timeoutMs, QMap<QString, DeviceInfo> &heard)
{
    QByteArray datagram;
    while (socket->hasPendingDatagrams()) {
        const qint64 size = socket->pendingDatagramSize();
        datagram.resize(static_cast<int>(qBound<qint64>(0, size, discovery::maxDatagramSize)));
        const qint64 read = socket->readDatagram(datagram.data(), datagram.size());
        datagram.resize(static_cast<int>(qMax<qint64>(0, read)));
        if (std::optional<DeviceInfo> device = parseDiscoveryReply(datagram)) {
            device->lastSeen = QDateTime::currentDateTime();
            updateDevice(*device);
            heard.insert(device->deviceId, *device);
        }
        if (window.elapsed() >= timeoutMs)
            break;
    }
}

void DeviceManager::updateDevice(const DeviceInfo &device)
{
    QMutexLocker lock(&mutex);
    devices.insert(device.deviceId, device);
    emit deviceUpdated(device);
}

void DeviceManager::removeStaleDevices()
{
    QMutexLocker lock(&mutex);
    // Stale means more than 300 whole seconds old, i.e. at least 301 s. One cutoff and
    // plain comparisons: secsTo converts both local times to UTC per entry, which made
    // this walk cost more than a wait slice once thousands of devices were heard.
    const QDateTime keepFrom = QDateTime::currentDateTime().addSecs(-(staleAfterSeconds + 1));
    for (auto it = devices.begin(); it != devices.end();) {
        if (it.value().lastSeen <= keepFrom)
            it = devices.erase(it);
        else
            ++it;
    }
}
