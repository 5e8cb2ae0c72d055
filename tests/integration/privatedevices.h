#pragma once
// A mount namespace of the process's own in which /dev holds what programs need
// plus the serial ports a test places there, and /sys/class is empty: the
// system's serial port list (QSerialPortInfo::availablePorts) then shows exactly
// the placed ports, and nothing outside the process sees them.

#include <QString>

// Call first in main, before any thread exists: a process with threads cannot
// leave the namespace it shares. Returns why it could not be done; empty on success.
QString enterPrivateDevices();

// Why this process must not place ports; empty after enterPrivateDevices succeeded.
QString privateDevicesProblem();

// Makes the terminal at target (e.g. /dev/pts/4) appear as /dev/<name>.
bool placeSerialPort(const QString &name, const QString &target);
bool removeSerialPort(const QString &name);

#define SKIP_UNLESS_PRIVATE_DEVICES()                                                                                  \
    do {                                                                                                               \
        const QString zirvoDevicesProblem = privateDevicesProblem();                                                   \
        if (!zirvoDevicesProblem.isEmpty())                                                                            \
            QSKIP(qPrintable(zirvoDevicesProblem));                                                                    \
    } while (false)
