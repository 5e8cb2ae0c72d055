#pragma once
// A zirvo-vboard process for integration tests: started with the given
// options, ready once it has announced every endpoint, driven through its
// standard input and killed with the fixture.

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>
#include <QTcpServer>
#include <QtTest>

#ifndef ZIRVO_VBOARD_PATH
#error "ZIRVO_VBOARD_PATH must name the zirvo-vboard program"
#endif

class VirtualBoard
{
public:
    VirtualBoard() = default;
    VirtualBoard(const VirtualBoard &) = delete;
    VirtualBoard &operator=(const VirtualBoard &) = delete;
    ~VirtualBoard() { stop(); }

    // Starts the board and waits for readyCount "ready …" lines.
    bool start(const QStringList &arguments, int readyCount = 1, int timeoutMs = 10000)
    {
        readyLines.clear();
        process.setProgram(QStringLiteral(ZIRVO_VBOARD_PATH));
        process.setArguments(arguments);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start();
        if (!process.waitForStarted(timeoutMs))
            return false;
        return QTest::qWaitFor(
            [&] {
                while (process.canReadLine()) {
                    const QString line = QString::fromUtf8(process.readLine()).trimmed();
                    if (line.startsWith(QLatin1String("ready ")))
                        readyLines << line;
                }
                return readyLines.size() >= readyCount || process.state() == QProcess::NotRunning;
            },
            timeoutMs) && readyLines.size() >= readyCount;
    }

    void command(const QString &line)
    {
        process.write((line + QLatin1Char('\n')).toUtf8());
        process.waitForBytesWritten(1000);
    }

    void stop()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.kill();
        process.waitForFinished(5000);
    }

    bool running() const { return process.state() == QProcess::Running; }

    // The port of the n-th "ready net ADDR:PORT" line: the one the board took
    // when it was told port 0.
    quint16 netPort(int index = 0) const
    {
        const QStringList net = readyLines.filter(QRegularExpression(QStringLiteral("^ready net ")));
        return index < net.size() ? static_cast<quint16>(net[index].section(':', -1).toUInt()) : 0;
    }

    QStringList readyLines;

private:
    QProcess process;
};

// The first port of the kernel's range for outgoing connections.
inline quint16 firstEphemeralPort()
{
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (range.open(QIODevice::ReadOnly)) {
        const uint first = QString::fromLatin1(range.readAll()).simplified().section(' ', 0, 0).toUInt();
        if (first > 2048 && first <= 65535)
            return static_cast<quint16>(first);
    }
    return 32768;
}

// A TCP port on loopback that nothing listens on at the moment. It is picked
// at random below the range of outgoing connections: a port from that range
// may be taken by the client socket of a test running beside this one before
// the board listens on it.
inline quint16 freeLoopbackPort()
{
    const quint16 end = firstEphemeralPort();
    const quint16 begin = end > 12000 ? 10000 : 1025;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const auto port = static_cast<quint16>(QRandomGenerator::global()->bounded(begin, end));
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, port))
            return port;
    }
    return 0;
}
