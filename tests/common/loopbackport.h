// Ports on loopback for the virtual boards a test serves.
#pragma once

#include <QtGlobal>

// The first port of the kernel's range for outgoing connections.
quint16 firstEphemeralPort();

// A TCP port on loopback that nothing listens on at the moment, or 0.
quint16 freeLoopbackPort();
