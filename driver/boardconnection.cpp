#include "boardconnection.h"

#include "channelio.h"
#include "ioloop.h"
#include "protocol.h"
#include "wireformat.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace zirvo {

namespace {

constexpr std::size_t kReceiveLimit = 4096;
// A ping must not hold up the loop that serves every board: it is sent only
// if the channel takes it at once.
constexpr int kPingSendMs = 0;

// Callbacks of any board running on this thread.
thread_local int callbackDepth = 0;

std::atomic<uint64_t> nextKey{1};

int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t msSince(int64_t ns) { return (nowNs() - ns) / 1000000; }

constexpr int64_t msToNs(int ms) { return int64_t(ms) * 1000000; }

int msLeft(std::chrono::steady_clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) + 1 : 0;
}

} // namespace

BoardConnection::BoardConnection(std::unique_ptr<BoardPort> port, uint16_t comno)
    : port_(std::move(port)), comno_(comno), key_(nextKey++)
{
}

BoardConnection::~BoardConnection()
{
    if (reconnector_.joinable())
        reconnector_.detach(); // only when never stopped: the attempt holds no reference then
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
    {
        std::lock_guard<std::mutex> lock(readMutex_);
        useChannel(fd, socket, *snapshot);
        for (const std::vector<uint8_t> &payload : snapshot->laterFrames)
            handlePayload(payload); // no callback yet: this only notes the words
    }
    IoLoop::instance().add(shared_from_this());
    return true;
}

void BoardConnection::stop()
{
    if (stopping_.exchange(true))
        return;
    const uint64_t one = 1;
    if (wakeFd_ >= 0 && ::write(wakeFd_, &one, sizeof one) < 0) {
        // Waits on the channel still end at their deadlines.
    }
    {
        std::lock_guard<std::mutex> lock(pendingMutex_);
        answers_.failAll(ZIRVO_ERR_NOT_OPEN);
    }
    answered_.notify_all();
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        roomFreed_.notify_all();
    }
    IoLoop::instance().remove(this);
    {
        // A callback running now has returned after this (unless it is the
        // one calling: the loop checks stopping_ before each call).
        std::lock_guard<std::recursive_mutex> lock(callbackMutex_);
    }
    {
        std::lock_guard<std::mutex> lock(reconnectMutex_);
        if (reconnector_.joinable())
            reconnector_.join();
    }
    {
        std::lock_guard<std::mutex> lock(readMutex_);
        channelUp_ = false;
        if (fd_ >= 0)
            IoLoop::instance().unwatch(fd_);
        closeChannel();
    }
    port_.reset(); // releases what the port held, the serial lock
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
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeouts::kRequestMs);
    const bool sent = sendFrame(payload);

    std::unique_lock<std::mutex> lock(pendingMutex_);
    while (sent && !slot.done && Clock::now() < deadline) {
        if (callerReading_) {
            // Another caller reads the channel; it hands this answer over, or
            // the reading to this caller when it is done.
            answered_.wait_until(lock, deadline, [&] { return slot.done || !callerReading_; });
            continue;
        }
        callerReading_ = true;
        lock.unlock();
        const bool channel = readForAnswer(slot, deadline);
        lock.lock();
        callerReading_ = false;
        answered_.notify_all();
        if (!channel)
            break;
    }
    answers_.remove(seq);
    if (!sent)
        return {ZIRVO_ERR_WRITE, {}};
    if (slot.answered)
        servedInTime_ = true;
    else if (!slot.done)
        servedInTime_ = false; // the board could not serve it: not shown as fine
    return slot.done ? slot.reply : Reply{timeoutResult, {}};
}

bool BoardConnection::slotDone(const AnswerTable::Slot &slot) const
{
    std::lock_guard<std::mutex> lock(pendingMutex_);
    return slot.done;
}

// Reads the channel on the caller's thread until slot is answered: the loop
// leaves the channel alone meanwhile. Events met on the way are queued for
// the loop, within the caller's larger bound, so that the answer is reached
// without waiting for the loop. False when there is no channel to read.
bool BoardConnection::readForAnswer(const AnswerTable::Slot &slot, Clock::time_point deadline)
{
    std::lock_guard<std::mutex> lock(readMutex_);
    if (!channelUp_ || stopping_)
        return false;
    setReading(false);
    while (!slotDone(slot) && Clock::now() < deadline && !stopping_) {
        const Pumped pumped = pump(bounds::kCallerQueueLimit);
        if (queueDecoded() || pumped == Pumped::Full)
            IoLoop::instance().wake(); // the loop delivers them at the end of the burst
        if (pumped == Pumped::Failed) {
            dropChannel();
            return false;
        }
        paused_ = pumped == Pumped::Full;
        if (slotDone(slot))
            break;
        if (paused_) {
            waitForRoom(deadline);
            continue;
        }
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        if (::poll(fds, 2, msLeft(deadline)) > 0 && (fds[1].revents & POLLIN))
            return false; // stopping
    }
    setReading(!paused_);
    return true;
}

void BoardConnection::waitForRoom(Clock::time_point deadline)
{
    std::unique_lock<std::mutex> lock(queueMutex_);
    roomFreed_.wait_until(lock, deadline, [this] { return stopping_ || queue_.size() < bounds::kCallerQueueLimit; });
}

void BoardConnection::setReading(bool reading)
{
    if (reading == reading_ || fd_ < 0 || !channelUp_)
        return;
    reading_ = reading;
    IoLoop::instance().setReading(fd_, key_, reading);
}

void BoardConnection::readFromLoop()
{
    std::unique_lock<std::mutex> lock(readMutex_, std::try_to_lock);
    if (!lock.owns_lock() || !channelUp_ || stopping_)
        return; // a caller reads the channel: it gives it back when done
    const Pumped pumped = pump(bounds::kEventQueueLimit);
    queueDecoded();
    if (pumped == Pumped::Failed) {
        dropChannel();
        return;
    }
    paused_ = pumped == Pumped::Full;
    setReading(!paused_);
}

void BoardConnection::resumeReading()
{
    {
        std::unique_lock<std::mutex> lock(readMutex_, std::try_to_lock);
        if (!lock.owns_lock() || !paused_)
            return;
    }
    readFromLoop();
}

// Decodes what was received and reads more, while the queue has room.
BoardConnection::Pumped BoardConnection::pump(std::size_t queueLimit)
{
    for (;;) {
        if (!decodeReceived(queueLimit))
            return Pumped::Full;
        const std::size_t before = received_.size();
        if (!readAvailable(fd_, received_, bounds::kReadChunkBytes))
            return Pumped::Failed; // the peer closed the channel or it failed
        const std::size_t got = received_.size() - before;
        if (got < bounds::kReadChunkBytes) // the channel is empty: no read more needed to know
            return got == 0 || decodeReceived(queueLimit) ? Pumped::Drained : Pumped::Full;
    }
}

// Hands every whole frame received to handlePayload, stopping when the
// events decoded would overfill the queue; false then.
bool BoardConnection::decodeReceived(std::size_t queueLimit)
{
    std::size_t room = 0;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        room = queueLimit - std::min(queue_.size(), queueLimit);
    }
    std::size_t taken = 0;
    bool full = false;
    bool heard = false;
    for (;;) {
        if (decoded_.size() >= room) {
            full = true;
            break;
        }
        wire::DecodeResult frame = wire::decodeFrame(received_.data() + taken, received_.size() - taken);
        taken += frame.consumed;
        if (!frame.complete)
            break;
        handlePayload(frame.payload);
        heard = true;
    }
    if (heard)
        lastHeardNs_ = nowNs(); // frames only: bytes that are not frames are not the board speaking
    received_.erase(received_.begin(), received_.begin() + static_cast<std::ptrdiff_t>(taken));
    if (!full && received_.size() > kReceiveLimit)
        received_.clear(); // no frame can be this long: bytes that are not frames
    return !full;
}

// True when the queue had been empty: the loop may not know of these events yet.
bool BoardConnection::queueDecoded()
{
    if (decoded_.empty())
        return false;
    std::lock_guard<std::mutex> lock(queueMutex_);
    const bool first = queue_.empty();
    queue_.insert(queue_.end(), decoded_.begin(), decoded_.end());
    queuePeak_ = std::max(queuePeak_, queue_.size());
    decoded_.clear();
    return first;
}

bool BoardConnection::hasEvents() const
{
    std::lock_guard<std::mutex> lock(queueMutex_);
    return !queue_.empty();
}

bool BoardConnection::queueFull() const
{
    std::lock_guard<std::mutex> lock(queueMutex_);
    return queue_.size() >= bounds::kEventQueueLimit;
}

std::size_t BoardConnection::queuePeak() const
{
    std::lock_guard<std::mutex> lock(queueMutex_);
    return queuePeak_;
}

// Calls the callback once per queued event, in order, back to back.
void BoardConnection::deliverQueued()
{
    delivering_.clear();
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        delivering_.swap(queue_);
        roomFreed_.notify_all();
    }
    if (delivering_.empty())
        return;
    // Nobody reads the channel while the callback runs unless a caller does:
    // a slow callback is no silence of the board's.
    inDelivery_ = true;
    for (const BoardEvent &event : delivering_) {
        // Taken per call, so that removing the callback waits for one call, not a burst.
        std::lock_guard<std::recursive_mutex> lock(callbackMutex_);
        if (!callback_ || stopping_)
            break;
        ++callbackDepth;
        callback_(user_, comno_, event.group, event.now.inputs, event.now.outputs, event.before.inputs,
                  event.before.outputs, event.frame);
        --callbackDepth;
    }
    lastHeardNs_ = nowNs(); // its silence counts from now, as after a pause
    inDelivery_ = false;
}

void BoardConnection::setCallback(ZIR_VO_CALLBACK callback, void *user)
{
    std::lock_guard<std::recursive_mutex> lock(callbackMutex_);
    callback_ = callback;
    user_ = user;
    hasCallback_ = callback != nullptr;
}

bool BoardConnection::connected() const
{
    // Judged here, not only by the loop: a loop held up by a slow callback
    // cannot tell that its own answers are late.
    return channelUp_ && servedInTime_ && !lost() && msSince(lastAnswerNs_) < timeouts::kUnansweredMs;
}

uint64_t BoardConnection::unmatchedAnswers() const
{
    std::lock_guard<std::mutex> lock(pendingMutex_);
    return answers_.unmatched();
}

bool BoardConnection::lost() const
{
    return !channelUp_ || (!inDelivery_ && msSince(lastHeardNs_) >= timeouts::kSilenceLostMs);
}

void BoardConnection::handlePayload(const std::vector<uint8_t> &payload)
{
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
        if (taken && payload[1] == pingSeq_)
            pingAnsweredNs_ = nowNs(); // the loop looks at it up to a housekeeping period later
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
    if (!event.ok())
        return;
    if (group < reported_.size())
        reported_[group] = now;
    if (hasCallback_) // nobody to call: nothing to queue either
        decoded_.push_back({group, now, before, frame});
}

void BoardConnection::keepAlive()
{
    if (stopping_)
        return;
    if (!channelUp_) {
        startReconnect();
        return;
    }
    {
        std::unique_lock<std::mutex> lock(readMutex_, std::try_to_lock);
        if (!lock.owns_lock())
            return; // a caller is reading: it hears the board
        if (paused_)
            lastHeardNs_ = nowNs(); // not silent: held back while its callback catches up
        if (lost()) {
            dropChannel(); // reopened beside the loop, and asked again who answers then
            return;
        }
    }
    checkPing();
    bool sendPing = false;
    uint8_t seq = 0;
    {
        // channelUp_ is read under the lock that dropChannel takes after
        // clearing it: a ping is never left waiting from a channel gone.
        std::lock_guard<std::mutex> lock(pendingMutex_);
        if (channelUp_ && pingSeq_ == 0 && msSince(lastAnswerNs_) >= timeouts::kPingAfterMs) {
            ping_ = AnswerTable::Slot();
            ping_.op = wire::kOpPing;
            pingSeq_ = answers_.add(&ping_);
            pingSentNs_ = nowNs();
            seq = pingSeq_;
            sendPing = true;
        }
    }
    if (sendPing)
        sendFrame({wire::kOpPing, seq}, kPingSendMs);
}

// A ping measures whether answers come in time even while events keep the
// board from ever being silent. One not answered in time is given up, so that
// an answer the board dropped holds up no later ping.
void BoardConnection::checkPing()
{
    std::lock_guard<std::mutex> lock(pendingMutex_);
    if (pingSeq_ == 0)
        return;
    if (ping_.answered)
        servedInTime_ = pingAnsweredNs_ - pingSentNs_ <= msToNs(timeouts::kRequestMs);
    else if (msSince(pingSentNs_) > timeouts::kRequestMs)
        servedInTime_ = false;
    else
        return;
    answers_.remove(pingSeq_);
    pingSeq_ = 0;
}

void BoardConnection::startReconnect()
{
    if (reconnecting_ || nowNs() < nextReconnectNs_)
        return;
    std::lock_guard<std::mutex> lock(reconnectMutex_);
    if (stopping_)
        return;
    if (reconnector_.joinable())
        reconnector_.join(); // the last attempt, already over
    reconnecting_ = true;
    reconnector_ = std::thread([self = shared_from_this()] {
        self->reconnect();
        self->nextReconnectNs_ = nowNs() + msToNs(timeouts::kReconnectEveryMs);
        self->reconnecting_ = false;
    });
}

void BoardConnection::reconnect()
{
    const int fd = port_->connect(timeouts::kReconnectMs);
    if (fd < 0)
        return;
    const bool socket = isSocket(fd);
    std::optional<BoardSnapshot> snapshot = takeSnapshot(fd, socket, wakeFd_, timeouts::kRequestMs);
    std::lock_guard<std::mutex> lock(readMutex_);
    if (!snapshot || stopping_) {
        port_->disconnect(fd, false);
        return;
    }
    useChannel(fd, socket, *snapshot);
    queueSnapshot(*snapshot);
    IoLoop::instance().wake();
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
    {
        std::lock_guard<std::mutex> lock(pendingMutex_);
        if (pingSeq_ != 0)
            answers_.remove(pingSeq_); // asked of the channel before: not this one's to answer
        pingSeq_ = 0;
    }
    paused_ = false;
    reading_ = true;
    lastHeardNs_ = nowNs();
    lastAnswerNs_ = nowNs();
    servedInTime_ = true;
    channelUp_ = true;
    IoLoop::instance().watch(fd, key_);
}

// One event per group with the words the board has now, the last group first:
// a receiver that does not look at the group (the panel) ends on group 0.
// Events that came after the words follow in their order. They are queued
// beyond the bound if need be: they are few, and none may be lost.
void BoardConnection::queueSnapshot(const BoardSnapshot &snapshot)
{
    const std::vector<GroupWords> before = reported_;
    reported_.resize(snapshot.groups.size());
    for (std::size_t group = snapshot.groups.size(); group-- > 0;) {
        const GroupWords now = snapshot.groups[group];
        reported_[group] = now;
        decoded_.push_back(
            {static_cast<uint16_t>(group), now, group < before.size() ? before[group] : now, snapshot.frame});
    }
    for (const std::vector<uint8_t> &payload : snapshot.laterFrames)
        handlePayload(payload);
    queueDecoded();
}

// Under readMutex_.
void BoardConnection::dropChannel()
{
    channelUp_ = false;
    if (fd_ >= 0)
        IoLoop::instance().unwatch(fd_);
    closeChannel();
    received_.clear();
    paused_ = false;
    reading_ = false;
    nextReconnectNs_ = nowNs() + msToNs(timeouts::kReconnectEveryMs);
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

bool BoardConnection::sendFrame(const std::vector<uint8_t> &payload, int timeoutMs)
{
    const std::vector<uint8_t> frame = wire::encodeFrame(payload);
    std::lock_guard<std::mutex> lock(channelMutex_);
    return fd_ >= 0 && writeAll(fd_, isSocket_, frame, timeoutMs);
}

} // namespace zirvo
