#pragma once

#include <QList>
#include <QString>

#include <functional>

// One serial port as the system lists it.
struct SerialPortEntry {
    QString name;
    bool busy = false;   // held open by some program, possibly this one
};

// The serial ports in the system's order, through the current lister.
QList<SerialPortEntry> availableSerialPorts();

// Replaces the system's enumeration (tests); an empty lister restores it.
using SerialPortLister = std::function<QList<SerialPortEntry>()>;
void setSerialPortLister(SerialPortLister lister);
