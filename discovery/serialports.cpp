#include "serialports.h"

#include <QSerialPortInfo>

#include <mutex>

namespace {
std::mutex listerMutex;
SerialPortLister currentLister;

QList<SerialPortEntry> systemSerialPorts()
{
    QList<SerialPortEntry> ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        ports.append({info.portName(), info.isBusy()});
    return ports;
}
} // namespace

QList<SerialPortEntry> availableSerialPorts()
{
    SerialPortLister lister;
    {
        std::lock_guard<std::mutex> lock(listerMutex);
        lister = currentLister;
    }
    return lister ? lister() : systemSerialPorts();
}

void setSerialPortLister(SerialPortLister lister)
{
    std::lock_guard<std::mutex> lock(listerMutex);
    currentLister = std::move(lister);
}
