#pragma once
// Runs the real zirvo-cli for a test, as a script would: arguments in, exit
// code, standard output and standard error out.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QStringList>

#ifndef ZIRVO_CLI_PATH
#error "ZIRVO_CLI_PATH must name the zirvo-cli program"
#endif

struct CliResult {
    int exitCode = -1; // -1: it did not end in time, or crashed
    QByteArray out;
    QByteArray err;

    // Standard output as one JSON object; an empty object when it is not one.
    QJsonObject json() const;
    // Standard output as JSON lines; stops at the first line that is not an object.
    QList<QJsonObject> jsonLines(bool *allParsed = nullptr) const;
};

// Runs zirvo-cli with the arguments to its end, at most timeoutMs.
CliResult runCli(const QStringList &arguments, int timeoutMs = 30000);

// A zirvo-cli that runs until the test ends it (watch, loop without a count).
class CliProcess
{
public:
    CliProcess() = default;
    CliProcess(const CliProcess &) = delete;
    CliProcess &operator=(const CliProcess &) = delete;
    ~CliProcess();

    bool start(const QStringList &arguments);
    // Waits until standard output holds a line that contains text.
    bool waitForOutput(const QByteArray &text, int timeoutMs = 10000);
    // Waits until standard error holds text.
    bool waitForErrors(const QByteArray &text, int timeoutMs = 10000);
    QByteArray output() const { return out_; }
    // Sends the signal and collects what it printed until it ended.
    CliResult stop(int signal, int timeoutMs = 10000);
    // Waits for it to end by itself.
    CliResult finish(int timeoutMs = 30000);

private:
    // Waits until what read gave so far, gathered in seen, holds text.
    bool waitFor(QByteArray &seen, QByteArray (QProcess::*read)(), const QByteArray &text, int timeoutMs);
    CliResult collect(int timeoutMs);

    QProcess process_;
    QByteArray out_;
    QByteArray err_;
};
