/*
 * Maps each board command kind to the transports it is valid for and to the action that carries it
 * out on an Endpoint. kBoardCommands is the single table: boardCommandOf finds a row by linear
 * search, transportBit turns the endpoint's transport into a bit tested against the row's mask,
 * and applyBoardCommand runs the action only after that test passes. Actions return an error text,
 * empty on success.
 */
#include "boardcommands.h"

#include "command.h"
#include "endpoint.h"

#include <functional>

namespace {

using Action = std::function<QString(Endpoint &, const Command &)>;

// Bit flags, so one row can name several transports; Listening is Net and Pcie together.
enum Transports { Net = 1, Serial = 2, Pcie = 4, Listening = Net | Pcie, Any = Net | Serial | Pcie };

// One row per command kind; a kind missing from the table applies to no transport.
struct BoardCommand {
    Command::Kind kind;
    int transports;
    Action action;
};

// Wraps an action that cannot fail.
template <typename Do>
Action always(Do action)
{
    // The action is captured by value, and the wrapper reports success with an empty string.
    return [action](Endpoint &endpoint, const Command &command) {
        action(endpoint, command);
        return QString();
    };
}

// Only the upper bound gets an error naming the board's count; a negative line passes here and
// BoardLines::setInput ignores it.
QString setInput(Endpoint &endpoint, const Command &command)
{
    BoardLines &lines = endpoint.board().lines();
    const int line = command.value(0);
    if (line >= lines.inputCount())
        return QString("input line %1 does not exist (the board has %2)").arg(line).arg(lines.inputCount());
    // Any non-zero second value sets the line high.
    lines.setInput(line, command.value(1) != 0);
    return {};
}

// Drop takes seconds and multiplies by 1000 for suspend; RefuseOpenOff calls refuseOpens with both
// values 0, and FailOff clears all request faults at once.
const BoardCommand kBoardCommands[] = {
    {Command::Input, Any, setInput},
    {Command::Drop, Any, always([](Endpoint &e, const Command &c) { e.suspend(c.value(0) * 1000); })},
    {Command::Slow, Any, always([](Endpoint &e, const Command &c) { e.setAnswerDelay(c.value(0)); })},
    {Command::Garbage, Any, always([](Endpoint &e, const Command &c) { e.sendGarbage(c.value(0)); })},
    {Command::Cut, Any, always([](Endpoint &e, const Command &) { e.sendCutFrame(); })},
    {Command::Mute, Any, always([](Endpoint &e, const Command &) { e.setMuted(true); })},
    {Command::Unmute, Any, always([](Endpoint &e, const Command &) { e.setMuted(false); })},
    {Command::Reset, Any, always([](Endpoint &e, const Command &) { e.reset(); })},
    {Command::Identity, Any, always([](Endpoint &e, const Command &c) { e.setIdentity(c.value(0), c.value(1)); })},
    {Command::Fail, Any,
     always([](Endpoint &e, const Command &c) { e.requestFaults().add(c.value(0), c.value(1), c.value(2)); })},
    {Command::FailOff, Any, always([](Endpoint &e, const Command &) { e.requestFaults().clear(); })},
    {Command::RefuseOpen, Any, always([](Endpoint &e, const Command &c) { e.refuseOpens(c.value(0), c.value(1)); })},
    {Command::RefuseOpenOff, Any, always([](Endpoint &e, const Command &) { e.refuseOpens(0, 0); })},
    {Command::Exclusive, Listening, always([](Endpoint &e, const Command &c) { e.setExclusive(c.value(0) != 0); })},
    {Command::Lose, Any, always([](Endpoint &e, const Command &c) { e.eventFaults().lose(c.value(0)); })},
    {Command::Duplicate, Any, always([](Endpoint &e, const Command &c) { e.eventFaults().duplicate(c.value(0)); })},
    {Command::Swap, Any, always([](Endpoint &e, const Command &) { e.eventFaults().swapNextTwo(); })},
    {Command::FrameJump, Any, always([](Endpoint &e, const Command &c) { e.board().lines().skipFrames(c.value(0)); })},
    {Command::Latency, Any, always([](Endpoint &e, const Command &c) { e.setLatency(c.value(0), c.value(1)); })},
    {Command::Baud, Serial, always([](Endpoint &e, const Command &c) { e.setBaud(c.value(0)); })},
};

const BoardCommand *boardCommandOf(Command::Kind kind)
{
    // Linear search; if a kind appeared twice, the first row would win.
    for (const BoardCommand &command : kBoardCommands) {
        if (command.kind == kind)
            return &command;
    }
    return nullptr;
}

int transportBit(Transport transport)
{
    switch (transport) {
    case Transport::Net: return Net;
    case Transport::Serial: return Serial;
    case Transport::Pcie: return Pcie;
    }
    // Reached only for a value outside the enumerators; 0 matches no mask, so such an endpoint
    // accepts no board command.
    return 0;
}

} // namespace

bool commandAppliesTo(const Endpoint &endpoint, const Command &command)
{
    const BoardCommand *boardCommand = boardCommandOf(command.kind);
    // A missing row and a zero AND both mean the command does not apply.
    return boardCommand && (boardCommand->transports & transportBit(endpoint.transport()));
}

QString applyBoardCommand(Endpoint &endpoint, const Command &command)
{
    // Checked again here so that callers skipping commandAppliesTo still get the transport error;
    // after it, boardCommandOf cannot return null.
    if (!commandAppliesTo(endpoint, command))
        return QString("the command does not apply to %1").arg(endpoint.id());
    return boardCommandOf(command.kind)->action(endpoint, command);
}
