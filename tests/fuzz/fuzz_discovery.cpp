// Fuzzes the discovery reply parser with arbitrary datagrams and checks it
// against the plain reading of the format: every byte decoded as UTF-8 (the
// decoder drops one leading byte-order mark), the text split at every ";" with
// empty parts kept, each part cut at its first NUL, at least five parts, part 0
// exactly "RESP:INFO"; no longer than the largest reply, identifier and address
// within their limits.
#include "discoveryreply.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

std::optional<QStringList> referenceFields(const QByteArray &datagram)
{
    if (datagram.size() > discovery::maxReplySize)
        return std::nullopt;
    QStringList parts = QString::fromUtf8(datagram.constData(), datagram.size()).split(QLatin1Char(';'));
    for (QString &part : parts)
        part = part.section(QChar(0), 0, 0);
    if (parts.size() < 5 || parts.at(0) != QLatin1String("RESP:INFO"))
        return std::nullopt;
    if (parts.at(1).size() > discovery::maxIdentifierLength || parts.at(2).size() > discovery::maxAddressLength)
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
