// The network discovery protocol: one request datagram broadcast to a fixed
// port, and text replies "RESP:INFO;id;address;extra;extra" sent back to the
// requester. Shared by the network program and the virtual board.
#pragma once

#include <QtGlobal>

namespace discovery {
constexpr quint16 port = 23456;
constexpr char request[] = "CMD:GET_INFO;";
constexpr char replyTag[] = "RESP:INFO";
constexpr char fieldSeparator = ';';

// What any host on the network can make a search keep is bounded by these.
// A board's reply fits one unfragmented Ethernet datagram (1500 bytes less the
// IPv4 and UDP headers); a longer datagram is not a reply.
constexpr int maxReplySize = 1472;
// Characters of a device identifier, and of an address (the longest host name).
constexpr int maxIdentifierLength = 64;
constexpr int maxAddressLength = 253;
// Distinct devices one search keeps, and the table of devices heard holds;
// replies of further devices are dropped.
constexpr int maxDevicesPerSearch = 1024;
} // namespace discovery
