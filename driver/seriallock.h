// The lock by which serial tools on Linux agree that a port is in use: the file
// LCK..<port name> in the system's lock folder, naming the owner's process, in
// the form the toolkit's lock files have (QLockFile writes it, QSerialPortInfo
// reads it). The same device under another name (a second device node, a bind
// mount) is locked too, by the file LCK.<major>.<minor> that lockdev-style
// tools take. While the lock exists its files carry an exclusive flock, so that
// no tool removes them as stale, however long they are held.
#pragma once

#include <memory>
#include <string>

#include <sys/types.h>

namespace zirvo {

class LockFile;

class SerialLock
{
public:
    // Takes the lock of the device at devicePath (e.g. /dev/ttyUSB0, /dev/pts/3)
    // whose device number is device. A lock whose owner no longer runs is taken
    // over. Null when a running process, this one included, holds it under
    // either name, or no lock folder can be written.
    static std::unique_ptr<SerialLock> take(const std::string &devicePath, dev_t device);
    ~SerialLock();
    SerialLock(const SerialLock &) = delete;
    SerialLock &operator=(const SerialLock &) = delete;

    // The file under the port's name.
    const std::string &path() const;

private:
    SerialLock(std::unique_ptr<LockFile> byName, std::unique_ptr<LockFile> byNumber);

    std::unique_ptr<LockFile> byName_;
    std::unique_ptr<LockFile> byNumber_;
};

// Where the lock of devicePath lives: the first lock folder, in the order the
// toolkit searches them, that can be read and holds the file or can be written.
// Empty when there is none.
std::string serialLockPath(const std::string &devicePath);

} // namespace zirvo
