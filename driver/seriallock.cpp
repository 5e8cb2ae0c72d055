#include "seriallock.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace zirvo {

namespace {

// The toolkit's search order; /var/lock is usually /run/lock.
const char *const kLockFolders[] = {"/var/lock", "/etc/locks", "/var/spool/locks",  "/var/spool/uucp",
                                    "/tmp",      "/var/tmp",   "/var/lock/lockdev", "/run/lock"};
// A lock file whose owner cannot be read yet may be in the middle of being written.
constexpr time_t kUnreadableOwnerGraceSeconds = 2;
constexpr int kTakeAttempts = 3;

// "pts/3" for /dev/pts/3, as the toolkit names ports; "/" becomes "_" in the file name.
std::string lockFileName(const std::string &devicePath)
{
    std::string name = devicePath.compare(0, 5, "/dev/") == 0 ? devicePath.substr(5) : devicePath;
    for (char &c : name) {
        if (c == '/')
            c = '_';
    }
    return "LCK.." + name;
}

// LCK.004.064 for device 4:64.
std::string numberLockFileName(dev_t device)
{
    char name[64];
    std::snprintf(name, sizeof name, "LCK.%03u.%03u", major(device), minor(device));
    return name;
}

// The first lock folder, in the toolkit's order, that can be read and holds
// the file or can be written; empty when there is none.
std::string lockPath(const std::string &fileName)
{
    for (const char *folder : kLockFolders) {
        const std::string path = std::string(folder) + '/' + fileName;
        if (::access(folder, R_OK) == 0 && (::access(path.c_str(), F_OK) == 0 || ::access(folder, W_OK) == 0))
            return path;
    }
    return std::string();
}

std::string firstLine(const char *path)
{
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

std::string processName()
{
    char path[4096];
    const ssize_t size = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (size <= 0)
        return std::string();
    std::string name(path, static_cast<std::size_t>(size));
    const std::string deleted = " (deleted)";
    if (name.size() > deleted.size() && name.compare(name.size() - deleted.size(), deleted.size(), deleted) == 0)
        name.resize(name.size() - deleted.size());
    return name.substr(name.rfind('/') + 1);
}

std::string hostName()
{
    char name[256] = {};
    return ::gethostname(name, sizeof name - 1) == 0 ? name : "";
}

std::string machineId()
{
    const std::string id = firstLine("/var/lib/dbus/machine-id");
    return id.empty() ? firstLine("/etc/machine-id") : id;
}

// Process id, process name, host, machine and boot: what QLockFile writes, so
// that the toolkit can tell whether the owner still runs.
std::string lockContents()
{
    return std::to_string(::getpid()) + '\n' + processName() + '\n' + hostName() + '\n' + machineId() + '\n'
        + firstLine("/proc/sys/kernel/random/boot_id") + '\n';
}

bool ownerRuns(long pid) { return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

// The owner's process id from the first line (decimal, possibly right-aligned as
// older serial tools write it); 0 when there is none.
long ownerOf(int fd)
{
    char text[64] = {};
    const ssize_t size = ::pread(fd, text, sizeof text - 1, 0);
    if (size <= 0)
        return 0;
    char *end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    return end != text && (*end == '\n' || *end == '\0' || *end == ' ') ? pid : 0;
}

// Removes the lock file at path when it is stale; true when it is gone, so that
// taking it may be tried again.
bool removeIfStale(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    bool removed = false;
    struct stat opened;
    struct stat current;
    // A held flock means a live owner that takes locks the way we do.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0) {
        const long owner = ownerOf(fd);
        const bool stale =
            owner > 0 ? !ownerRuns(owner) : ::time(nullptr) - opened.st_mtime > kUnreadableOwnerGraceSeconds;
        // Only the file examined is removed, not one another taker has put in its place.
        const bool same =
            ::stat(path.c_str(), &current) == 0 && current.st_ino == opened.st_ino && current.st_dev == opened.st_dev;
        removed = stale && same && ::unlink(path.c_str()) == 0;
    }
    ::close(fd);
    return removed;
}

} // namespace

// One lock file this process holds, removed with it.
class LockFile
{
public:
    static std::unique_ptr<LockFile> take(const std::string &path);
    ~LockFile();
    LockFile(const LockFile &) = delete;
    LockFile &operator=(const LockFile &) = delete;

    const std::string &path() const { return path_; }

private:
    LockFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}

    std::string path_;
    int fd_;
};

std::unique_ptr<LockFile> LockFile::take(const std::string &path)
{
    if (path.empty())
        return nullptr;
    for (int attempt = 0; attempt < kTakeAttempts; ++attempt) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            const std::string contents = lockContents();
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0
                && ::write(fd, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size())) {
                ::fchmod(fd, 0644); // readable by every user's tools, whatever the umask
                return std::unique_ptr<LockFile>(new LockFile(path, fd));
            }
            ::unlink(path.c_str());
            ::close(fd);
            return nullptr;
        }
        if (errno != EEXIST || !removeIfStale(path))
            return nullptr;
    }
    return nullptr;
}

LockFile::~LockFile()
{
    struct stat ours;
    struct stat current;
    if (::fstat(fd_, &ours) == 0 && ::stat(path_.c_str(), &current) == 0 && ours.st_ino == current.st_ino
        && ours.st_dev == current.st_dev)
        ::unlink(path_.c_str());
    ::close(fd_);
}

std::string serialLockPath(const std::string &devicePath) { return lockPath(lockFileName(devicePath)); }

std::unique_ptr<SerialLock> SerialLock::take(const std::string &devicePath, dev_t device)
{
    std::unique_ptr<LockFile> byName = LockFile::take(serialLockPath(devicePath));
    std::unique_ptr<LockFile> byNumber = byName ? LockFile::take(lockPath(numberLockFileName(device))) : nullptr;
    if (!byNumber)
        return nullptr;
    return std::unique_ptr<SerialLock>(new SerialLock(std::move(byName), std::move(byNumber)));
}

SerialLock::SerialLock(std::unique_ptr<LockFile> byName, std::unique_ptr<LockFile> byNumber)
    : byName_(std::move(byName)), byNumber_(std::move(byNumber))
{
}

SerialLock::~SerialLock() = default;

const std::string &SerialLock::path() const { return byName_->path(); }

} // namespace zirvo
