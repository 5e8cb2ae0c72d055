// Figures of the virtual board: request round trips per transport, event
// throughput of the input generator at high rates, and its memory.
// Prints "name key=value ..." lines.
#include "framepeer.h"
#include "vboardprocess.h"
#include "wireformat.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <algorithm>
#include <numeric>

using namespace zirvo::wire;

namespace {

constexpr int kRoundTrips = 2000;
constexpr int kLoadSeconds = 2;

void print(const QString &line)
{
    QTextStream(stdout) << line << Qt::endl;
}

long residentKb(qint64 pid)
{
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// One request at a time with blocking waits, so the figure is the board's
// turnaround and not an event loop's polling interval.
qint64 roundTripMicros(QIODevice *device, uint8_t seq)
{
    QElapsedTimer clock;
    clock.start();
    device->write(FramePeer::frame(PayloadWriter(kOpFrameNo, seq).bytes()));
    device->waitForBytesWritten(1000);
    std::vector<uint8_t> buffer;
    while (device->waitForReadyRead(1000)) {
        const QByteArray bytes = device->readAll();
        buffer.insert(buffer.end(), bytes.begin(), bytes.end());
        const DecodeResult reply = decodeFrame(buffer.data(), buffer.size());
        if (reply.complete && reply.payload.size() >= 2 && reply.payload[1] == seq)
            return clock.nsecsElapsed() / 1000;
    }
    return -1;
}

void measureRoundTrips(const QString &transport, QIODevice *device)
{
    QVector<qint64> micros;
    micros.reserve(kRoundTrips);
    for (int i = 0; i < kRoundTrips; ++i) {
        const qint64 us = roundTripMicros(device, static_cast<uint8_t>(i));
        if (us < 0)
            break;
        micros.append(us);
    }
    std::sort(micros.begin(), micros.end());
    const qint64 total = std::accumulate(micros.begin(), micros.end(), qint64(0));
    print(QString("vboard_roundtrip transport=%1 count=%2 mean_us=%3 median_us=%4 p99_us=%5")
              .arg(transport)
              .arg(micros.size())
              .arg(micros.isEmpty() ? 0 : total / micros.size())
              .arg(micros.value(micros.size() / 2))
              .arg(micros.value(micros.size() * 99 / 100)));
}

void roundTripsOverNet()
{
    VboardProcess board;
    board.start({"--net", "127.0.0.1:0"});
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, board.netPort());
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (socket.waitForConnected(3000))
        measureRoundTrips("net", &socket);
}

void roundTripsOverPcie(const QString &directory)
{
    qputenv("ZIRVO_PCIE_DIR", QFile::encodeName(directory));
    VboardProcess board;
    board.start({"--pcie", "0"});
    QLocalSocket socket;
    socket.connectToServer(directory + "/board0.sock");
    if (socket.waitForConnected(3000))
        measureRoundTrips("pcie", &socket);
}

// Every change is an event with its own frame number: gaps mean lost events.
void eventThroughput(int rate)
{
    VboardProcess board;
    board.start({"--net", "127.0.0.1:0", "--inputs", "count", "--rate", QString::number(rate),
                 "--card-type", "255"});
    const long rssStart = residentKb(board.process().processId());
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, board.netPort());
    if (!socket.waitForConnected(3000))
        return;
    FramePeer *peer = FramePeer::onDevice(&socket);
    QElapsedTimer clock;
    clock.start();
    qint64 received = 0;
    int gaps = 0;
    int lastFrame = -1;
    while (clock.elapsed() < kLoadSeconds * 1000) {
        QTest::qWait(10);
        for (const BoardEvent &event : peer->takeEvents()) {
            gaps += lastFrame >= 0 && event.frame != uint8_t(lastFrame + 1);
            lastFrame = event.frame;
            ++received;
        }
    }
    const double seconds = clock.elapsed() / 1000.0;
    print(QString("vboard_events rate=%1 seconds=%2 received=%3 per_second=%4 frame_gaps=%5 rss_kb_start=%6 "
                  "rss_kb_end=%7")
              .arg(rate)
              .arg(seconds, 0, 'f', 2)
              .arg(received)
              .arg(qRound64(received / seconds))
              .arg(gaps)
              .arg(rssStart)
              .arg(residentKb(board.process().processId())));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir directory;
    roundTripsOverNet();
    roundTripsOverPcie(directory.path());
    for (int rate : {1000, 10000, 50000})
        eventThroughput(rate);
    return 0;
}
