#include "boardconnection.h"

#include "channelio.h"
#include "protocol.h"
#include "wireformat.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace zirvo {

namespace {

constexpr std::size_t kReceiveLimit = 4096;
constexpr std::size_t kReadPassBytes = 64 * 1024;

// Callbacks of any board running on this thread.
thread_local int callbackDepth = 0;

int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t msSince(int64_t ns) { return (nowNs() - ns) / 1000000; }

constexpr int64_t msToNs(int ms) { return int64_t(ms) * 1000000; }

} // namespace

BoardConnection::BoardConnection(std::unique_ptr<BoardPort> port, uint16_t comno)
    : port_(std::move(port)), comno_(comno)
{
}

BoardConnection::~BoardConnection()
{
    closeChannel();
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
}

bool BoardConnection::insideCallback() { return callbackDepth > 0; }

bool BoardConnection::open()
{
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0)
        return false;
    const int fd = port_->connect(timeouts::kConnectMs);
    if (fd < 0)
        return false;
    const bool socket = isSocket(fd);
    std::optional<BoardSnapshot> snapshot = takeSnapshot(fd, socket, wakeFd_, timeouts::kRequestMs);
    if (!snapshot) {
        port_->disconnect(fd, false);
        return false;
    }
    useChannel(fd, socket, *snapshot);
    for (const std::vector<uint8_t> &payload : snapshot->laterFrames)
        handlePayload(payload); // no callback yet: this only notes the words
    reader_ = std::thread([self = shared_from_this()] { self->readLoop(); });
    return true;
}

void BoardConnection::stop()
{
    if (stopping_.exchange(true))
        return;
    const uint64_t one = 1;
    if (wakeFd_ >= 0 && ::write(wakeFd_, &one, sizeof one) < 0) {
        // The reader still sees stopping_ within one poll slice.
    }
    {
        std::lock_guard<std::mutex> lock(pendingMutex_);
        answers_.failAll(ZIRVO_ERR_NOT_OPEN);
    }
    answered_.notify_all();
    if (!reader_.joinable()) {
        closeChannel();
        port_.reset(); // releases what the port held, the serial lock
        return;
    }
    if (reader_.get_id() == std::this_thread::get_id()) {
        reader_.detach(); // closed from the callback: the thread ends after it returns
        return;
    }
    reader_.join();
    closeChannel();
    port_.reset();
}

Reply BoardConnection::request(std::vector<uint8_t> payload, int32_t timeoutResult)
{
    if (stopping_)
        return {ZIRVO_ERR_NOT_OPEN, {}};
    if (insideCallback())
        return {ZIRVO_ERR_IN_CALLBACK, {}};
    if (lost())
        return {timeoutResult, {}};

    AnswerTable::Slot slot;
    slot.op = payload[0];
    {
        std::lock_guard<std::mutex> lock(pendingMutex_);
        payload[1] = answers_.add(&slot);
    }
    const uint8_t seq = payload[1];
    const bool sent = sendFrame(payload);

    std::unique_lock<std::mutex> lock(pendingMutex_);
    if (sent)
        answered_.wait_for(lock, std::chrono::milliseconds(timeouts::kRequestMs), [&slot] { return slot.done; });
    answers_.remove(seq);
    if (!sent)
        return {ZIRVO_ERR_WRITE, {}};
    if (slot.answered)
        servedInTime_ = true;
    else if (!slot.done)
        servedInTime_ = false; // the board could not serve it: not shown as fine
    return slot.done ? slot.reply : Reply{timeoutResult, {}};
}

void BoardConnection::setCallback(ZIR_VO_CALLBACK callback, void *user)
{
    std::lock_guard<std::recursive_mutex> lock(callbackMutex_);
    callback_ = callback;
    user_ = user;
}

bool BoardConnection::connected() const
{
    // Judged here, not only by the reader: a reader held up by a slow callback
    // cannot tell that its own answers are late.
    return channelUp_ && servedInTime_ && !lost() && msSince(lastAnswerNs_) < timeouts::kUnansweredMs;
}

uint64_t BoardConnection::unmatchedAnswers() const
{
    std::lock_guard<std::mutex> lock(pendingMutex_);
    return answers_.unmatched();
}

bool BoardConnection::lost() const { return !channelUp_ || msSince(lastHeardNs_) >= timeouts::kSilenceLostMs; }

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
        if (::poll(fds, 2, timeouts::kPollSliceMs) > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)))
            readChannel();
        if (channelUp_)
            keepAlive();
    }
}

void BoardConnection::readChannel()
{
    // A pass reads a bounded amount: a board that streams faster than it is
    // read must not grow the buffer without end; the rest waits for the next pass.
    if (!readAvailable(fd_, received_, kReadPassBytes)) {
        dropChannel(); // the peer closed the channel or it failed
        return;
    }
    wire::takeFrames(received_, [this](std::vector<uint8_t> payload) { handlePayload(payload); });
    if (received_.size() > kReceiveLimit)
        received_.clear();
}

void BoardConnection::handlePayload(const std::vector<uint8_t> &payload)
{
    lastHeardNs_ = nowNs();
    const uint8_t op = payload[0];
    if (op == wire::kOpEvent) {
        takeEvent(payload);
        return;
    }
    if (!(op & wire::kReplyBit) || payload.size() < 3)
        return;
    Reply reply;
    reply.result = payload[2];
    reply.values.assign(payload.begin() + 3, payload.end());
    bool taken = false;
    {
        std::lock_guard<std::mutex> lock(pendingMutex_);
        taken = answers_.complete(static_cast<uint8_t>(op & ~wire::kReplyBit), payload[1], std::move(reply));
    }
    if (taken) {
        lastAnswerNs_ = nowNs();
        answered_.notify_all();
    }
}

void BoardConnection::takeEvent(const std::vector<uint8_t> &payload)
{
    wire::PayloadReader event(payload);
    event.u8(); // op
    event.u8(); // seq
    const uint16_t group = event.u16();
    const GroupWords now{event.u32(), event.u32()};
    const GroupWords before{event.u32(), event.u32()};
    const uint8_t frame = event.u8();
    if (event.ok())
        deliver(group, now, before, frame);
}

void BoardConnection::deliver(uint16_t group, GroupWords now, GroupWords before, uint8_t frame)
{
    if (group < reported_.size())
        reported_[group] = now;
    std::lock_guard<std::recursive_mutex> lock(callbackMutex_);
    if (!callback_ || stopping_)
        return;
    ++callbackDepth;
    callback_(user_, comno_, group, now.inputs, now.outputs, before.inputs, before.outputs, frame);
    --callbackDepth;
}

void BoardConnection::keepAlive()
{
    if (lost()) {
        dropChannel(); // reopened by the reader, and asked again who answers then
        return;
    }
    checkPing();
    if (pingSeq_ == 0 && msSince(lastAnswerNs_) >= timeouts::kPingAfterMs) {
        {
            std::lock_guard<std::mutex> lock(pendingMutex_);
            ping_ = AnswerTable::Slot();
            ping_.op = wire::kOpPing;
            pingSeq_ = answers_.add(&ping_);
        }
        pingSentNs_ = nowNs();
        sendFrame({wire::kOpPing, pingSeq_});
    }
}

// A ping measures whether answers come in time even while events keep the
// board from ever being silent. One not answered in time is given up, so that
// an answer the board dropped holds up no later ping.
void BoardConnection::checkPing()
{
    if (pingSeq_ == 0)
        return;
    std::lock_guard<std::mutex> lock(pendingMutex_);
    if (ping_.answered)
        servedInTime_ = lastAnswerNs_ - pingSentNs_ <= msToNs(timeouts::kRequestMs);
    else if (msSince(pingSentNs_) > timeouts::kRequestMs)
        servedInTime_ = false;
    else
        return;
    answers_.remove(pingSeq_);
    pingSeq_ = 0;
}

void BoardConnection::reconnect()
{
    if (Clock::now() < nextReconnect_)
        return;
    nextReconnect_ = Clock::now() + std::chrono::milliseconds(timeouts::kReconnectEveryMs);
    const int fd = port_->connect(timeouts::kReconnectMs);
    if (fd < 0)
        return;
    const bool socket = isSocket(fd);
    std::optional<BoardSnapshot> snapshot = takeSnapshot(fd, socket, wakeFd_, timeouts::kRequestMs);
    if (!snapshot) {
        port_->disconnect(fd, false);
        return;
    }
    useChannel(fd, socket, *snapshot);
    deliverSnapshot(*snapshot);
}

// The channel counts as the board's from now on: its silence and its answers
// are counted afresh, and its identity is what it just said.
void BoardConnection::useChannel(int fd, bool socket, const BoardSnapshot &snapshot)
{
    {
        std::lock_guard<std::mutex> lock(channelMutex_);
        fd_ = fd;
        isSocket_ = socket;
    }
    firmware_ = snapshot.firmware;
    cardType_ = snapshot.cardType;
    if (reported_.empty())
        reported_ = snapshot.groups;
    received_ = snapshot.unread;
    lastHeardNs_ = nowNs();
    lastAnswerNs_ = nowNs();
    servedInTime_ = true;
    channelUp_ = true;
}

// One event per group with the words the board has now, the last group first:
// a receiver that does not look at the group (the panel) ends on group 0.
// Events that came after the words follow in their order.
void BoardConnection::deliverSnapshot(const BoardSnapshot &snapshot)
{
    const std::vector<GroupWords> before = reported_;
    reported_.resize(snapshot.groups.size());
    for (std::size_t group = snapshot.groups.size(); group-- > 0;) {
        const GroupWords now = snapshot.groups[group];
        deliver(static_cast<uint16_t>(group), now, group < before.size() ? before[group] : now, snapshot.frame);
    }
    for (const std::vector<uint8_t> &payload : snapshot.laterFrames)
        handlePayload(payload);
}

void BoardConnection::dropChannel()
{
    channelUp_ = false;
    closeChannel();
    received_.clear();
    nextReconnect_ = Clock::now() + std::chrono::milliseconds(timeouts::kReconnectEveryMs);
    {
        std::lock_guard<std::mutex> lock(pendingMutex_);
        answers_.failAll(ZIRVO_ERR_READ);
        if (pingSeq_ != 0)
            answers_.remove(pingSeq_);
        pingSeq_ = 0;
    }
    answered_.notify_all();
}

void BoardConnection::closeChannel()
{
    std::lock_guard<std::mutex> lock(channelMutex_);
    if (fd_ >= 0 && port_)
        port_->disconnect(fd_, true);
    fd_ = -1;
}

bool BoardConnection::sendFrame(const std::vector<uint8_t> &payload)
{
    const std::vector<uint8_t> frame = wire::encodeFrame(payload);
    std::lock_guard<std::mutex> lock(channelMutex_);
    return fd_ >= 0 && writeAll(fd_, isSocket_, frame, timeouts::kRequestMs);
}

} // namespace zirvo
