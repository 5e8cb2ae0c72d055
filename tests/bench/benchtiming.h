#pragma once
// What the window benchmarks share: running the window's event loop as a
// program does, the CPU clocks they read, and the length of their cases.

#include <QEventLoop>
#include <QTimer>
#include <QtGlobal>

#include <ctime>

// QTest::qWait would sleep 10 ms between its passes over the queue, which
// adds up to 10 ms to every measured latency.
inline void runEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

inline qint64 cpuNs(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// BENCH_SECONDS, when set, lengthens or shortens each case.
inline int benchSeconds(int byDefault)
{
    return qEnvironmentVariableIsSet("BENCH_SECONDS") ? qEnvironmentVariableIntValue("BENCH_SECONDS") : byDefault;
}
