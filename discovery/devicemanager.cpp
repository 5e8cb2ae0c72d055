#include "devicemanager.h"

#include "discoveryreply.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QThread>
#include <QUdpSocket>

#include <algorithm>

namespace {
constexpr int waitSliceMs = 100;
constexpr qint64 staleAfterSeconds = 300;
// Room for a burst of replies between two reads; the system caps the request.
constexpr int receiveBufferBytes = 4 * 1024 * 1024;

// Holds object on the calling thread for one call; afterwards it belongs to no
// thread, so that the next call, on whatever thread, may take it.
class CallingThreadAffinity
{
public:
    explicit CallingThreadAffinity(QObject *object) : object(object) { object->moveToThread(QThread::currentThread()); }
    ~CallingThreadAffinity() { object->moveToThread(nullptr); }
    CallingThreadAffinity(const CallingThreadAffinity &) = delete;
    CallingThreadAffinity &operator=(const CallingThreadAffinity &) = delete;

private:
    QObject *object;
};
} // namespace

DeviceManager::DeviceManager(quint16 localPort) : socket(new QUdpSocket(this))
{
    if (!socket->bind(QHostAddress::Any, localPort,
                      QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
        qDebug() << "Failed to bind socket:" << socket->errorString();
        throw DiscoveryBindError(socket->errorString());
    }
    socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, receiveBufferBytes);
    moveToThread(nullptr);
}

DeviceManager::~DeviceManager()
{
    socket->close();
    delete socket;
}

QVector<DeviceInfo> DeviceManager::discoverDevices(int timeoutMs)
{
    const CallingThreadAffinity affinity(this);
    QMap<QString, DeviceInfo> heard;
    socket->writeDatagram(QByteArray(discovery::request), QHostAddress::Broadcast, discovery::port);
    QElapsedTimer window;
    window.start();
    do {
        // No slice outlasts the window; a window of 0 or less still listens for one slice.
        const qint64 left = timeoutMs - window.elapsed();
        const int slice = timeoutMs > 0 ? int(qBound<qint64>(0, left, waitSliceMs)) : waitSliceMs;
        if (socket->waitForReadyRead(slice))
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
// A datagram is read into a buffer one byte longer than the longest reply: the
// system drops the rest of a longer one, which the parser then refuses.
void DeviceManager::readPendingReplies(const QElapsedTimer &window, int timeoutMs, QMap<QString, DeviceInfo> &heard)
{
    QByteArray datagram;
    while (socket->hasPendingDatagrams()) {
        datagram.resize(discovery::maxReplySize + 1);
        const qint64 read = socket->readDatagram(datagram.data(), datagram.size());
        datagram.resize(static_cast<int>(qMax<qint64>(0, read)));
        std::optional<DeviceInfo> device = parseDiscoveryReply(datagram);
        const bool room = device && (heard.size() < discovery::maxDevicesPerSearch || heard.contains(device->deviceId));
        if (room) {
            device->lastSeen = QDateTime::currentDateTime();
            updateDevice(*device);
            heard.insert(device->deviceId, *device);
        }
        if (window.elapsed() >= timeoutMs)
            break;
    }
}

int DeviceManager::knownDevices() const
{
    QMutexLocker lock(&mutex);
    return devices.size();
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
    dropOldestDevicesOverLimit();
}

// The table holds what one search may keep: a flood of distinct devices does not
// stay for 300 s. The devices heard longest ago go first.
void DeviceManager::dropOldestDevicesOverLimit()
{
    const int excess = devices.size() - discovery::maxDevicesPerSearch;
    if (excess <= 0)
        return;
    QVector<QPair<qint64, QString>> byAge;
    byAge.reserve(devices.size());
    for (auto it = devices.cbegin(); it != devices.cend(); ++it)
        byAge.append({it.value().lastSeen.toMSecsSinceEpoch(), it.key()});
    std::nth_element(byAge.begin(), byAge.begin() + excess, byAge.end());
    for (int i = 0; i < excess; ++i)
        devices.remove(byAge.at(i).second);
}
