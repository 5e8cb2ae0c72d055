/*
 * Moves the process into a fresh network namespace and prepares it for broadcasting. unshare moves
 * the calling thread, then one datagram socket serves two ioctls that bring up lo and add a
 * default route through it. The failure text is kept in entryFailure. privateNetworkProblem
 * reports it, or otherwise checks the interfaces Qt sees and the kernel's route table before a
 * test may broadcast.
 */
#include "privatenetwork.h"

#include <QFile>
#include <QNetworkInterface>

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <net/if.h>
#include <net/route.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Why enterPrivateNetwork failed, for the skip messages.
QString entryFailure;

// Reads errno at once, so callers must build the message before any other system call.
// configureLoopback does so before close.
QString systemError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

// Same as "ip link set lo up".
bool bringUpLoopback(int fd)
{
    ifreq request{};
    // The zeroed request and the IFNAMSIZ - 1 bound keep the name NUL-terminated.
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    // Reads the current flags first, so setting IFF_UP keeps the others.
    if (ioctl(fd, SIOCGIFFLAGS, &request) != 0)
        return false;
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    return ioctl(fd, SIOCSIFFLAGS, &request) == 0;
}

void setAnyAddress(sockaddr *address)
{
    auto *inet = reinterpret_cast<sockaddr_in *>(address);
    inet->sin_family = AF_INET;
    inet->sin_addr.s_addr = htonl(INADDR_ANY);
}

// Same as "ip route add default dev lo": without it the limited broadcast has no route.
bool addDefaultRouteOnLoopback(int fd)
{
    rtentry route{};
    setAnyAddress(&route.rt_dst);
    setAnyAddress(&route.rt_genmask);
    setAnyAddress(&route.rt_gateway);
    // rt_dev takes a non-const pointer. The array only has to outlive the ioctl.
    char device[] = "lo";
    route.rt_dev = device;
    route.rt_flags = RTF_UP;
    return ioctl(fd, SIOCADDRT, &route) == 0;
}

bool hasDefaultRoute()
{
    QFile routes(QStringLiteral("/proc/net/route"));
    if (!routes.open(QIODevice::ReadOnly))
        return false;
    // Field 1 is the destination in hex, and "00000000" marks a default route. The header line and
    // the empty piece after the last newline never match.
    for (const QByteArray &line : routes.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 1 && fields.at(1) == "00000000")
            return true;
    }
    return false;
}

QString configureLoopback()
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return systemError("socket");
    QString failure;
    // The route is tried only once lo is up. Each failure text is built before close can change
    // errno.
    if (!bringUpLoopback(fd))
        failure = systemError("bringing up lo");
    else if (!addDefaultRouteOnLoopback(fd))
        failure = systemError("default route on lo");
    close(fd);
    return failure;
}

} // namespace

QString enterPrivateNetwork()
{
    // The loopback is configured only inside the new namespace; otherwise the unshare error is
    // kept.
    entryFailure = unshare(CLONE_NEWNET) == 0 ? configureLoopback() : systemError("unshare(CLONE_NEWNET)");
    return entryFailure;
}

QString privateNetworkProblem()
{
    const QString refusal = QStringLiteral("; refusing to broadcast on a real network");
    // A failed entry is reported first, since the interface checks would then be looking at the
    // real network.
    if (!entryFailure.isEmpty())
        return QStringLiteral("no private network namespace (%1)").arg(entryFailure) + refusal;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        // Any interface that is not a loopback means a broadcast could leave the machine.
        if (!interface.flags().testFlag(QNetworkInterface::IsLoopBack))
            return QStringLiteral("not in a private network namespace (interface %1 is present)").arg(interface.name())
                + refusal;
        if (!interface.flags().testFlag(QNetworkInterface::IsUp))
            return QStringLiteral("the loopback %1 is down").arg(interface.name());
    }
    if (interfaces.isEmpty())
        return QStringLiteral("no loopback interface");
    if (!hasDefaultRoute())
        return QStringLiteral("no default route: broadcasts would fail");
    return QString();
}
