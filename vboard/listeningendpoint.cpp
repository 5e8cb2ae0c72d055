#include "listeningendpoint.h"

#include "output.h"
#include "zirvo_board.h"

#include <sys/socket.h>

namespace {

constexpr int kRetryMs = 1000;

} // namespace

ListeningEndpoint::ListeningEndpoint(const BoardProfile &profile, const BoardSettings &settings, QObject *parent)
    : Endpoint(profile, settings, parent), exclusive_(settings.exclusive)
{
    resumeTimer_.setSingleShot(true);
    connect(&resumeTimer_, &QTimer::timeout, this, &ListeningEndpoint::resume);
}

void ListeningEndpoint::suspend(int ms)
{
    stopListening();
    closeSessions();
    resumeTimer_.start(ms);
}

void ListeningEndpoint::refuseOpens(int result, int count)
{
    refusalResult_ = result;
    refusalsLeft_ = count;
}

// Someone may have taken the address meanwhile: keep trying rather than give up.
void ListeningEndpoint::resume()
{
    QString error;
    if (listen(&error))
        return;
    printError(error + ", retrying");
    resumeTimer_.start(kRetryMs);
}

// A busy board refuses as the library reports a port it cannot open.
std::optional<int> ListeningEndpoint::refusalOfNewClient()
{
    if (exclusive_ && clientCount() > 0)
        return ZIRVO_ERR_OPEN;
    if (refusalsLeft_ > 0) {
        --refusalsLeft_;
        return refusalResult_;
    }
    return std::nullopt;
}

void limitSystemSendBuffer(qintptr descriptor)
{
    const int bytes = listening::kSystemSendBuffer;
    if (descriptor >= 0)
        ::setsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
}
