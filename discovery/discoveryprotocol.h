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
// UDP cannot carry more; longer reads would only be truncated datagrams.
constexpr int maxDatagramSize = 65536;
} // namespace discovery
