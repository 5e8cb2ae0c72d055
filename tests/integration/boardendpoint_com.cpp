// Serial boards: one pseudo-terminal per board number in the endpoint's directory.
#include "boardendpoint.h"
#include "zirvo_board.h"

namespace {

QString ttyPath(const BoardEndpoint &endpoint, int comno)
{
    return endpoint.dir.filePath(QStringLiteral("ttyV%1").arg(comno));
}

} // namespace

BoardEndpoint::BoardEndpoint() = default;

QStringList BoardEndpoint::serve(int comno) const { return {QStringLiteral("--serial"), ttyPath(*this, comno)}; }

QByteArray BoardEndpoint::port(int comno) const { return ttyPath(*this, comno).toUtf8(); }

// Whoever opens the terminal shares it: there is no second connection to refuse.
std::unique_ptr<QIODevice> BoardEndpoint::connectAnotherClient() const { return nullptr; }

const int kPulserLimit = ZIRVO_MAX_PULSERS;
const bool kPulsersNeedFirmware11 = true;
const bool kSecondClientConnects = false;
const bool kServedAgainIsReached = false;
