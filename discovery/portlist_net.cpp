// Network program: local addresses and UDP discovery.
#include "portlistbodies.h"

#include "devicemanager.h"
#include "localaddresses.h"
#include "shareddevicemanager.h"

#include <QNetworkInterface>

namespace {
constexpr int discoveryWindowMs = 1000;
}

PortListResult refreshPorts(MainWindow &, const CancelFlag &)
{
    return {ipv4PortList(QNetworkInterface::allAddresses()), QString(), QString()};
}

PortListResult searchBoards(MainWindow &, const CancelFlag &cancelFlag)
{
    PortListResult result;
    DeviceManager *manager = sharedDeviceManager(&result.failure);
    if (!manager)
        return result;
    // The window always runs to its end; cancelling only skips the collecting.
    const QVector<DeviceInfo> devices = manager->discoverDevices(discoveryWindowMs);
    QStringList found;
    for (const DeviceInfo &device : devices) {
        if (cancelFlag->load())
            break;
        if (!device.online)
            continue;
        found.append(QLatin1Char('[') + device.deviceId + QLatin1Char(']') + device.ipAddress);
        result.ports.append(device.ipAddress);
    }
    result.okPorts = found.join(QLatin1Char(','));
    return result;
}
