/*
 * Runs the board program named by ZIRVO_VBOARD_PATH for tests, either kept alive under a
 * VboardProcess or run once to its end by runVboard. A VboardProcess is started, fed lines through
 * command, and ended by closeInputAndWait or kill. start collects the "ready" lines from standard
 * output, which netPort reads later. A connection made in the constructor drains standard error
 * into errors_ and echoes it.
 */
#include "vboardprocess.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

#include <cstdio>
#include <utility>

namespace {

// Bound on the wait for a killed board to end, and on a whole runVboard run.
constexpr int kEndMs = 10000;

} // namespace

VboardProcess::VboardProcess()
{
    process_.setProgram(QStringLiteral(ZIRVO_VBOARD_PATH));
    QObject::connect(&process_, &QProcess::readyReadStandardError, [this] { takeStandardError(); });
}

bool VboardProcess::start(const QStringList &arguments, int readyCount, int timeoutMs)
{
    // Cleared so that a second start on the same object counts only the new run's lines.
    readyLines_.clear();
    process_.setArguments(arguments);
    process_.start();
    if (!process_.waitForStarted(timeoutMs))
        return false;
    // One deadline for every read, started once the process is up. With timeoutMs 10000 the whole
    // search for ready lines gets 10 s, however many reads it takes.
    const QDeadlineTimer deadline(timeoutMs);
    while (readyLines_.size() < readyCount && !deadline.hasExpired()) {
        // Waits only when no whole line is buffered. A false return means the board ended or the
        // time ran out.
        if (!process_.canReadLine() && !process_.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            break;
        while (process_.canReadLine()) {
            const QString line = QString::fromUtf8(process_.readLine()).trimmed();
            if (line.startsWith(QLatin1String("ready ")))
                readyLines_.append(line);
        }
    }
    return readyLines_.size() >= readyCount;
}

quint16 VboardProcess::netPort(int index) const
{
    const QStringList net = readyLines_.filter(QRegularExpression(QStringLiteral("^ready net ")));
    return index < net.size() ? static_cast<quint16>(net[index].section(':', -1).toUInt()) : 0;
}

void VboardProcess::command(const QString &line)
{
    process_.write((line + '\n').toUtf8());
    process_.waitForBytesWritten(1000);
}

int VboardProcess::closeInputAndWait(int timeoutMs)
{
    process_.closeWriteChannel();
    // On timeout the board is killed and -1 returned. A crash also gives -1 instead of an exit
    // code.
    if (!process_.waitForFinished(timeoutMs)) {
        kill();
        return -1;
    }
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

QByteArray VboardProcess::standardError()
{
    // Drains first, so bytes the signal has not yet delivered are included. exchange leaves
    // errors_ empty for the next call.
    takeStandardError();
    return std::exchange(errors_, {});
}

void VboardProcess::takeStandardError()
{
    const QByteArray bytes = process_.readAllStandardError();
    if (bytes.isEmpty())
        return;
    errors_ += bytes;
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

void VboardProcess::kill()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.kill();
    process_.waitForFinished(kEndMs);
}

int runVboard(const QStringList &arguments, QByteArray *output, QByteArray *errors)
{
    QProcess process;
    // Standard input is the null device, so a board that reads it sees end of file at once.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral(ZIRVO_VBOARD_PATH), arguments);
    if (!process.waitForFinished(kEndMs)) {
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
