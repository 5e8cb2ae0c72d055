#include "clientsession.h"

#include "framebytes.h"
#include "requesthandler.h"
#include "virtualboard.h"
#include "wireformat.h"

#include <algorithm>

namespace {

// Undecodable bytes never stay long (the decoder drops what cannot start a
// frame), but a peer must not be able to grow the buffer without limit.
constexpr std::size_t kBufferLimit = 64 * 1024;

} // namespace

ClientSession::ClientSession(VirtualBoard *board, ClientLink link, QObject *parent)
    : QObject(parent), board_(board), link_(std::move(link))
{
    clock_.start();
    answerTimer_.setSingleShot(true);
    answerTimer_.setTimerType(Qt::PreciseTimer);
    connect(&answerTimer_, &QTimer::timeout, this, &ClientSession::answerDue);
}

void ClientSession::receive(const QByteArray &bytes)
{
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    zirvo::wire::takeFrames(buffer_, [this](std::vector<uint8_t> payload) {
        pending_.enqueue({std::move(payload), clock_.elapsed() + answerDelayMs_});
        answerDue();
    });
    if (buffer_.size() > kBufferLimit)
        buffer_.clear();
}

// Answers strictly in order: a request waits for those before it even when a
// shorter delay was set meanwhile.
void ClientSession::answerDue()
{
    while (!pending_.isEmpty() && pending_.head().dueMs <= clock_.elapsed())
        answer(pending_.dequeue().payload);
    if (!pending_.isEmpty() && !answerTimer_.isActive())
        answerTimer_.start(static_cast<int>(std::max<qint64>(0, pending_.head().dueMs - clock_.elapsed())));
}

void ClientSession::answer(const std::vector<uint8_t> &request)
{
    const std::optional<std::vector<uint8_t>> reply = answerRequest(*board_, request);
    if (!reply)
        return;
    link_.send(frameBytes(*reply));
}
