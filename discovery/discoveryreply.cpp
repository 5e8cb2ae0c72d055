#include "discoveryreply.h"

#include <QStringList>

namespace {
constexpr int replyParts = 5;
constexpr char byteOrderMark[] = "\xEF\xBB\xBF";

// Up to the first NUL, which ends a field padded in a fixed buffer.
QString beforeNul(const QString &part)
{
    const int nul = part.indexOf(QChar(0));
    return nul < 0 ? part : part.left(nul);
}

// The first parts of text, split at ";" with empty parts kept. Splitting stops
// after the parts a reply uses, so a datagram full of separators costs no more.
QStringList leadingParts(const QString &text)
{
    QStringList parts;
    int from = 0;
    while (parts.size() < replyParts) {
        const int separator = text.indexOf(QLatin1Char(discovery::fieldSeparator), from);
        if (separator < 0) {
            parts.append(beforeNul(text.mid(from)));
            break;
        }
        parts.append(beforeNul(text.mid(from, separator - from)));
        from = separator + 1;
    }
    return parts;
}

// Cheap test before decoding: the decoded text can begin with the tag only if
// the bytes do, after the one byte-order mark the decoder drops.
bool mayBeReply(const QByteArray &datagram)
{
    if (datagram.size() > discovery::maxReplySize)
        return false;
    const int textStart = datagram.startsWith(byteOrderMark) ? int(sizeof byteOrderMark - 1) : 0;
    return datagram.mid(textStart, int(sizeof discovery::replyTag - 1)) == discovery::replyTag;
}
} // namespace

std::optional<DeviceInfo> parseDiscoveryReply(const QByteArray &datagram)
{
    if (!mayBeReply(datagram))
        return std::nullopt;
    // Every byte is decoded, NULs included; invalid UTF-8 becomes U+FFFD.
    // Parts are kept as they are, line ends included.
    const QStringList parts = leadingParts(QString::fromUtf8(datagram.constData(), datagram.size()));
    if (parts.size() < replyParts || parts.at(0) != QLatin1String(discovery::replyTag))
        return std::nullopt;
    if (parts.at(1).size() > discovery::maxIdentifierLength || parts.at(2).size() > discovery::maxAddressLength)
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
