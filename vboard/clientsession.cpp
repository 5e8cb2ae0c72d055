#include "clientsession.h"

#include "framebytes.h"
#include "requestfaults.h"
#include "requesthandler.h"
#include "virtualboard.h"
#include "wireformat.h"

#include <algorithm>

namespace {

// Undecodable bytes never stay long (the decoder drops what cannot start a
// frame), but a peer must not be able to grow the buffer without limit.
constexpr std::size_t kBufferLimit = 64 * 1024;
// Beyond these a client's input waits unread until its answers have gone out.
constexpr int kMaxPendingRequests = 1024;
constexpr qint64 kMaxAnswerBytes = 64 * 1024;

} // namespace

ClientSession::ClientSession(SessionHost *host, int id, ClientLink link, QObject *parent)
    : QObject(parent), host_(host), id_(id), link_(std::move(link))
{
    clock_.start();
    for (QTimer *timer : {&answerTimer_, &flushTimer_}) {
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
    }
    connect(&answerTimer_, &QTimer::timeout, this, &ClientSession::answerDue);
    connect(&flushTimer_, &QTimer::timeout, this, &ClientSession::flush);
}

bool ClientSession::acceptsInput() const
{
    return !detached_ && pending_.size() < kMaxPendingRequests && queue_.answerBytes() < kMaxAnswerBytes;
}

void ClientSession::receive(const QByteArray &bytes)
{
    if (detached_)
        return;
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    zirvo::wire::takeFrames(buffer_, [this](std::vector<uint8_t> payload) {
        pending_.enqueue({std::move(payload), clock_.elapsed() + host_->answerDelayMs()});
    });
    if (buffer_.size() > kBufferLimit)
        buffer_.clear();
    answerDue();
    inputPaused_ = !acceptsInput();
}

void ClientSession::queueEvent(const LineEvent &event)
{
    if (!active())
        return;
    queue_.pushEvent(event, nextFrameDueMs());
    flush();
}

void ClientSession::queueBytes(const QByteArray &bytes)
{
    if (detached_ || closing_)
        return;
    queue_.pushAnswer(bytes, nextFrameDueMs());
    flush();
}

void ClientSession::refuse(int result) { refusal_ = result; }

// Answers strictly in order: a request waits for those before it even when a
// shorter delay was set meanwhile.
void ClientSession::answerDue()
{
    while (!pending_.isEmpty() && pending_.head().dueMs <= clock_.elapsed())
        answer(pending_.dequeue().payload);
    if (!pending_.isEmpty() && !answerTimer_.isActive())
        answerTimer_.start(static_cast<int>(std::max<qint64>(0, pending_.head().dueMs - clock_.elapsed())));
    wakeInput();
}

void ClientSession::answer(const std::vector<uint8_t> &request)
{
    if (detached_ || closing_ || request.size() < 2)
        return;
    const std::optional<std::vector<uint8_t>> reply = replyTo(request);
    host_->logRequest(id_, request, reply ? std::optional<int>((*reply)[2]) : std::nullopt);
    if (!reply)
        return;
    queue_.pushAnswer(frameBytes(*reply), nextFrameDueMs());
    closing_ = refusal_.has_value();
    flush();
}

// The reply to send, if any: muted, refused, failed on purpose, or carried
// out. None as well for a request too short to read.
std::optional<std::vector<uint8_t>> ClientSession::replyTo(const std::vector<uint8_t> &request)
{
    if (host_->silenced())
        return std::nullopt;
    if (refusal_)
        return refuseRequest(request, *refusal_);
    const std::optional<int> fault = host_->takeRequestFault(request[0]);
    if (fault == RequestFaults::kNoAnswer)
        return std::nullopt;
    if (fault)
        return refuseRequest(request, *fault);
    return answerRequest(host_->board(), request);
}

void ClientSession::flush()
{
    if (detached_ || host_->silenced())
        return;
    const qint64 now = clock_.elapsed();
    for (qint64 room = link_.room(); room > 0; room = link_.room()) {
        const QByteArray bytes = queue_.takeDue(now, room);
        if (bytes.isEmpty())
            break;
        link_.send(bytes);
    }
    const qint64 next = queue_.nextDueMs();
    if (next > now)
        scheduleFlush(next);
    if (closing_ && queue_.isEmpty())
        link_.close();
    wakeInput();
}

void ClientSession::detach()
{
    detached_ = true;
    answerTimer_.stop();
    flushTimer_.stop();
    pending_.clear();
    queue_ = SendQueue();
}

// In order whatever the jitter: a frame never leaves before the one queued before it.
qint64 ClientSession::nextFrameDueMs()
{
    lastFrameDueMs_ = std::max(lastFrameDueMs_, clock_.elapsed() + host_->frameDelayMs());
    return lastFrameDueMs_;
}

void ClientSession::scheduleFlush(qint64 atMs)
{
    const int wait = static_cast<int>(std::max<qint64>(0, atMs - clock_.elapsed()));
    if (!flushTimer_.isActive() || flushTimer_.remainingTime() > wait)
        flushTimer_.start(wait);
}

void ClientSession::wakeInput()
{
    if (inputPaused_ && acceptsInput()) {
        inputPaused_ = false;
        emit inputWanted();
    }
}
