#pragma once

#include <QHostAddress>
#include <QList>
#include <QStringList>

// The network refresh's entries: every IPv4 address in the given order except the
// loopback, which always comes once and last.
QStringList ipv4PortList(const QList<QHostAddress> &addresses);
