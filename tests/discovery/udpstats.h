#pragma once

#include <QtGlobal>

// Datagrams the kernel dropped because a receive queue was full, counted over the
// network namespace (RcvbufErrors of /proc/net/snmp); -1 when unreadable.
qint64 udpReceiveBufferErrors();
