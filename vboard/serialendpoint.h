// A serial board: a pseudo-terminal, reachable under a symbolic link to its
// slave side. There is one client, whoever has the terminal open.
#pragma once

#include "endpoint.h"
#include "pseudoterminal.h"

#include <QSocketNotifier>
#include <QTimer>

#include <memory>

class SerialEndpoint : public Endpoint
{
    Q_OBJECT

public:
    SerialEndpoint(const QString &linkPath, const BoardProfile &profile, QObject *parent = nullptr);
    ~SerialEndpoint() override;

    bool start(QString *error) override;
    QString readyLine() const override;
    // Deaf and mute for a while: received bytes are ignored, nothing is sent.
    void suspend(int ms) override;

private:
    bool placeLink(QString *error);
    void removeLink();
    void readTerminal();
    void send(const QByteArray &bytes);

    QString linkPath_;
    PseudoTerminal terminal_;
    std::unique_ptr<QSocketNotifier> notifier_;
    ClientSession *session_ = nullptr;
    QTimer muteTimer_;
    bool linkPlaced_ = false;
};
