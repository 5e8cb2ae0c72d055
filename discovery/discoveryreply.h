#pragma once

#include "deviceinfo.h"

#include <QByteArray>

#include <optional>

// The discovery wire format: one request datagram, text replies split at ";".
namespace discovery {
constexpr quint16 port = 23456;
constexpr char request[] = "CMD:GET_INFO;";
constexpr char replyTag[] = "RESP:INFO";
// UDP cannot carry more; longer reads would only be truncated datagrams.
constexpr int maxDatagramSize = 65536;
} // namespace discovery

// Device named by one reply datagram, or nothing when it is not a reply.
// Pure: lastSeen is left for the caller, which knows when it read the datagram.
std::optional<DeviceInfo> parseDiscoveryReply(const QByteArray &datagram);
