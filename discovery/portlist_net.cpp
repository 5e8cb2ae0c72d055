// Network program: local addresses and UDP discovery.
#include "portlist.h"

#include "devicemanager.h"
#include "localaddresses.h"
#include "messagebox.h"
#include "shareddevicemanager.h"

#include <QNetworkInterface>

namespace {
// Length of the listening window in milliseconds: each search blocks in discoverDevices for about
// one second.
constexpr int discoveryWindowMs = 1000;
} // namespace

std::optional<QStringList> immediatePortList() { return std::nullopt; }

QString refreshCaption() { return MainWindowTexts::tr("Searching for IP..."); }

PortListResult refreshPorts(BoardNumbers &, const CancelFlag &)
{
    // Ignores the board numbers and the cancel flag, because the address list is read at once;
    // failure stays empty and both counts stay zero.
    return {ipv4PortList(QNetworkInterface::allAddresses()), QString(), QString()};
}

PortListResult searchBoards(BoardNumbers &, const CancelFlag &cancelFlag)
{
    PortListResult result;
    // When no manager can be made, sharedDeviceManager has already written the reason into
    // result.failure, and the empty result makes showSearchOutcome report that discovery could not
    // start.
    DeviceManager *manager = sharedDeviceManager(&result.failure);
    if (!manager)
        return result;
    // The window always runs to its end; cancelling only skips the collecting.
    const QVector<DeviceInfo> devices = manager->discoverDevices(discoveryWindowMs);
    for (const DeviceInfo &device : devices) {
        if (cancelFlag->load())
            break;
        if (!device.online)
            continue;
        addFoundBoard(result, QLatin1Char('[') + device.deviceId + QLatin1Char(']') + device.ipAddress);
        result.ports.append(device.ipAddress);
    }
    return result;
}

// There are three outcomes: boards found, discovery that failed to start (shown as critical), or
// nothing found, which this program reports only as information.
void showSearchOutcome(const PortListResult &result)
{
    if (!result.okPorts.isEmpty())
        showInformation(MainWindowTexts::tr("Information"), foundBoardsText(result));
    else if (!result.failure.isEmpty())
        showCritical(MainWindowTexts::tr("Error"),
                     MainWindowTexts::tr("Network discovery could not start: %1").arg(result.failure));
    else
        showInformation(MainWindowTexts::tr("Information"), MainWindowTexts::tr("ZIRVO card not found!"));
}
