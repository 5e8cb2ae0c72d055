// One network discovery against 1,000 boards on the loopback: a responder thread
// answers the broadcast as 1,000 distinct devices.
//   discovery responders=1000 found=… window_ms=… call_ms=…
// Runs in a network namespace of its own, made here unless the caller already
// provides one (scripts/bench.sh wraps it in unshare -n); refuses to run otherwise.
#include "devicemanager.h"
#include "privatenetwork.h"
#include "udpresponder.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {
constexpr int responders = 1000;
constexpr int windowMs = 1000;   // the network search's window

QByteArray replyOf(int device)
{
    return QStringLiteral("RESP:INFO;board%1;10.0.%2.%3;bench;%1")
        .arg(device, 4, 10, QLatin1Char('0'))
        .arg(device / 256)
        .arg(device % 256)
        .toUtf8();
}
} // namespace

int main(int argc, char **argv)
{
    if (!privateNetworkProblem().isEmpty())
        enterPrivateNetwork();
    QCoreApplication app(argc, argv);
    const QString problem = privateNetworkProblem();
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "bench_discovery: %s\n", qPrintable(problem));
        return 1;
    }

    UdpResponder responder([](int request, const UdpResponder::Answer &answer) {
        if (request != 0)
            return;
        for (int device = 0; device < responders; ++device)
            answer(replyOf(device));
    });
    if (!responder.isListening()) {
        std::fprintf(stderr, "bench_discovery: the discovery port is taken\n");
        return 1;
    }
    DeviceManager manager;
    QElapsedTimer timer;
    timer.start();
    const QVector<DeviceInfo> found = manager.discoverDevices(windowMs);
    const qint64 callMs = timer.elapsed();

    std::printf("discovery responders=%d found=%d window_ms=%d call_ms=%lld\n", responders, found.size(), windowMs,
                static_cast<long long>(callMs));
    return 0;
}
