// Network boards: one loopback TCP port per board number.
#include "boardendpoint.h"
#include "zirvo_board.h"

namespace {

QString address(const BoardEndpoint &endpoint, int comno)
{
    return QStringLiteral("127.0.0.1:%1").arg(endpoint.tcpPort + comno);
}

} // namespace

BoardEndpoint::BoardEndpoint() = default;

QStringList BoardEndpoint::serve(int comno) const
{
    return {QStringLiteral("--net"), address(*this, comno)};
}

QByteArray BoardEndpoint::port(int comno) const
{
    return address(*this, comno).toUtf8();
}

const int kPulserLimit = ZIRVO_MAX_PULSERS;
const bool kPulsersNeedFirmware11 = true;
