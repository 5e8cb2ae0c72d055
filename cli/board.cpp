/*
 * Holds one board opened through a loaded library's function table: the constructor opens it and
 * reads its firmware and card type, and the destructor clears any event registration before
 * closing it. Calls through api() take comno() as the board number, and check turns their result
 * codes into board failures. The require checks compare numbers from the user with the counts the
 * card type table supplied.
 */
#include "board.h"

#include "cardtype.h"
#include "failure.h"

#include <algorithm>

int BoardInfo::groups() const
{
    // Rounds the larger count up to whole groups and never goes below one. With groups of 8, 20
    // lines give (20 + 7) / 8 = 3, and a card with no lines still gives 1.
    return std::max(1, (std::max(inputs, outputs) + ZIRVO_GROUP_SIZE - 1) / ZIRVO_GROUP_SIZE);
}

Board::Board(const BoardLibrary &library, const Target &target) : library_(library), target_(target)
{
    const int32_t opened = api().open(target.port.constData(), target.comno);
    if (opened != ZIRVO_OK)
        throw Failure::board(
            QStringLiteral("cannot open the %1 board %2").arg(transportName(target.transport), target.shown), opened);
    uint8_t firmware = 0;
    uint8_t cardType = 0;
    const int32_t read = api().boardInfo(comno(), &firmware, &cardType);
    // The board is already open here, and a constructor that throws runs no destructor. So it is
    // closed by hand before the failure leaves.
    if (read != ZIRVO_OK) {
        api().close(comno());
        throw Failure::board(QStringLiteral("cannot read the board information"), read);
    }
    const CardType type = cardTypeOf(cardType);
    // The input and output counts come from the card type table, not from the board.
    info_ = {cardType, type.name, type.inputCount, type.outputCount, firmware};
}

Board::~Board()
{
    // The registration is cleared only when one was made, and always before the close.
    if (callbackSet_)
        api().setCallback(comno(), nullptr, nullptr);
    api().close(comno());
}

void Board::check(int32_t result, const QString &what) const
{
    if (result != ZIRVO_OK)
        throw Failure::board(what, result);
}

void Board::confirmAnswering(const QString &what) const
{
    // Only the result code matters here, so no place for the frame number is passed.
    check(api().frameNumber(static_cast<int16_t>(comno()), nullptr), what);
}

void Board::setCallback(ZIR_VO_CALLBACK callback, void *user)
{
    check(api().setCallback(comno(), callback, user), QStringLiteral("cannot register for board events"));
    // Registering a null callback clears the flag, so the destructor skips the reset. A failed
    // registration throws before the flag changes.
    callbackSet_ = callback != nullptr;
}

namespace {
// A count of 4 gives "0 to 3" and a count of 0 gives "none".
QString range(int count) { return count > 0 ? QStringLiteral("0 to %1").arg(count - 1) : QStringLiteral("none"); }
} // namespace

void Board::requireOutput(int line) const
{
    if (line >= info_.outputs)
        throw Failure::usage(QStringLiteral("output %1 is beyond the board (%2 outputs: %3)")
                                 .arg(line)
                                 .arg(info_.outputs)
                                 .arg(range(info_.outputs)));
}

void Board::requireLine(int line) const
{
    const int lines = std::max(info_.inputs, info_.outputs);
    if (line >= lines)
        throw Failure::usage(QStringLiteral("line %1 is beyond the board (%2 inputs, %3 outputs)")
                                 .arg(line)
                                 .arg(info_.inputs)
                                 .arg(info_.outputs));
}

void Board::requireLoopbackLine(int line) const
{
    const int lines = std::min(info_.inputs, info_.outputs);
    if (line >= lines)
        throw Failure::usage(
            QStringLiteral("line %1 has no input and output pair on the board (lines %2)").arg(line).arg(range(lines)));
}

void Board::requireGroup(int group) const
{
    if (group >= info_.groups())
        throw Failure::usage(
            QStringLiteral("group %1 is beyond the board (groups %2)").arg(group).arg(range(info_.groups())));
}
