/*
 * Lists serial ports for the refresh and the search, and lets a process announce ports that the
 * system cannot enumerate. availableSerialPorts calls either a lister set by setSerialPortLister
 * or the system enumeration, which appends any announced port whose name the system did not list.
 * Each announcement is a file named pid-number in the runtime directory. announceSerialPort writes
 * one and deletes those of dead processes, and the reader skips any whose process is gone or whose
 * path no longer resolves to the recorded device.
 */
#include "serialports.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSerialPortInfo>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <signal.h>

namespace {
// Guards currentLister. The lister is copied out under the lock and called only after the lock is
// released, so a slow lister blocks no one else.
std::mutex listerMutex;
SerialPortLister currentLister;

QString announcementDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/zirvo/serial-ports");
}

// Signal 0 only tests that the process exists. EPERM means it exists under another user, so it
// still counts as alive. Pids of zero or below are refused, because kill would treat them as
// process groups.
bool processLives(qint64 pid) { return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

// An announcement's file name: the announcing process and a number.
const QRegularExpression &announcementName()
{
    // Captures the pid, for example 4210 from "4210-3".
    static const QRegularExpression name(QStringLiteral("^(\\d+)-\\d+$")); // not a file being written
    return name;
}

bool announcerLives(const QString &fileName)
{
    const QRegularExpressionMatch name = announcementName().match(fileName);
    return name.hasMatch() && processLives(name.captured(1).toLongLong());
}

// Announcements of processes that died without removing them, or of ports
// that lead elsewhere now, are passed over.
QList<SerialPortEntry> announcedSerialPorts()
{
    QList<SerialPortEntry> ports;
    const QDir directory(announcementDirectory());
    for (const QFileInfo &entry : directory.entryInfoList(QDir::Files, QDir::Name)) {
        if (!announcerLives(entry.fileName()))
            continue;
        QFile file(entry.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Each line is read up to 4096 bytes. The announcement counts only when its path is
        // non-empty and canonicalFilePath resolves it to the recorded device; such ports are
        // reported as not busy.
        const QString path = QString::fromUtf8(file.readLine(4096)).trimmed();
        const QString device = QString::fromUtf8(file.readLine(4096)).trimmed();
        if (!path.isEmpty() && QFileInfo(path).canonicalFilePath() == device)
            ports.append({path, false});
    }
    return ports;
}

QList<SerialPortEntry> systemSerialPorts()
{
    QList<SerialPortEntry> ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        ports.append({info.portName(), info.isBusy()});
    for (const SerialPortEntry &announced : announcedSerialPorts()) {
        // The comparison is by exact name, so an announced port is dropped only when the system
        // lists the same string.
        const bool listed = std::any_of(ports.begin(), ports.end(),
                                        [&](const SerialPortEntry &port) { return port.name == announced.name; });
        if (!listed)
            ports.append(announced);
    }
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
    // An empty std::function tests false, so setSerialPortLister({}) brings back the system
    // enumeration.
    return lister ? lister() : systemSerialPorts();
}

void setSerialPortLister(SerialPortLister lister)
{
    std::lock_guard<std::mutex> lock(listerMutex);
    currentLister = std::move(lister);
}

QString announceSerialPort(const QString &path, const QString &device, QString *error)
{
    // Numbers this process's announcements. Together with the pid it makes every name unique, for
    // example 4210-0 and then 4210-1.
    static std::atomic<int> nextNumber{0};
    const QDir directory(announcementDirectory());
    if (!directory.mkpath(QStringLiteral("."))) {
        *error = QStringLiteral("cannot create %1 to announce %2").arg(directory.path(), path);
        return {};
    }
    for (const QFileInfo &entry : directory.entryInfoList(QDir::Files)) {
        // Only files that match the pid-number pattern are removed, so the temporary file of an
        // announcement still being written is left alone.
        if (announcementName().match(entry.fileName()).hasMatch() && !announcerLives(entry.fileName()))
            QFile::remove(entry.filePath());
    }
    const QString name = QStringLiteral("%1-%2").arg(QCoreApplication::applicationPid()).arg(nextNumber++);
    // Written whole under a temporary name first: a lister never reads half an announcement.
    QSaveFile file(directory.filePath(name));
    // On any failure error is set and an empty string is returned; an uncommitted QSaveFile
    // discards its temporary file. error must point to a string.
    if (!file.open(QIODevice::WriteOnly) || file.write((path + '\n' + device + '\n').toUtf8()) < 0 || !file.commit()) {
        *error = QStringLiteral("cannot announce %1 in %2: %3").arg(path, directory.path(), file.errorString());
        return {};
    }
    return directory.filePath(name);
}
