#include "boardhost.h"

#include "discoveryprotocol.h"
#include "discoveryresponder.h"
#include "inputgenerator.h"
#include "netendpoint.h"
#include "pcieendpoint.h"
#include "serialendpoint.h"
#include "zirvo_board.h"

#include <QTextStream>

namespace {

// Pulse generators a board runs at once: PCIe boards have more.
constexpr int kStreamPulsers = ZIRVO_MAX_PULSERS;
constexpr int kPciePulsers = ZIRVO_MAX_PULSERS_PCIE;

void printLine(const QString &line)
{
    QTextStream out(stdout);
    out << line << '\n';
    out.flush();
}

void printError(const QString &message)
{
    QTextStream(stderr) << "zirvo-vboard: " << message << '\n';
}

} // namespace

BoardHost::BoardHost(const VboardOptions &options, QObject *parent) : QObject(parent), options_(options)
{
    createEndpoints();
}

void BoardHost::createEndpoints()
{
    const auto profile = [this](int maxPulsers) {
        return boardProfile(options_.cardType, options_.firmware, maxPulsers, options_.loopback);
    };
    for (const NetAddress &address : qAsConst(options_.net)) {
        auto *endpoint = new NetEndpoint(address, profile(kStreamPulsers), this);
        netEndpoints_.append(endpoint);
        endpoints_.append(endpoint);
    }
    for (const QString &path : qAsConst(options_.serial))
        endpoints_.append(new SerialEndpoint(path, profile(kStreamPulsers), this));
    for (int board : qAsConst(options_.pcie))
        endpoints_.append(new PcieEndpoint(board, profile(kPciePulsers), this));
}

bool BoardHost::start()
{
    for (Endpoint *endpoint : qAsConst(endpoints_)) {
        QString error;
        if (!endpoint->start(&error)) {
            printError(error);
            return false;
        }
        printLine(endpoint->readyLine());
        auto *generator = new InputGenerator(&endpoint->board().lines(), options_.inputs, options_.rateHz, endpoint);
        generator->start();
    }
    return !options_.discovery || startDiscovery();
}

bool BoardHost::startDiscovery()
{
    discovery_ = new DiscoveryResponder(this);
    for (NetEndpoint *endpoint : qAsConst(netEndpoints_)) {
        discovery_->addBoard("ZV-" + endpoint->hostAndPort(), endpoint->addressText(),
                             cardTypeName(options_.cardType), options_.firmware);
    }
    QString error;
    if (!discovery_->start(&error)) {
        printError(error);
        return false;
    }
    printLine(QString("ready discovery %1").arg(discovery::port));
    return true;
}

void BoardHost::apply(const Command &command)
{
    for (Endpoint *endpoint : qAsConst(endpoints_)) {
        switch (command.kind) {
        case Command::Drop: endpoint->suspend(command.first * 1000); break;
        case Command::Slow: endpoint->setAnswerDelay(command.first); break;
        case Command::Garbage: endpoint->sendGarbage(command.first); break;
        case Command::Cut: endpoint->sendCutFrame(); break;
        default: break;
        }
    }
    if (command.kind == Command::Input)
        setInput(command.first, command.second != 0);
    else if (command.kind == Command::Quit)
        emit quitRequested();
}

void BoardHost::setInput(int line, bool level)
{
    for (Endpoint *endpoint : qAsConst(endpoints_)) {
        BoardLines &lines = endpoint->board().lines();
        if (line >= lines.inputCount()) {
            printError(QString("input line %1 does not exist (the board has %2)").arg(line).arg(lines.inputCount()));
            return;
        }
        lines.setInput(line, level);
    }
}
