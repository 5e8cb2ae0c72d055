#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class MainWindow;

using CancelFlag = std::shared_ptr<std::atomic<bool>>;

// What a refresh or search hands back to the GUI thread.
struct PortListResult {
    QStringList ports;     // the selector's new entries
    QString okPorts;       // the boards found, joined by ","
    QString failure;       // why the search could not run at all; empty when it ran
};

// Run on the search worker thread; each program links its own definitions.
// The flag is read between candidates only.
PortListResult refreshPorts(MainWindow &window, const CancelFlag &cancelFlag);
PortListResult searchBoards(MainWindow &window, const CancelFlag &cancelFlag);

// The PCIe selector's fixed entries "0" to "15".
QStringList allPcieBoardNumbers();
