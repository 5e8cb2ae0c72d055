// Runs the real zirvo-vboard for a test: starts it, waits for its ready lines,
// feeds it commands and always ends it.
#pragma once

#include <QByteArray>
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

    // Starts with the arguments and waits until readyCount "ready …" lines are
    // out; false when the board ends or takes longer than timeoutMs.
    bool start(const QStringList &arguments, int readyCount = 1, int timeoutMs = 10000);
    const QStringList &readyLines() const { return readyLines_; }
    // The port of the n-th "ready net ADDR:PORT" line: the one the board took
    // when it was told port 0.
    quint16 netPort(int index = 0) const;
    bool running() const { return process_.state() == QProcess::Running; }

    void command(const QString &line);
    // Closes standard input and waits for the end; the exit code, or -1 when
    // it did not end in time (it is then killed).
    int closeInputAndWait(int timeoutMs = 5000);
    // What the board wrote to its standard error since the last call. It is
    // also passed on to the test's own as it comes, so a failing test's log
    // shows what the board said.
    QByteArray standardError();
    void kill();

private:
    void takeStandardError();

    QStringList readyLines_;
    QByteArray errors_;
    QProcess process_; // last: ended and gone before the buffers it fills
};

// Exit code of one run of zirvo-vboard with the arguments and nothing on stdin.
int runVboard(const QStringList &arguments, QByteArray *output = nullptr, QByteArray *errors = nullptr);
