/*
 * A serial board endpoint. start opens the pseudo-terminal, places a symbolic link at linkPath_ to
 * its slave side, starts the line and adds one client session that sends through the SerialLine.
 * Bytes from the line go to receive and on to the session unless the mute timer is running. When
 * the session stops accepting input, reading stops until the session's inputWanted turns it back
 * on. The session's event capacity follows the line's rate through fitQueueToLine. The destructor
 * removes the announcement file and the link.
 */
#include "serialendpoint.h"

#include "output.h"
#include "protocol.h"
#include "serialports.h"
#include "wireformat.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// The size of one event frame on the wire, used to count how many events the line carries.
constexpr int kEventFrameBytes = zirvo::wire::kEventPayloadSize + zirvo::wire::kFrameOverhead;
// The event queue holds about a quarter second of what the line carries, and never fewer than
// kMinQueuedEvents events.
constexpr int kQueueMs = 250;
constexpr int kMinQueuedEvents = 32;

} // namespace

SerialEndpoint::SerialEndpoint(const QString &linkPath, const BoardProfile &profile, const BoardSettings &settings,
                               QObject *parent)
    : Endpoint(profile, settings, parent), linkPath_(linkPath), line_(&terminal_, settings.baud)
{
    muteTimer_.setSingleShot(true);
    // When the mute ends, flushSessions runs.
    connect(&muteTimer_, &QTimer::timeout, this, &SerialEndpoint::flushSessions);
}

SerialEndpoint::~SerialEndpoint()
{
    if (!announcement_.isEmpty())
        QFile::remove(announcement_);
    removeLink();
}

bool SerialEndpoint::start(QString *error)
{
    // The terminal must be open before placeLink, since the link points at its slave path. The ||
    // stops at the first failure.
    if (!terminal_.open(error) || !placeLink(error))
        return false;
    line_.start();
    // The session asks the line for room and sends through it. The third callback does nothing
    // here.
    session_ = addSession(
        {[this] { return line_.room(); }, [this](const QByteArray &bytes) { line_.send(bytes); }, [] {}}, this);
    // fitQueueToLine returns early while session_ is null, so it only takes effect from this point
    // on.
    fitQueueToLine();
    connect(&line_, &SerialLine::writable, session_, &ClientSession::flush);
    connect(&line_, &SerialLine::received, this, &SerialEndpoint::receive);
    // Reading stopped in receive resumes here once the session wants input again.
    connect(session_, &ClientSession::inputWanted, this, [this] { line_.setReading(true); });
    // Without the announcement the board still serves; the port lister just does not see it.
    QString announceError;
    announcement_ = announceSerialPort(QFileInfo(linkPath_).absoluteFilePath(),
                                       QFileInfo(terminal_.slavePath()).canonicalFilePath(), &announceError);
    if (announcement_.isEmpty())
        printError(announceError);
    return true;
}

QString SerialEndpoint::readyLine() const
{
    return QString("ready serial %1 %2").arg(linkPath_, terminal_.slavePath());
}

bool SerialEndpoint::matches(const QString &target) const
{
    // Relative and absolute spellings of the same path both match.
    return target == linkPath_ || target == id()
        || QFileInfo(target).absoluteFilePath() == QFileInfo(linkPath_).absoluteFilePath();
}

void SerialEndpoint::suspend(int ms) { muteTimer_.start(ms); }

void SerialEndpoint::refuseOpens(int result, int count)
{
    // Any earlier fault for info requests is removed first, so a count of 0 only clears it.
    requestFaults().remove(zirvo::wire::kOpInfo);
    if (count > 0)
        requestFaults().add(zirvo::wire::kOpInfo, result, count);
}

void SerialEndpoint::setBaud(int baud)
{
    line_.setBaud(baud);
    fitQueueToLine();
}

// A board's event queue holds what its line carries in a short while: a slow
// line must not deliver events that are long out of date.
void SerialEndpoint::fitQueueToLine()
{
    if (!session_)
        return;
    // The division by kEventFrameBytes comes first and is integer. A line that carries less than
    // one frame a second gives 0 here, and kMinQueuedEvents applies.
    const int lineEvents = line_.bytesPerSecond() / kEventFrameBytes * kQueueMs / 1000;
    // At baud 0 the line is unpaced and bytesPerSecond is 0, so the default capacity is used
    // instead of the floor.
    session_->setEventCapacity(line_.baud() == 0 ? SendQueue::kDefaultEventCapacity
                                                 : std::max(kMinQueuedEvents, lineEvents));
}

// Only a symbolic link may be replaced: anything else at the path is not ours.
bool SerialEndpoint::placeLink(QString *error)
{
    const QFileInfo existing(linkPath_);
    if (existing.isSymLink()) {
        // The old symbolic link is removed so QFile::link can create the new one at the same path.
        QFile::remove(linkPath_);
    } else if (existing.exists()) {
        *error = QString("%1 exists and is not a symbolic link; not replacing it").arg(linkPath_);
        return false;
    }
    if (!QFile::link(terminal_.slavePath(), linkPath_)) {
        *error = QString("cannot create the link %1 to %2").arg(linkPath_, terminal_.slavePath());
        return false;
    }
    linkPlaced_ = true;
    return true;
}

// Another board may have taken the path over since; its link stays.
void SerialEndpoint::removeLink()
{
    // The link is removed only if this endpoint placed it and it still points at this terminal's
    // slave.
    if (linkPlaced_ && QFileInfo(linkPath_).symLinkTarget() == terminal_.slavePath())
        QFile::remove(linkPath_);
}

void SerialEndpoint::receive(const QByteArray &bytes)
{
    // While muted, received bytes are dropped, not held.
    if (muteTimer_.isActive())
        return;
    session_->receive(bytes);
    // When the session stops accepting input, the terminal is left unread, so the client's writes
    // wait.
    if (!session_->acceptsInput())
        line_.setReading(false);
}
