// Runs the real zirvo-vboard for a test: starts it, waits for its ready lines,
// feeds it commands and always ends it.
#pragma once

#include <QProcess>
#include <QStringList>

class VboardProcess
{
public:
    VboardProcess();
    ~VboardProcess() { kill(); }
    VboardProcess(const VboardProcess &) = delete;
    VboardProcess &operator=(const VboardProcess &) = delete;

    QProcess &process() { return process_; }

    // Starts with the arguments and waits until readyCount ready lines are out.
    bool start(const QStringList &arguments, int readyCount = 1);
    const QStringList &readyLines() const { return readyLines_; }
    // The port of the n-th "ready net ADDR:PORT" line.
    quint16 netPort(int index = 0) const;

    void command(const QString &line);
    // Closes standard input and waits for the end; the exit code, or -1 when
    // it did not end in time (it is then killed).
    int closeInputAndWait(int timeoutMs = 5000);
    QByteArray standardError();
    void kill();

private:
    QProcess process_;
    QStringList readyLines_;
};

// Exit code of one run of zirvo-vboard with the arguments and nothing on stdin.
int runVboard(const QStringList &arguments, QByteArray *output = nullptr, QByteArray *errors = nullptr);
