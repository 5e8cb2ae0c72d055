// Everything one zirvo-vboard process serves: its endpoints, their input
// generators and the discovery responder; applies each command to every board.
#pragma once

#include "command.h"
#include "options.h"

#include <QList>
#include <QObject>

class DiscoveryResponder;
class Endpoint;
class NetEndpoint;

class BoardHost : public QObject
{
    Q_OBJECT

public:
    explicit BoardHost(const VboardOptions &options, QObject *parent = nullptr);

    // Starts every endpoint, printing a ready line for each; stops at the
    // first failure with a message on stderr.
    bool start();
    void apply(const Command &command);

signals:
    void quitRequested();

private:
    void createEndpoints();
    bool startDiscovery();
    void setInput(int line, bool level);

    VboardOptions options_;
    QList<Endpoint *> endpoints_;
    QList<NetEndpoint *> netEndpoints_;
    DiscoveryResponder *discovery_ = nullptr;
};
