#include "listeningendpoint.h"

#include <QTextStream>

namespace {

constexpr int kRetryMs = 1000;

} // namespace

ListeningEndpoint::ListeningEndpoint(const BoardProfile &profile, QObject *parent) : Endpoint(profile, parent)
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

// Someone may have taken the address meanwhile: keep trying rather than give up.
void ListeningEndpoint::resume()
{
    QString error;
    if (listen(&error))
        return;
    QTextStream(stderr) << error << ", retrying\n";
    resumeTimer_.start(kRetryMs);
}
