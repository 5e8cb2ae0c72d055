// The lock by which serial tools on Linux agree that a port is in use: the file
// LCK..<port name> in the system's lock folder, naming the owner's process, in
// the form the toolkit's lock files have (QLockFile writes it, QSerialPortInfo
// reads it). While the lock exists the file also carries an exclusive flock, so
// that no tool removes it as stale, however long it is held.
#pragma once

#include <memory>
#include <string>

namespace zirvo {

class SerialLock
{
public:
    // Takes the lock of the device at devicePath (e.g. /dev/ttyUSB0, /dev/pts/3).
    // A lock whose owner no longer runs is taken over. Null when a running
    // process, this one included, holds it, or no lock folder can be written.
    static std::unique_ptr<SerialLock> take(const std::string &devicePath);
    ~SerialLock();
    SerialLock(const SerialLock &) = delete;
    SerialLock &operator=(const SerialLock &) = delete;

    const std::string &path() const { return path_; }

private:
    SerialLock(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}

    std::string path_;
    int fd_;
};

// Where the lock of devicePath lives: the first lock folder, in the order the
// toolkit searches them, that can be read and holds the file or can be written.
// Empty when there is none.
std::string serialLockPath(const std::string &devicePath);

} // namespace zirvo
