#pragma once

#include "deviceinfo.h"
#include "discoveryprotocol.h"

#include <QByteArray>

#include <optional>

// Device named by one reply datagram, or nothing when it is not a reply.
// Pure: lastSeen is left for the caller, which knows when it read the datagram.
std::optional<DeviceInfo> parseDiscoveryReply(const QByteArray &datagram);
