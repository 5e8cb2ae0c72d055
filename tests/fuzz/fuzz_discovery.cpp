// Fuzzes the discovery reply parser with arbitrary datagrams and checks it
// against the plain reading of the format: UTF-8 text split at every ";" with
// empty parts kept, at least five parts, part 0 exactly "RESP:INFO".
#include "discoveryreply.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

std::optional<QStringList> referenceFields(const QByteArray &datagram)
{
    const QStringList parts = QString::fromUtf8(datagram).split(QLatin1Char(';'));
    if (parts.size() < 5 || parts.at(0) != QLatin1String("RESP:INFO"))
        return std::nullopt;
    return parts.mid(1, 4);
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray datagram = QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<int>(size));
    const std::optional<DeviceInfo> device = parseDiscoveryReply(datagram);
    const std::optional<QStringList> expected = referenceFields(datagram);

    check(device.has_value() == expected.has_value());
    if (!device)
        return 0;
    check(QStringList({device->deviceId, device->ipAddress, device->extraInfo1, device->extraInfo2}) == *expected);
    check(device->port == 23456);
    check(device->online);
    check(!device->lastSeen.isValid());
    return 0;
}
