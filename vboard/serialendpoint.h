// A serial board: a pseudo-terminal, reachable under a symbolic link to its
// slave side and announced to the serial port lister. There is one client,
// whoever has the terminal open; the line runs at the board's baud rate.
#pragma once

#include "endpoint.h"
#include "pseudoterminal.h"
#include "serialline.h"

#include <QTimer>

class SerialEndpoint : public Endpoint
{
    Q_OBJECT

public:
    SerialEndpoint(const QString &linkPath, const BoardProfile &profile, const BoardSettings &settings,
                   QObject *parent = nullptr);
    ~SerialEndpoint() override;

    bool start(QString *error) override;
    QString readyLine() const override;
    QString id() const override { return "serial:" + linkPath_; }
    // PATH (as given or absolute) or serial:PATH.
    bool matches(const QString &target) const override;
    // Deaf and mute for a while: received bytes are ignored, nothing is sent.
    void suspend(int ms) override;
    // A terminal has no connections: the next count info requests (how an
    // open begins) get the result.
    void refuseOpens(int result, int count) override;
    void setBaud(int baud) override;
    Transport transport() const override { return Transport::Serial; }
    QStringList transportStatus() const override { return {QString("baud=%1").arg(line_.baud())}; }
    bool silenced() const override { return Endpoint::silenced() || muteTimer_.isActive(); }

private:
    bool placeLink(QString *error);
    void removeLink();
    void receive(const QByteArray &bytes);
    void fitQueueToLine();

    QString linkPath_;
    PseudoTerminal terminal_;
    SerialLine line_;
    ClientSession *session_ = nullptr;
    QTimer muteTimer_;
    bool linkPlaced_ = false;
    QString announcement_;
};
