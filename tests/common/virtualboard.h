#pragma once
// A zirvo-vboard process for integration tests: started with the given
// options, ready once it has announced every endpoint, driven through its
// standard input and killed with the fixture.

#include <QProcess>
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

    QStringList readyLines;

private:
    QProcess process;
};

// A TCP port on loopback that nothing listens on at the moment.
inline quint16 freeLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}
