/*
 * Gives the process a private /dev in its own mount namespace and binds serial ports into it.
 * enterPrivateDevices runs makePrivateDevices and keeps its failure in entryFailure, which
 * privateDevicesProblem reports and placeSerialPort checks, so ports are placed only after every
 * step succeeded. makePrivateDevices keeps the old /dev at a temporary folder, mounts an empty
 * tmpfs over /dev, fills it through populateDevices and then detaches the old view.
 */
#include "privatedevices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Non-empty from the start, so ports are refused until enterPrivateDevices has run and succeeded.
QString entryFailure = QStringLiteral("enterPrivateDevices was not called");

// What a program finds in /dev besides serial ports: devices, then folders.
const char *const kDevices[] = {"null", "zero", "full", "random", "urandom", "tty", "ptmx"};
const char *const kFolders[] = {"pts", "shm", "mqueue"};

QString systemError(const QString &what)
{
    return QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(errno)));
}

QByteArray path(const QString &text) { return QFile::encodeName(text); }

bool bindFile(const QString &source, const QString &target)
{
    QFile file(target);
    // A file can only be bound onto an existing file, so an empty one is created first; the comma
    // expression closes it and yields true.
    return file.open(QIODevice::WriteOnly) && (file.close(), true)
        && ::mount(path(source).constData(), path(target).constData(), nullptr, MS_BIND, nullptr) == 0;
}

// Fills the empty /dev from the old one, mounted at old.
QString populateDevices(const QString &old)
{
    // Links such as fd, stdin or ptmx, with their text as it is (often relative).
    for (const QFileInfo &entry : QDir(old).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096];
        const QByteArray link = path(entry.filePath());
        // Only symbolic links are copied; readlink writes no terminating zero, hence the room kept
        // for one.
        const ssize_t size = entry.isSymLink() ? ::readlink(link.constData(), target, sizeof target - 1) : -1;
        if (size <= 0)
            continue;
        target[size] = '\0';
        if (::symlink(target, path("/dev/" + entry.fileName()).constData()) != 0)
            return systemError("copying the link /dev/" + entry.fileName());
    }
    // Made afresh rather than bound: ptmx finds its terminals in the pts folder beside it.
    for (const char *name : kDevices) {
        struct stat device;
        // Each character device found in the old /dev is made again with the same mode and device
        // number.
        if (::lstat(path(old + '/' + name).constData(), &device) != 0 || !S_ISCHR(device.st_mode))
            continue;
        if (::mknod(path(QStringLiteral("/dev/") + name).constData(), device.st_mode, device.st_rdev) != 0)
            return systemError(QStringLiteral("making /dev/") + name);
    }
    for (const char *name : kFolders) {
        const QString source = old + '/' + name;
        const QString target = QStringLiteral("/dev/") + name;
        // isDir follows links, so linked folders are skipped here; the first loop already copied
        // them as links.
        if (!QFileInfo(source).isDir() || QFileInfo(source).isSymLink())
            continue;
        if (!QDir().mkpath(target)
            || ::mount(path(source).constData(), path(target).constData(), nullptr, MS_BIND | MS_REC, nullptr) != 0)
            return systemError("binding " + target);
    }
    return QString();
}

QString makePrivateDevices()
{
    if (::unshare(CLONE_NEWNS) != 0)
        return systemError("unshare(CLONE_NEWNS)");
    // Without making mounts private, the tmpfs and bind mounts below could propagate to the
    // system's namespace through shared mounts.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return systemError("making mounts private");
    char oldTemplate[] = "/tmp/zirvo-dev-XXXXXX";
    if (!::mkdtemp(oldTemplate))
        return systemError("mkdtemp");
    const QString old = QString::fromLocal8Bit(oldTemplate);
    QString failure;
    // The old /dev is bound elsewhere first because the tmpfs mounted next hides it.
    if (::mount("/dev", oldTemplate, nullptr, MS_BIND | MS_REC, nullptr) != 0)
        failure = systemError("keeping /dev");
    else if (::mount("tmpfs", "/dev", "tmpfs", MS_NOSUID, "mode=755") != 0)
        failure = systemError("mounting an empty /dev");
    else
        failure = populateDevices(old);
    ::umount2(oldTemplate, MNT_DETACH);
    ::rmdir(oldTemplate);
    // Neither udev nor sysfs lists a terminal then; the system's list falls back to /dev.
    if (failure.isEmpty() && ::mount("tmpfs", "/sys/class", "tmpfs", MS_NOSUID, "mode=755") != 0)
        failure = systemError("hiding /sys/class");
    return failure;
}

} // namespace

QString enterPrivateDevices()
{
    entryFailure = makePrivateDevices();
    return entryFailure;
}

QString privateDevicesProblem()
{
    if (entryFailure.isEmpty())
        return QString();
    return QStringLiteral("no private /dev (%1); refusing to place serial ports").arg(entryFailure);
}

bool placeSerialPort(const QString &name, const QString &target)
{
    return privateDevicesProblem().isEmpty() && bindFile(target, "/dev/" + name);
}

bool removeSerialPort(const QString &name)
{
    const QByteArray device = path("/dev/" + name);
    // The bind must go before the file under it can be unlinked; a failed unmount leaves the file
    // and gives false.
    return ::umount2(device.constData(), MNT_DETACH) == 0 && ::unlink(device.constData()) == 0;
}
