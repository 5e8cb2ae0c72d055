// Round trips through each board library against a virtual board, next to a
// minimal request/response over the same kind of channel in the same run.
// Each case runs ROUNDS times (5 by default), the raw channel and the library
// taking turns, first on a quiet machine and then while 15 other boards of the
// same library stream input events at 1 kHz each (the most a program opens
// beside the measured board):
//   roundtrip transport=… load=quiet|stream16 rounds=… calls=… p50_us=… p99_us=… raw_p50_us=…
//     ratio_median=… stream_events_per_s=…
//   loop_test load=… steps_per_s=…   (read-then-write steps back to back, network board)
// p50_us, p99_us and raw_p50_us are medians over the rounds; ratio_median is
// the median of each round's library p50 / raw p50, so that one noisy round
// cannot decide it. Each library is loaded with dlopen from the build's library
// folder, or from ZIRVO_LIB_DIR when set, so one run measures all three.
#include "protocol.h"
#include "wireformat.h"
#include "zirvo_board.h"

#include "vboardprocess.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kCalls = 3000;
constexpr int kStreamRateHz = 1000;
constexpr int kStreamingBoards = ZIRVO_MAX_BOARDS - 1; // board 0 is the measured one
using Clock = std::chrono::steady_clock;

QByteArray libraryDir()
{
    const QByteArray dir = qgetenv("ZIRVO_LIB_DIR");
    return dir.isEmpty() ? QByteArray(ZIRVO_LIB_DIR) : dir;
}

struct Library {
    void *handle = nullptr;
    decltype(&iolb_board_open) open = nullptr;
    decltype(&iolb_board_close) close = nullptr;
    decltype(&iolb_read_outbit) readOutbit = nullptr;
    decltype(&iolb_write_outbit) writeOutbit = nullptr;
    decltype(&iolb_board_setcallback) setCallback = nullptr;

    explicit Library(const QString &file)
    {
        handle = dlopen(QByteArray(libraryDir() + "/" + file.toUtf8()).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return;
        open = reinterpret_cast<decltype(open)>(dlsym(handle, "iolb_board_open"));
        close = reinterpret_cast<decltype(close)>(dlsym(handle, "iolb_board_close"));
        readOutbit = reinterpret_cast<decltype(readOutbit)>(dlsym(handle, "iolb_read_outbit"));
        writeOutbit = reinterpret_cast<decltype(writeOutbit)>(dlsym(handle, "iolb_write_outbit"));
        setCallback = reinterpret_cast<decltype(setCallback)>(dlsym(handle, "iolb_board_setcallback"));
    }
    bool ok() const { return open && close && readOutbit && writeOutbit && setCallback; }
};

double percentile(std::vector<double> samples, double fraction)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, static_cast<std::size_t>(fraction * samples.size()))];
}

double median(std::vector<double> samples) { return percentile(std::move(samples), 0.5); }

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
        QTcpSocket socket;
        const int colon = endpoint.lastIndexOf(':');
        socket.connectToHost(endpoint.left(colon), endpoint.mid(colon + 1).toUShort());
        socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        return socket.waitForConnected(2000) ? ::dup(socket.socketDescriptor()) : -1;
    }
    QLocalSocket socket;
    socket.connectToServer(endpoint);
    return socket.waitForConnected(2000) ? ::dup(socket.socketDescriptor()) : -1;
}

// The raw round trip's p50 on a fresh channel, or -1.
double rawP50(const QString &transport, const QString &endpoint)
{
    const int fd = rawChannel(transport, endpoint);
    if (fd < 0)
        return -1;
    uint8_t seq = 0;
    const double p50 = percentile(timeCalls([&] { rawReadOutbit(fd, ++seq); }), 0.5);
    ::close(fd);
    return p50;
}

// How one transport names its boards: the virtual board's arguments for
// board n and the library's port text for it.
struct Transport {
    QString name;
    QString libraryFile;
    std::function<QStringList(int n, const QString &settings)> serve;
    std::function<QByteArray(int n, const VboardProcess &board)> port;
    std::function<QString(const VboardProcess &board)> rawEndpoint; // of board 0
};

std::atomic<quint64> streamedEvents{0};

void countEvent(void *, uint16_t, uint16_t, uint32_t, uint32_t, uint32_t, uint32_t, uint8_t)
{
    streamedEvents.fetch_add(1, std::memory_order_relaxed);
}

// Boards 1 … kStreamingBoards of the library, streaming while they are open.
class Streamers
{
public:
    Streamers(const Transport &transport, Library &library) : library_(library)
    {
        QStringList arguments;
        for (int n = 1; n <= kStreamingBoards; ++n)
            arguments << transport.serve(n, QStringLiteral(",inputs=random,rate=%1").arg(kStreamRateHz));
        if (!board_.start(arguments, kStreamingBoards))
            return;
        for (int n = 1; n <= kStreamingBoards; ++n) {
            if (library.open(transport.port(n, board_).constData(), static_cast<uint16_t>(n)) != ZIRVO_OK)
                return;
            library.setCallback(static_cast<uint16_t>(n), countEvent, nullptr);
            opened_ = n;
        }
    }
    ~Streamers()
    {
        for (int n = 1; n <= opened_; ++n) {
            library_.setCallback(static_cast<uint16_t>(n), nullptr, nullptr);
            library_.close(static_cast<uint16_t>(n));
        }
    }
    bool ok() const { return opened_ == kStreamingBoards; }

private:
    Library &library_;
    VboardProcess board_;
    int opened_ = 0;
};

double loopTestStepsPerS(Library &library)
{
    const auto start = Clock::now();
    for (int step = 0; step < kCalls; ++step) {
        const uint16_t line = static_cast<uint16_t>(step % 32);
        library.writeOutbit(0, line, library.readOutbit(0, line) == 0 ? 1 : 0);
    }
    return kCalls / std::chrono::duration<double>(Clock::now() - start).count();
}

void measure(const Transport &transport, bool streaming, int rounds)
{
    const char *load = streaming ? "stream16" : "quiet";
    Library library(transport.libraryFile);
    if (!library.ok()) {
        std::printf("roundtrip transport=%s load=%s error=library_not_loaded\n", qPrintable(transport.name), load);
        return;
    }
    VboardProcess board;
    if (!board.start(transport.serve(0, QString()))) {
        std::printf("roundtrip transport=%s load=%s error=virtual_board_did_not_start\n", qPrintable(transport.name),
                    load);
        return;
    }
    std::unique_ptr<Streamers> streamers;
    if (streaming) {
        streamers = std::make_unique<Streamers>(transport, library);
        if (!streamers->ok()) {
            std::printf("roundtrip transport=%s load=%s error=streaming_boards_not_open\n", qPrintable(transport.name),
                        load);
            return;
        }
    }
    const QByteArray port = transport.port(0, board);
    const QString rawEndpoint = transport.rawEndpoint(board);
    const quint64 streamedBefore = streamedEvents;
    const auto begin = Clock::now();

    std::vector<double> p50s, p99s, raws, ratios, loopRates;
    for (int round = 0; round < rounds; ++round) {
        // Which of the two goes first changes every round.
        double raw = round % 2 == 0 ? rawP50(transport.name, rawEndpoint) : -1;
        if (library.open(port.constData(), 0) != ZIRVO_OK) {
            std::printf("roundtrip transport=%s load=%s error=open_failed\n", qPrintable(transport.name), load);
            return;
        }
        const std::vector<double> calls = timeCalls([&] { library.readOutbit(0, 1); });
        if (transport.name == "net")
            loopRates.push_back(loopTestStepsPerS(library));
        library.close(0);
        if (round % 2 == 1)
            raw = rawP50(transport.name, rawEndpoint);
        p50s.push_back(percentile(calls, 0.5));
        p99s.push_back(percentile(calls, 0.99));
        raws.push_back(raw);
        ratios.push_back(raw > 0 ? p50s.back() / raw : -1);
    }
    const double streamSeconds = std::chrono::duration<double>(Clock::now() - begin).count();
    std::printf("roundtrip transport=%s load=%s rounds=%d calls=%d p50_us=%.1f p99_us=%.1f raw_p50_us=%.1f "
                "ratio_median=%.2f stream_events_per_s=%.0f\n",
                qPrintable(transport.name), load, rounds, kCalls, median(p50s), median(p99s), median(raws),
                median(ratios), (streamedEvents - streamedBefore) / streamSeconds);
    if (!loopRates.empty())
        std::printf("loop_test load=%s steps_per_s=%.0f\n", load, median(loopRates));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("ZIRVO_PCIE_DIR", dir.path().toUtf8());
    const int rounds = qEnvironmentVariableIsSet("ROUNDS") ? std::max(1, qEnvironmentVariableIntValue("ROUNDS")) : 5;

    // Board 0 has a virtual board process of its own; board n of the streaming
    // ones is the (n-1)-th of theirs.
    const auto netPort = [](int n, const VboardProcess &board) {
        return QByteArrayLiteral("127.0.0.1:") + QByteArray::number(board.netPort(n == 0 ? 0 : n - 1));
    };
    const auto tty = [&dir](int n) { return dir.filePath(QStringLiteral("ttyV%1").arg(n)); };
    const std::vector<Transport> transports{
        {"net", "libZIRVO_Net.so",
         [](int, const QString &settings) {
             return QStringList{"--net", "127.0.0.1:0" + settings};
         },
         netPort, [netPort](const VboardProcess &board) { return QString::fromUtf8(netPort(0, board)); }},
        // The line unpaced, as raw.
        {"com", "libZIRVO.so",
         [tty](int n, const QString &settings) {
             return QStringList{"--serial", tty(n) + ",baud=0" + settings};
         },
         [tty](int n, const VboardProcess &) { return tty(n).toUtf8(); },
         [tty](const VboardProcess &) { return tty(0); }},
        {"pcie", "libZIRVO_PCIE.so",
         [](int n, const QString &settings) {
             return QStringList{"--pcie", QString::number(n) + settings};
         },
         [](int, const VboardProcess &) { return QByteArrayLiteral("PCIE"); },
         [&dir](const VboardProcess &) { return dir.filePath("board0.sock"); }},
    };
    for (bool streaming : {false, true}) {
        for (const Transport &transport : transports)
            measure(transport, streaming, rounds);
    }
    return 0;
}
