/*
 * Runs the zirvo-cli named by ZIRVO_CLI_PATH for tests and gathers its exit code, standard output
 * and standard error into a CliResult. runCli starts a CliProcess and collects it at once.
 * Commands that keep running use start, then waitForOutput or waitForErrors, then stop or finish.
 * The waits keep what they read in out_ and err_, and collect puts that in front of whatever is
 * still in the pipes and then clears both, so no output is lost or returned twice.
 */
#include "cliprocess.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QtTest>

#include <csignal>

// Output that is not JSON gives a null document, and its object() is empty.
QJsonObject CliResult::json() const { return QJsonDocument::fromJson(out).object(); }

QList<QJsonObject> CliResult::jsonLines(bool *allParsed) const
{
    QList<QJsonObject> lines;
    bool parsed = true;
    for (const QByteArray &line : out.split('\n')) {
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            parsed = false;
            // Objects read before the bad line are still returned; only the flag tells that the
            // rest was not read.
            break;
        }
        lines << document.object();
    }
    if (allParsed)
        *allParsed = parsed;
    return lines;
}

CliResult runCli(const QStringList &arguments, int timeoutMs)
{
    CliProcess process;
    // A program that does not start gives a default CliResult, whose exitCode is -1.
    if (!process.start(arguments))
        return {};
    return process.finish(timeoutMs);
}

CliProcess::~CliProcess()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        // A program still running when the test ends is killed, so it cannot outlive the test.
        process_.waitForFinished(5000);
    }
}

bool CliProcess::start(const QStringList &arguments)
{
    process_.setProgram(QStringLiteral(ZIRVO_CLI_PATH));
    process_.setArguments(arguments);
    process_.start();
    // Standard input is closed, so a command that reads it sees end of file instead of waiting for
    // it.
    process_.closeWriteChannel();
    return process_.waitForStarted(10000);
}

bool CliProcess::waitForOutput(const QByteArray &text, int timeoutMs)
{
    return waitFor(out_, &QProcess::readAllStandardOutput, text, timeoutMs);
}

bool CliProcess::waitForErrors(const QByteArray &text, int timeoutMs)
{
    return waitFor(err_, &QProcess::readAllStandardError, text, timeoutMs);
}

bool CliProcess::waitFor(QByteArray &seen, QByteArray (QProcess::*read)(), const QByteArray &text, int timeoutMs)
{
    // The predicate also ends when the program has exited, so a dead program does not hold the
    // wait for the whole timeout. The contains() check after it tells success from that early end.
    return QTest::qWaitFor(
               [&] {
                   seen += (process_.*read)();
                   return seen.contains(text) || process_.state() == QProcess::NotRunning;
               },
               timeoutMs)
        && seen.contains(text);
}

CliResult CliProcess::stop(int signal, int timeoutMs)
{
    ::kill(static_cast<pid_t>(process_.processId()), signal);
    return collect(timeoutMs);
}

CliResult CliProcess::finish(int timeoutMs) { return collect(timeoutMs); }

CliResult CliProcess::collect(int timeoutMs)
{
    CliResult result;
    const bool ended = process_.waitForFinished(timeoutMs);
    if (!ended) {
        process_.kill();
        process_.waitForFinished(5000);
    }
    result.out = out_ + process_.readAllStandardOutput();
    result.err = err_ + process_.readAllStandardError();
    out_.clear();
    err_.clear();
    // exitCode stays -1 when the program had to be killed after the timeout, or when it crashed.
    if (ended && process_.exitStatus() == QProcess::NormalExit)
        result.exitCode = process_.exitCode();
    return result;
}
