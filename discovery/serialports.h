#pragma once

#include <QList>
#include <QString>

#include <functional>

// One serial port as the system lists it.
struct SerialPortEntry {
    QString name;
    bool busy = false; // held open by some program, possibly this one
};

// The serial ports in the system's order, then the announced ones (below),
// through the current lister.
QList<SerialPortEntry> availableSerialPorts();

// Replaces the system's enumeration (tests); an empty lister restores it.
using SerialPortLister = std::function<QList<SerialPortEntry>()>;
void setSerialPortLister(SerialPortLister lister);

// Ports the system's enumeration cannot see, such as the pseudo-terminals of
// virtual boards, are announced in the user's runtime directory: one file per
// port, named after the announcing process, holding the port's path and the
// device it leads to. They are listed while that process lives and the path
// still leads to that device.
// Announces path, leading to device, for this process; returns the
// announcement's file, which the caller removes when the port goes, or an
// empty string and why. Announcements of processes that have died go.
QString announceSerialPort(const QString &path, const QString &device, QString *error);
