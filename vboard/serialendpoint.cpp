#include "serialendpoint.h"

#include <QFile>
#include <QFileInfo>

SerialEndpoint::SerialEndpoint(const QString &linkPath, const BoardProfile &profile, QObject *parent)
    : Endpoint(profile, parent), linkPath_(linkPath)
{
    muteTimer_.setSingleShot(true);
}

SerialEndpoint::~SerialEndpoint()
{
    removeLink();
}

bool SerialEndpoint::start(QString *error)
{
    if (!terminal_.open(error) || !placeLink(error))
        return false;
    notifier_ = std::make_unique<QSocketNotifier>(terminal_.masterDescriptor(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &SerialEndpoint::readTerminal);
    session_ = addSession({[this](const QByteArray &bytes) { send(bytes); }, [] {}}, this);
    return true;
}

QString SerialEndpoint::readyLine() const
{
    return QString("ready serial %1 %2").arg(linkPath_, terminal_.slavePath());
}

void SerialEndpoint::suspend(int ms)
{
    muteTimer_.start(ms);
}

// Only a symbolic link may be replaced: anything else at the path is not ours.
bool SerialEndpoint::placeLink(QString *error)
{
    const QFileInfo existing(linkPath_);
    if (existing.isSymLink()) {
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
    if (linkPlaced_ && QFileInfo(linkPath_).symLinkTarget() == terminal_.slavePath())
        QFile::remove(linkPath_);
}

void SerialEndpoint::readTerminal()
{
    const QByteArray bytes = terminal_.readAvailable();
    if (!muteTimer_.isActive())
        session_->receive(bytes);
}

void SerialEndpoint::send(const QByteArray &bytes)
{
    if (!muteTimer_.isActive())
        terminal_.writeOrDrop(bytes);
}
