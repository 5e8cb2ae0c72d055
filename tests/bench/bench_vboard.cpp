// Figures of the virtual board: request round trips per transport, event
// throughput of the input generator at high rates (one board and four), its
// memory with a client that reads nothing, and a serial board's event rate
// against its line.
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
#include <memory>
#include <numeric>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

using namespace zirvo::wire;

namespace {

constexpr int kRoundTrips = 2000;
constexpr int kLoadSeconds = 2;
constexpr int kEventFrameBytes = 25;

void print(const QString &line) { QTextStream(stdout) << line << Qt::endl; }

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

// Every change is an event with its own frame number: gaps mean lost events
// (or events folded by a send queue the client could not keep up with).
void eventThroughput(int rate, int boards = 1)
{
    VboardProcess board;
    QStringList arguments{"--inputs", "count", "--rate", QString::number(rate), "--card-type", "255"};
    for (int i = 0; i < boards; ++i)
        arguments << "--net"
                  << "127.0.0.1:0";
    board.start(arguments, boards);
    const long rssStart = residentKb(board.process().processId());
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    QList<FramePeer *> peers;
    for (int i = 0; i < boards; ++i) {
        sockets.push_back(std::make_unique<QTcpSocket>());
        sockets.back()->connectToHost(QHostAddress::LocalHost, board.netPort(i));
        if (!sockets.back()->waitForConnected(3000))
            return;
        peers << FramePeer::onDevice(sockets.back().get());
    }
    QElapsedTimer clock;
    clock.start();
    qint64 received = 0;
    int gaps = 0;
    QVector<int> lastFrames(boards, -1);
    while (clock.elapsed() < kLoadSeconds * 1000) {
        QTest::qWait(10);
        for (int i = 0; i < boards; ++i) {
            for (const BoardEvent &event : peers[i]->takeEvents()) {
                gaps += lastFrames[i] >= 0 && event.frame != uint8_t(lastFrames[i] + 1);
                lastFrames[i] = event.frame;
                ++received;
            }
        }
    }
    const double seconds = clock.elapsed() / 1000.0;
    print(QString("vboard_events rate=%1 seconds=%2 received=%3 per_second=%4 frame_gaps=%5 rss_kb_start=%6 "
                  "rss_kb_end=%7 boards=%8")
              .arg(rate)
              .arg(seconds, 0, 'f', 2)
              .arg(received)
              .arg(qRound64(received / seconds))
              .arg(gaps)
              .arg(rssStart)
              .arg(residentKb(board.process().processId()))
              .arg(boards));
}

// A client that reads nothing while the board makes events as fast as it can:
// the board's memory must stay flat, and an answer must still come.
void stalledClient(int rate)
{
    constexpr int kStallSeconds = 5;
    VboardProcess board;
    board.start({"--net", "127.0.0.1:0", "--inputs", "count", "--rate", QString::number(rate)});
    const qint64 pid = board.process().processId();
    QTcpSocket socket;
    socket.setReadBufferSize(4096);
    socket.connectToHost(QHostAddress::LocalHost, board.netPort());
    if (!socket.waitForConnected(3000))
        return;
    QTest::qWait(1000);
    const long rssStart = residentKb(pid);
    QTest::qWait(kStallSeconds * 1000);
    const long rssEnd = residentKb(pid);
    // Only the answer is looked for in the stream: decoding every event would
    // make this reader, not the board, the slow part.
    const QByteArray answer = FramePeer::frame({kOpPing | kReplyBit, 1, 0});
    socket.write(FramePeer::frame(PayloadWriter(kOpPing, 1).bytes()));
    socket.setReadBufferSize(0);
    QElapsedTimer clock;
    clock.start();
    QByteArray tail;
    bool answered = false;
    while (!answered && clock.elapsed() < 10000 && socket.waitForReadyRead(1000)) {
        while (!answered && socket.bytesAvailable() > 0) {
            tail = tail.right(answer.size()) + socket.read(1 << 20);
            answered = tail.contains(answer);
        }
    }
    print(QString("vboard_stalled_client rate=%1 seconds=%2 rss_kb_start=%3 rss_kb_end=%4 growth_kb_per_s=%5 "
                  "answer_ms=%6")
              .arg(rate)
              .arg(kStallSeconds)
              .arg(rssStart)
              .arg(rssEnd)
              .arg((rssEnd - rssStart) / kStallSeconds)
              .arg(answered ? QString::number(clock.elapsed()) : QString("none")));
}

// Events of a serial board at its line's rate, against what the line carries.
void serialEvents(const QString &directory, int baud)
{
    const QString link = directory + "/ttyBench";
    VboardProcess board;
    board.start({"--serial", QString("%1,baud=%2").arg(link).arg(baud), "--inputs", "count", "--rate", "20000"});
    const int fd = ::open(QFile::encodeName(link).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    termios settings;
    ::tcgetattr(fd, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(fd, TCSANOW, &settings);
    ::tcflush(fd, TCIOFLUSH);
    FramePeer peer([](const QByteArray &) {});
    QElapsedTimer clock;
    clock.start();
    char chunk[4096];
    while (clock.elapsed() < kLoadSeconds * 1000) {
        ssize_t count;
        while ((count = ::read(fd, chunk, sizeof chunk)) > 0)
            peer.feed(QByteArray(chunk, static_cast<int>(count)));
        QTest::qWait(5);
    }
    ::close(fd);
    const double seconds = clock.elapsed() / 1000.0;
    const double perSecond = peer.takeEvents().size() / seconds;
    const double fit = baud / 10.0 / kEventFrameBytes;
    print(QString("vboard_serial baud=%1 events_per_s=%2 line_events_per_s=%3")
              .arg(baud)
              .arg(perSecond, 0, 'f', 0)
              .arg(fit, 0, 'f', 0));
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
    eventThroughput(50000, 4);
    stalledClient(1000000);
    serialEvents(directory.path(), 115200);
    return 0;
}
