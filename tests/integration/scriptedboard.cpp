/*
 * Serves a fake board on a loopback TCP port from one thread, one connection at a time: run
 * accepts a client, serve gathers its bytes into frames for handle, and handle answers from a
 * registered script or from boardAnswer. The test thread reaches scripts_ and client_ under
 * mutex_; stopping_, dropping_ and the eventfd wake_ end the loops.
 */
#include "scriptedboard.h"

#include "wireformat.h"
#include "zirvo_board.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace zirvo::wire;

namespace {
constexpr int kPollMs = 20;
constexpr uint8_t kFirmware = 12;
constexpr uint8_t kCardType = 7;
} // namespace

ScriptedBoard::ScriptedBoard()
{
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // Port 0 lets the system choose; getsockname reads back the chosen port, which stays 0 if any
    // step failed.
    if (::bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 && ::listen(listener_, 4) == 0
        && ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &size) == 0)
        port_ = ntohs(address.sin_port);
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    thread_ = std::thread([this] { run(); });
}

ScriptedBoard::~ScriptedBoard()
{
    stopping_ = true;
    const uint64_t one = 1;
    if (::write(wake_, &one, sizeof one) < 0) {
        // the thread still sees stopping_ within one poll
    }
    // Joined before the descriptors close, so the thread never polls a closed one.
    thread_.join();
    ::close(listener_);
    ::close(wake_);
}

std::string ScriptedBoard::address() const { return "127.0.0.1:" + std::to_string(port_); }

void ScriptedBoard::answer(uint8_t op, Script script)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // At most one script per op: the old one goes before the new one is added, and an empty script
    // only removes.
    for (auto it = scripts_.begin(); it != scripts_.end(); ++it) {
        if (it->first == op) {
            scripts_.erase(it);
            break;
        }
    }
    if (script)
        scripts_.emplace_back(op, std::move(script));
}

void ScriptedBoard::send(const Payload &payload)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (client_ >= 0)
        write(client_, payload);
}

// serve notices within one poll; run clears the flag at the next accept, so only the current
// connection is closed.
void ScriptedBoard::dropConnection() { dropping_ = true; }

ScriptedBoard::Payload ScriptedBoard::answerOf(uint8_t op, uint8_t seq, uint8_t result, const Payload &values)
{
    // Reply layout: op with kReplyBit set, the request's seq, the result, then values unchanged.
    PayloadWriter answer(static_cast<uint8_t>(op | kReplyBit), seq);
    answer.u8(result);
    for (uint8_t value : values)
        answer.u8(value);
    return answer.bytes();
}

ScriptedBoard::Payload ScriptedBoard::word(uint32_t value)
{
    // Little-endian: 0x01020304 gives {4, 3, 2, 1}.
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 24)};
}

std::vector<ScriptedBoard::Payload> ScriptedBoard::boardAnswer(const Payload &request)
{
    PayloadReader args(request);
    const uint8_t op = args.u8();
    const uint8_t seq = args.u8();
    switch (op) {
    case kOpInfo: return {answerOf(op, seq, ZIRVO_OK, {kFirmware, kCardType})};
    case kOpFrameNo: return {answerOf(op, seq, ZIRVO_OK, {0})};
    case kOpReadIn:
    case kOpReadOut:
        // Only argument 0 is answered, with a zero word; any other gets ZIRVO_ERR_BITNO, as the
        // board has one group.
        return {args.u16() == 0 ? answerOf(op, seq, ZIRVO_OK, word(0)) : answerOf(op, seq, ZIRVO_ERR_BITNO)};
    default: return {answerOf(op, seq, ZIRVO_OK)};
    }
}

void ScriptedBoard::run()
{
    while (!stopping_) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_, POLLIN, 0}};
        if (::poll(fds, 2, kPollMs) <= 0 || !(fds[0].revents & POLLIN))
            continue;
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        const int on = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        ++connections_;
        dropping_ = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            client_ = client;
        }
        serve(client);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Cleared before the close, so send can never write to a closed or reused descriptor.
            client_ = -1;
        }
        ::close(client);
    }
}

// One connection, until the peer closes it or the test drops it.
void ScriptedBoard::serve(int client)
{
    std::vector<uint8_t> buffer;
    while (!stopping_ && !dropping_) {
        pollfd fds[2] = {{client, POLLIN, 0}, {wake_, POLLIN, 0}};
        // POLLHUP is let through so a closed peer reaches read, which then returns 0 and ends
        // serve.
        if (::poll(fds, 2, kPollMs) <= 0 || !(fds[0].revents & (POLLIN | POLLHUP)))
            continue;
        uint8_t chunk[4096];
        const ssize_t n = ::read(client, chunk, sizeof chunk);
        if (n <= 0)
            return;
        buffer.insert(buffer.end(), chunk, chunk + n);
        takeFrames(buffer, [&](Payload request) { handle(client, request); });
    }
}

void ScriptedBoard::handle(int client, const Payload &request)
{
    // Holding mutex_ while writing keeps answers and send from interleaving the bytes of their
    // frames.
    std::lock_guard<std::mutex> lock(mutex_);
    Script script;
    for (const auto &entry : scripts_) {
        if (entry.first == request[0])
            script = entry.second;
    }
    if (request.size() < 2)
        return;
    // A script's answers replace the board's own entirely; an empty list sends nothing.
    for (const Payload &payload : script ? script(request) : boardAnswer(request))
        write(client, payload);
}

void ScriptedBoard::write(int client, const Payload &payload)
{
    const std::vector<uint8_t> frame = encodeFrame(payload);
    std::size_t written = 0;
    while (written < frame.size()) {
        // MSG_NOSIGNAL keeps a vanished peer from raising SIGPIPE; a partial send continues from
        // where it stopped.
        const ssize_t n = ::send(client, frame.data() + written, frame.size() - written, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        written += static_cast<std::size_t>(n);
    }
}
