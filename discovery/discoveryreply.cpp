#include "discoveryreply.h"

#include <QStringList>

namespace {
constexpr int replyParts = 5;

// The first parts of text, split at ";" with empty parts kept. Splitting stops
// after the parts a reply uses, so a datagram full of separators costs no more.
QStringList leadingParts(const QString &text)
{
    QStringList parts;
    int from = 0;
    while (parts.size() < replyParts) {
        const int separator = text.indexOf(QLatin1Char(discovery::fieldSeparator), from);
        if (separator < 0) {
            parts.append(text.mid(from));
            break;
        }
        parts.append(text.mid(from, separator - from));
        from = separator + 1;
    }
    return parts;
}
} // namespace

std::optional<DeviceInfo> parseDiscoveryReply(const QByteArray &datagram)
{
    if (!datagram.startsWith(discovery::replyTag))
        return std::nullopt;
    // Invalid UTF-8 becomes U+FFFD; parts are kept as they are, line ends included.
    const QStringList parts = leadingParts(QString::fromUtf8(datagram));
    if (parts.size() < replyParts || parts.at(0) != QLatin1String(discovery::replyTag))
        return std::nullopt;

    DeviceInfo device;
    device.deviceId = parts.at(1);
    device.ipAddress = parts.at(2);
    device.extraInfo1 = parts.at(3);
    device.extraInfo2 = parts.at(4);
    device.port = discovery::port;
    device.online = true;
    return device;
}
