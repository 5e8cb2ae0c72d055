#include "boardconnection.h"

#include "protocol.h"
#include "transport.h"
#include "wireformat.h"

#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zirvo {

namespace {

constexpr int kPollSliceMs = 100;
// A socket that stays silent this long is reopened: its peer may be gone for good.
constexpr int kSocketSilenceReopenMs = 5000;
constexpr std::size_t kReceiveLimit = 4096;
constexpr std::size_t kReadPassBytes = 64 * 1024;

int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t msSince(int64_t ns) { return (nowNs() - ns) / 1000000; }

bool isSocket(int fd)
{
    struct stat info;
    return ::fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode);
}

// Writes all of bytes before the deadline; false on an error or timeout.
bool writeAll(int fd, bool socket, const std::vector<uint8_t> &bytes, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = socket ? ::send(fd, bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL)
                                 : ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd writable{fd, POLLOUT, 0};
        if (left.count() <= 0 || ::poll(&writable, 1, static_cast<int>(left.count())) <= 0)
            return false;
    }
    return true;
}

} // namespace

BoardConnection::BoardConnection(std::string port, uint16_t comno)
    : port_(std::move(port)), comno_(comno)
{
}

BoardConnection::~BoardConnection()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
}

bool BoardConnection::open()
{
    fd_ = openBoardChannel(port_, comno_, timeouts::kConnectMs);
    if (fd_ < 0)
        return false;
    isSocket_ = isSocket(fd_);
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0)
        return false;
    channelUp_ = true;
    markHeard(); // so that the first request is sent; its answer decides
    reader_ = std::thread([self = shared_from_this()] { self->readLoop(); });

    const Reply info = request({wire::kOpInfo, 0}, ZIRVO_ERR_TIMEOUT);
    wire::PayloadReader values(info.values);
    firmware_ = values.u8();
    cardType_ = values.u8();
    return info.result == ZIRVO_OK && values.ok();
}

void BoardConnection::stop()
{
    if (stopping_.exchange(true))
        return;
    const uint64_t one = 1;
    if (wakeFd_ >= 0 && ::write(wakeFd_, &one, sizeof one) < 0) {
        // The reader still sees stopping_ within one poll slice.
    }
    failAllPending(ZIRVO_ERR_NOT_OPEN);
    if (!reader_.joinable())
        return;
    if (reader_.get_id() == std::this_thread::get_id())
        reader_.detach(); // closed from the callback: the thread ends after it returns
    else
        reader_.join();
}

Reply BoardConnection::request(std::vector<uint8_t> payload, int32_t timeoutResult)
{
    if (stopping_)
        return {ZIRVO_ERR_NOT_OPEN, {}};
    if (!connected())
        return {timeoutResult, {}};

    Pending pending;
    {
        std::lock_guard<std::mutex> lock(pendingMutex_);
        payload[1] = reserveSeq();
        pending_[payload[1]] = &pending;
    }
    const uint8_t seq = payload[1];
    const bool sent = sendFrame(payload);

    std::unique_lock<std::mutex> lock(pendingMutex_);
    if (sent) {
        answered_.wait_for(lock, std::chrono::milliseconds(timeouts::kRequestMs),
                           [&pending] { return pending.done; });
    }
    pending_.erase(seq);
    if (!sent)
        return {ZIRVO_ERR_WRITE, {}};
    return pending.done ? pending.reply : Reply{timeoutResult, {}};
}

void BoardConnection::setCallback(ZIR_VO_CALLBACK callback, void *user)
{
    std::lock_guard<std::recursive_mutex> lock(callbackMutex_);
    callback_ = callback;
    user_ = user;
}

bool BoardConnection::connected() const
{
    return channelUp_ && msSince(lastHeardNs_) < timeouts::kSilenceLostMs;
}

void BoardConnection::readLoop()
{
    while (!stopping_) {
        if (!channelUp_) {
            reconnect();
            pollfd wake{wakeFd_, POLLIN, 0};
            ::poll(&wake, 1, channelUp_ ? 0 : timeouts::kReconnectEveryMs);
            continue;
        }
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        if (::poll(fds, 2, kPollSliceMs) > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)))
            readAvailable();
        keepAlive();
    }
}

void BoardConnection::readAvailable()
{
    // A pass reads a bounded amount: a board that streams faster than it is
    // read must not grow the buffer without end; the rest waits for the next pass.
    uint8_t chunk[4096];
    std::size_t readThisPass = 0;
    while (readThisPass < kReadPassBytes) {
        const ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n > 0) {
            received_.insert(received_.end(), chunk, chunk + n);
            readThisPass += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || errno != EAGAIN)
            dropChannel(); // the peer closed the channel or it failed
        break;
    }
    wire::takeFrames(received_, [this](std::vector<uint8_t> payload) { handlePayload(payload); });
    if (received_.size() > kReceiveLimit)
        received_.clear();
}

void BoardConnection::handlePayload(const std::vector<uint8_t> &payload)
{
    markHeard();
    const uint8_t op = payload[0];
    if (op == wire::kOpEvent) {
        deliverEvent(payload);
    } else if ((op & wire::kReplyBit) && payload.size() >= 3) {
        Reply reply;
        reply.result = payload[2];
        reply.values.assign(payload.begin() + 3, payload.end());
        completePending(payload[1], std::move(reply));
    }
}

void BoardConnection::deliverEvent(const std::vector<uint8_t> &payload)
{
    wire::PayloadReader event(payload);
    event.u8(); // op
    event.u8(); // seq
    const uint16_t group = event.u16();
    const uint32_t inputs = event.u32();
    const uint32_t outputs = event.u32();
    const uint32_t lastInputs = event.u32();
    const uint32_t lastOutputs = event.u32();
    const uint8_t frame = event.u8();
    if (!event.ok())
        return;
    std::lock_guard<std::recursive_mutex> lock(callbackMutex_);
    if (callback_ && !stopping_)
        callback_(user_, comno_, group, inputs, outputs, lastInputs, lastOutputs, frame);
}

void BoardConnection::completePending(uint8_t seq, Reply reply)
{
    std::lock_guard<std::mutex> lock(pendingMutex_);
    const auto found = pending_.find(seq);
    if (found == pending_.end())
        return; // a ping's answer, or one that came too late
    found->second->reply = std::move(reply);
    found->second->done = true;
    answered_.notify_all();
}

void BoardConnection::failAllPending(int32_t result)
{
    std::lock_guard<std::mutex> lock(pendingMutex_);
    for (auto &entry : pending_) {
        if (!entry.second->done) {
            entry.second->reply = {result, {}};
            entry.second->done = true;
        }
    }
    answered_.notify_all();
}

void BoardConnection::keepAlive()
{
    const int64_t silentMs = msSince(lastHeardNs_);
    if (isSocket_ && silentMs >= kSocketSilenceReopenMs) {
        dropChannel();
        return;
    }
    if (silentMs >= timeouts::kPingAfterMs && msSince(lastPingNs_) >= timeouts::kPingAfterMs) {
        lastPingNs_ = nowNs();
        sendFrame({wire::kOpPing, 0}); // seq 0: its answer only proves the board is there
    }
}

void BoardConnection::reconnect()
{
    if (Clock::now() < nextReconnect_)
        return;
    const int fd = openBoardChannel(port_, comno_, timeouts::kReconnectMs);
    nextReconnect_ = Clock::now() + std::chrono::milliseconds(timeouts::kReconnectEveryMs);
    if (fd < 0)
        return;
    {
        std::lock_guard<std::mutex> lock(channelMutex_);
        fd_ = fd;
        isSocket_ = isSocket(fd);
        channelUp_ = true;
    }
    lastPingNs_ = nowNs();
    sendFrame({wire::kOpPing, 0});
}

void BoardConnection::dropChannel()
{
    {
        std::lock_guard<std::mutex> lock(channelMutex_);
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        channelUp_ = false;
    }
    received_.clear();
    nextReconnect_ = Clock::now() + std::chrono::milliseconds(timeouts::kReconnectEveryMs);
    failAllPending(ZIRVO_ERR_READ);
}

bool BoardConnection::sendFrame(const std::vector<uint8_t> &payload)
{
    const std::vector<uint8_t> frame = wire::encodeFrame(payload);
    std::lock_guard<std::mutex> lock(channelMutex_);
    return fd_ >= 0 && writeAll(fd_, isSocket_, frame, timeouts::kRequestMs);
}

uint8_t BoardConnection::reserveSeq()
{
    // seq 0 belongs to pings and events; at most a few callers wait at once.
    do {
        nextSeq_ = static_cast<uint8_t>(nextSeq_ + 1);
    } while (nextSeq_ == 0 || pending_.count(nextSeq_));
    return nextSeq_;
}

void BoardConnection::markHeard() { lastHeardNs_ = nowNs(); }

} // namespace zirvo
