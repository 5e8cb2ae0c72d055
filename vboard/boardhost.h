// Everything one zirvo-vboard process serves: its endpoints, their input
// generators and the discovery responder; applies each command to the board
// it aims at, or to every board.
#pragma once

#include "command.h"
#include "options.h"

#include <QHash>
#include <QList>
#include <QObject>

class DiscoveryResponder;
class Endpoint;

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
    Endpoint *createEndpoint(const BoardSpec &spec);
    bool startDiscovery();
    QList<Endpoint *> targetsOf(const Command &command) const;
    void applyTo(Endpoint *endpoint, const Command &command);
    QString applyToDiscovery(Endpoint *endpoint, const Command &command);

    VboardOptions options_;
    QList<Endpoint *> endpoints_;
    QHash<const Endpoint *, int> discoveryIndex_;
    DiscoveryResponder *discovery_ = nullptr;
};
