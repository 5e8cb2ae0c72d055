/*
 * Builds one Endpoint per board spec in the options, starts them in order and routes parsed
 * commands to them. start prints each endpoint's ready line and attaches an InputGenerator
 * parented to the endpoint, then optionally starts the discovery responder, which registers only
 * network boards and records their index in discoveryIndex_. apply handles quit and the
 * discovery-off case itself, picks the targets (every board when the command names none) and hands
 * each one to applyTo, which separates host commands from board commands.
 */
#include "boardhost.h"

#include "boardcommands.h"
#include "boardstatus.h"
#include "discoveryprotocol.h"
#include "discoveryresponder.h"
#include "inputgenerator.h"
#include "netendpoint.h"
#include "output.h"
#include "pcieendpoint.h"
#include "serialendpoint.h"
#include "zirvo_board.h"

namespace {

// Pulse generators a board runs at once: PCIe boards have more, and only
// network and serial boards need a firmware that knows them.
BoardProfile profileOf(const BoardSpec &spec)
{
    const bool pcie = spec.transport == Transport::Pcie;
    return boardProfile(spec.settings.cardType, spec.settings.firmware,
                        pcie ? ZIRVO_MAX_PULSERS_PCIE : ZIRVO_MAX_PULSERS, !pcie, spec.settings.loopback);
}

bool isDiscoveryCommand(Command::Kind kind)
{
    // The commands that change a board's discovery script rather than the board itself.
    switch (kind) {
    case Command::DiscoveryReply:
    case Command::DiscoveryMalformed:
    case Command::DiscoveryDuplicate:
    case Command::DiscoveryDelay:
    case Command::DiscoveryOff:
    case Command::DiscoveryOn: return true;
    default: return false;
    }
}

} // namespace

BoardHost::BoardHost(const VboardOptions &options, QObject *parent) : QObject(parent), options_(options)
{
    createEndpoints();
}

void BoardHost::createEndpoints()
{
    // Endpoints keep option order, which is also the order of their ready lines and of broadcast
    // targets.
    for (const BoardSpec &spec : qAsConst(options_.boards))
        endpoints_.append(createEndpoint(spec));
}

Endpoint *BoardHost::createEndpoint(const BoardSpec &spec)
{
    // Pcie breaks out so the return after the switch also covers any value outside the
    // enumerators.
    switch (spec.transport) {
    case Transport::Net: return new NetEndpoint(spec.net, profileOf(spec), spec.settings, this);
    case Transport::Serial: return new SerialEndpoint(spec.serialPath, profileOf(spec), spec.settings, this);
    case Transport::Pcie: break;
    }
    return new PcieEndpoint(spec.pcie, profileOf(spec), spec.settings, this);
}

bool BoardHost::start()
{
    for (Endpoint *endpoint : qAsConst(endpoints_)) {
        QString error;
        if (!endpoint->start(&error)) {
            printError(error);
            return false;
        }
        // Printed right after each endpoint starts, so ready lines come out in spec order; an
        // endpoint that fails stops the loop before later ones start.
        printLine(endpoint->readyLine());
        const BoardSettings &settings = endpoint->settings();
        // Parented to the endpoint, which therefore owns it; it drives the board's lines with the
        // configured pattern and rate.
        auto *generator = new InputGenerator(&endpoint->board().lines(), settings.inputs, settings.rateHz, endpoint);
        generator->start();
    }
    // Discovery starts only after every endpoint started and only when the option asks for it.
    return !options_.discovery || startDiscovery();
}

bool BoardHost::startDiscovery()
{
    discovery_ = new DiscoveryResponder(this);
    for (const Endpoint *endpoint : qAsConst(endpoints_)) {
        if (const auto *net = qobject_cast<const NetEndpoint *>(endpoint)) {
            // The index returned by addBoard is what applyToDiscovery later uses to reach this
            // board's script; the name is "ZV-" followed by host and port.
            discoveryIndex_.insert(endpoint,
                                   discovery_->addBoard("ZV-" + net->hostAndPort(), net->addressText(), &net->board()));
        }
    }
    QString error;
    if (!discovery_->start(&error)) {
        printError(error);
        return false;
    }
    // Printed only once the responder has started.
    printLine(QString("ready discovery %1").arg(discovery::port));
    return true;
}

void BoardHost::apply(const Command &command)
{
    if (command.kind == Command::Quit) {
        emit quitRequested();
        return;
    }
    // Discovery commands are refused as a whole when discovery never started, so applyToDiscovery
    // can rely on discovery_ being set.
    if (isDiscoveryCommand(command.kind) && !discovery_) {
        printError("discovery is off (start with --discovery)");
        return;
    }
    const QList<Endpoint *> targets = targetsOf(command);
    // With no target the list is every board, so this fires for a target nothing matched, or when
    // there are no boards at all.
    if (targets.isEmpty())
        printError(QString("no board @%1").arg(command.target));
    for (Endpoint *endpoint : targets)
        applyTo(endpoint, command);
}

QList<Endpoint *> BoardHost::targetsOf(const Command &command) const
{
    if (command.target.isEmpty())
        return endpoints_;
    QList<Endpoint *> targets;
    for (Endpoint *endpoint : endpoints_) {
        if (endpoint->matches(command.target))
            targets.append(endpoint);
    }
    return targets;
}

// A command for every board passes over the boards it means nothing to; one
// aimed at such a board is an error.
void BoardHost::applyTo(Endpoint *endpoint, const Command &command)
{
    // A named target makes a command that does not apply reach applyBoardCommand and report an
    // error, instead of being skipped.
    const bool aimed = !command.target.isEmpty();
    QString error;
    // Status and Log are handled here for any transport and never produce an error.
    if (command.kind == Command::Status)
        printLine(statusLine(*endpoint));
    else if (command.kind == Command::Log)
        endpoint->setLogging(command.value(0) != 0);
    else if (isDiscoveryCommand(command.kind))
        error = applyToDiscovery(endpoint, command);
    else if (aimed || commandAppliesTo(*endpoint, command))
        error = applyBoardCommand(*endpoint, command);
    if (!error.isEmpty())
        printError(QString("%1: %2").arg(endpoint->id(), error));
}

QString BoardHost::applyToDiscovery(Endpoint *endpoint, const Command &command)
{
    // Non-network boards have no index: skipped silently for a broadcast, an error when aimed at
    // directly.
    if (!discoveryIndex_.contains(endpoint))
        return command.target.isEmpty() ? QString() : QString("only network boards answer discovery");
    DiscoveryScript &script = discovery_->script(discoveryIndex_.value(endpoint));
    switch (command.kind) {
    case Command::DiscoveryReply:
        // A reply text and a malformed reply exclude each other, so each one clears the other.
        script.text = command.text.toUtf8();
        script.malformed = false;
        break;
    case Command::DiscoveryMalformed:
        script.malformed = true;
        script.text.clear();
        break;
    case Command::DiscoveryDuplicate: script.copies = command.value(0); break;
    case Command::DiscoveryDelay: script.delayMs = command.value(0); break;
    case Command::DiscoveryOff: script.silent = true; break;
    // Restores every script field to its default, undoing off, delay, copies and custom text at
    // once.
    case Command::DiscoveryOn: script = DiscoveryScript(); break;
    default: break;
    }
    return {};
}
