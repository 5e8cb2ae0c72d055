// Round trips through each board library against a virtual board, next to a
// minimal request/response over the same kind of channel in the same run:
//   roundtrip transport=… calls=… p50_us=… p99_us=… raw_p50_us=…
//   loop_test steps_per_s=…   (read-then-write steps back to back, network board)
// Each library is loaded with dlopen, so one run measures all three.
#include "protocol.h"
#include "wireformat.h"
#include "zirvo_board.h"

#include "loopbackport.h"
#include "vboardprocess.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kCalls = 3000;
using Clock = std::chrono::steady_clock;

struct Library {
    void *handle = nullptr;
    decltype(&iolb_board_open) open = nullptr;
    decltype(&iolb_board_close) close = nullptr;
    decltype(&iolb_read_outbit) readOutbit = nullptr;
    decltype(&iolb_write_outbit) writeOutbit = nullptr;

    explicit Library(const QString &file)
    {
        handle = dlopen(QByteArray(ZIRVO_LIB_DIR "/" + file.toUtf8()).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return;
        open = reinterpret_cast<decltype(open)>(dlsym(handle, "iolb_board_open"));
        close = reinterpret_cast<decltype(close)>(dlsym(handle, "iolb_board_close"));
        readOutbit = reinterpret_cast<decltype(readOutbit)>(dlsym(handle, "iolb_read_outbit"));
        writeOutbit = reinterpret_cast<decltype(writeOutbit)>(dlsym(handle, "iolb_write_outbit"));
    }
    bool ok() const { return open && close && readOutbit && writeOutbit; }
};

double percentile(std::vector<double> samples, double fraction)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, static_cast<std::size_t>(fraction * samples.size()))];
}

template <typename Call>
std::vector<double> timeCalls(Call call)
{
    std::vector<double> micros;
    micros.reserve(kCalls);
    for (int i = 0; i < kCalls; ++i) {
        const auto start = Clock::now();
        call();
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    return micros;
}

// A read of one output bit over a plain descriptor, waiting for its answer in place.
bool rawReadOutbit(int fd, uint8_t seq)
{
    const std::vector<uint8_t> frame =
        zirvo::wire::encodeFrame(zirvo::wire::PayloadWriter(zirvo::wire::kOpReadOutBit, seq).u16(1).bytes());
    if (::write(fd, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size()))
        return false;
    std::vector<uint8_t> received;
    uint8_t chunk[256];
    for (;;) {
        pollfd readable{fd, POLLIN, 0};
        if (::poll(&readable, 1, 1000) != 1)
            return false;
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0)
            return false;
        received.insert(received.end(), chunk, chunk + n);
        const auto decoded = zirvo::wire::decodeFrame(received.data(), received.size());
        if (decoded.complete)
            return decoded.payload.size() > 1 && decoded.payload[1] == seq;
    }
}

double rawP50(int fd)
{
    uint8_t seq = 0;
    return percentile(timeCalls([&] { rawReadOutbit(fd, ++seq); }), 0.5);
}

int rawChannel(const QString &transport, const QString &endpoint)
{
    if (transport == "com") {
        const int fd = ::open(endpoint.toUtf8().constData(), O_RDWR | O_NOCTTY);
        termios settings;
        if (fd >= 0 && ::tcgetattr(fd, &settings) == 0) {
            ::cfmakeraw(&settings);
            ::tcsetattr(fd, TCSANOW, &settings);
        }
        return fd;
    }
    // Sockets are handed over to plain blocking descriptors.
    if (transport == "net") {
        auto *socket = new QTcpSocket;
        const int colon = endpoint.lastIndexOf(':');
        socket->connectToHost(endpoint.left(colon), endpoint.mid(colon + 1).toUShort());
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        return socket->waitForConnected(2000) ? ::dup(socket->socketDescriptor()) : -1;
    }
    auto *socket = new QLocalSocket;
    socket->connectToServer(endpoint);
    return socket->waitForConnected(2000) ? ::dup(socket->socketDescriptor()) : -1;
}

void measure(const QString &transport, const QString &libraryFile, const QStringList &serve,
             const QString &rawEndpoint, const QByteArray &openPort)
{
    VboardProcess board;
    if (!board.start(serve)) {
        std::printf("roundtrip transport=%s error=virtual_board_did_not_start\n", qPrintable(transport));
        return;
    }
    const int fd = rawChannel(transport, rawEndpoint);
    const double raw = fd >= 0 ? rawP50(fd) : -1;
    if (fd >= 0)
        ::close(fd);

    Library library(libraryFile);
    if (!library.ok() || library.open(openPort.constData(), 0) != ZIRVO_OK) {
        std::printf("roundtrip transport=%s error=open_failed\n", qPrintable(transport));
        return;
    }
    const std::vector<double> calls = timeCalls([&] { library.readOutbit(0, 1); });
    std::printf("roundtrip transport=%s calls=%d p50_us=%.1f p99_us=%.1f raw_p50_us=%.1f\n", qPrintable(transport),
                kCalls, percentile(calls, 0.5), percentile(calls, 0.99), raw);

    if (transport == "net") {
        const auto start = Clock::now();
        for (int step = 0; step < kCalls; ++step) {
            const uint16_t line = static_cast<uint16_t>(step % 32);
            library.writeOutbit(0, line, library.readOutbit(0, line) == 0 ? 1 : 0);
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("loop_test steps_per_s=%.0f\n", kCalls / seconds);
    }
    library.close(0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("ZIRVO_PCIE_DIR", dir.path().toUtf8());

    const QString address = QStringLiteral("127.0.0.1:%1").arg(freeLoopbackPort());
    measure("net", "libZIRVO_Net.so", {"--net", address}, address, address.toUtf8());
    const QString tty = dir.filePath("ttyV0");
    measure("com", "libZIRVO.so", {"--serial", tty + ",baud=0"}, tty, tty.toUtf8());   // the line unpaced, as raw
    measure("pcie", "libZIRVO_PCIE.so", {"--pcie", "0"}, dir.filePath("board0.sock"), "PCIE");
    return 0;
}
