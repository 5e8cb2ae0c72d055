#pragma once

#include "deviceinfo.h"
#include "discoveryprotocol.h"

#include <QByteArray>

#include <optional>

// Device named by one reply datagram, or nothing when it is not a reply.
// The datagram is UTF-8 text (a leading byte-order mark is dropped by the
// decoder), split at every ";" with empty parts kept. Each part ends at its
// first NUL: firmware that writes fields into fixed, NUL-padded buffers sends
// the rest as padding. Replies longer than discovery::maxReplySize bytes, or
// whose identifier or address is longer than its limit, are not replies.
// Pure: lastSeen is left for the caller, which knows when it read the datagram.
std::optional<DeviceInfo> parseDiscoveryReply(const QByteArray &datagram);
