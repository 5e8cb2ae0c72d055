/*
 * Drives the zirvo-vboard executable at ZIRVO_VBOARD_PATH from tests, either as a long-lived
 * VboardProcess or as one blocking run through runVboard. start must come first: it collects
 * trimmed stdout lines into readyLines_, which netPort later searches. command writes to stdin,
 * and closeInputAndWait or kill end the process; the destructor also calls kill.
 */
#include "vboardprocess.h"

#include <QDeadlineTimer>

namespace {

// One limit used for starting, for collecting ready lines, for waiting after a kill and for a
// whole runVboard run.
constexpr int kStartMs = 10000;

} // namespace

VboardProcess::VboardProcess()
{
    process_.setProgram(ZIRVO_VBOARD_PATH);
}

bool VboardProcess::start(const QStringList &arguments, int readyCount)
{
    process_.setArguments(arguments);
    process_.start();
    if (!process_.waitForStarted(kStartMs))
        return false;
    // One deadline covers all ready lines together, not each line, so a board whose lines trickle
    // out can fail even when no single line took that long.
    const QDeadlineTimer deadline(kStartMs);
    while (readyLines_.size() < readyCount && !deadline.hasExpired()) {
        // Waits only when no full line is already buffered; if waitForReadyRead fails (timeout or
        // the process ended), the loop stops and the final count decides the result.
        if (!process_.canReadLine() && !process_.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            break;
        // Drains every complete line now buffered, so readyLines_ can end up holding more than
        // readyCount lines.
        while (process_.canReadLine())
            readyLines_.append(QString::fromUtf8(process_.readLine()).trimmed());
    }
    return readyLines_.size() >= readyCount;
}

quint16 VboardProcess::netPort(int index) const
{
    // Only lines starting with "ready net " count, so index 0 is the first network board even when
    // other ready lines come before it.
    const QStringList net = readyLines_.filter(QRegExp("^ready net "));
    // Takes the text after the last colon, e.g. "ready net HOST:4100" gives 4100; an index past
    // the list or text that is not a number gives 0.
    return index < net.size() ? static_cast<quint16>(net[index].section(':', -1).toUInt()) : 0;
}

void VboardProcess::command(const QString &line)
{
    process_.write((line + '\n').toUtf8());
    process_.waitForBytesWritten(1000);
}

int VboardProcess::closeInputAndWait(int timeoutMs)
{
    // Ends the child's stdin before waiting, so a board that stops at end of input can finish
    // within timeoutMs.
    process_.closeWriteChannel();
    if (!process_.waitForFinished(timeoutMs)) {
        kill();
        return -1;
    }
    // A crash also gives -1, so the caller cannot tell a crash from a timeout by the value.
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

QByteArray VboardProcess::standardError()
{
    return process_.readAllStandardError();
}

void VboardProcess::kill()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.kill();
    process_.waitForFinished(kStartMs);
}

int runVboard(const QStringList &arguments, QByteArray *output, QByteArray *errors)
{
    QProcess process;
    // Stdin comes from the null device, so the child sees end of input at once instead of an open
    // pipe.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(ZIRVO_VBOARD_PATH, arguments);
    // This also returns false when the program could not be started, which leads to the same -1.
    if (!process.waitForFinished(kStartMs)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (output)
        *output = process.readAllStandardOutput();
    if (errors)
        *errors = process.readAllStandardError();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}
