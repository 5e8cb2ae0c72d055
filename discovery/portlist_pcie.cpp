// PCIe program: board numbers 0 to 15, probed through the board library.
#include "portlist.h"

#include "messagebox.h"
#include "zirvo_board.h"

namespace {
// Decimal entries "0" up to ZIRVO_MAX_BOARDS - 1. The immediate list and the refresh both use
// them, and the search names found boards in the same form.
QStringList allBoardNumbers()
{
    QStringList numbers;
    for (int comno = 0; comno < ZIRVO_MAX_BOARDS; ++comno)
        numbers.append(QString::number(comno));
    return numbers;
}
} // namespace

// Nothing to wait for: every board number is offered without probing.
std::optional<QStringList> immediatePortList() { return allBoardNumbers(); }

// The caption is empty: immediatePortList always returns a list here, so a refresh never needs a
// background run.
QString refreshCaption() { return QString(); }

PortListResult refreshPorts(BoardNumbers &, const CancelFlag &) { return {allBoardNumbers(), QString(), QString()}; }

PortListResult searchBoards(BoardNumbers &, const CancelFlag &cancelFlag)
{
    PortListResult result;
    for (int comno = 0; comno < ZIRVO_MAX_BOARDS; ++comno) {
        // The flag is checked before each board number, so a cancelled search keeps the boards it
        // has already probed.
        if (cancelFlag->load())
            break;
        const auto number = static_cast<uint16_t>(comno);
        // A number counts as a board only when opening it as "PCIE" returns 0. It is closed again
        // at once so that the user's own Open can take it.
        if (iolb_board_open("PCIE", number) != 0)
            continue;
        iolb_board_close(number);
        result.ports.append(QString::number(comno));
        addFoundBoard(result, QString::number(comno));
    }
    return result;
}

// An empty search is reported as information, not as an error, and a PCIe search has no failure to
// show.
void showSearchOutcome(const PortListResult &result)
{
    if (!result.okPorts.isEmpty())
        showInformation(MainWindowTexts::tr("Information"), foundBoardsText(result));
    else
        showInformation(MainWindowTexts::tr("Information"), MainWindowTexts::tr("ZIRVO card not found!"));
}
