// Serial program: the system's serial ports, probed through the board library.
#include "portlist.h"

#include "boardnumbers.h"
#include "messagebox.h"
#include "serialports.h"
#include "zirvo_board.h"

namespace {
// A busy port counts only when this program holds it: then its board number answers.
bool openInThisProgram(int comno) { return iolb_board_getcurframeno(static_cast<int16_t>(comno), nullptr) == 0; }

// Opens and closes the board right away; the port stays free for the user's Open.
// The board number is held for this probe only.
bool answersProbe(BoardNumbers &numbers, const QString &name)
{
    const int comno = numbers.take(name);
    if (comno < 0)
        return false; // every number belongs to an open board
    const auto number = static_cast<uint16_t>(comno);
    const bool answered = iolb_board_open(name.toUtf8().constData(), number) == 0;
    if (answered)
        iolb_board_close(number);
    numbers.release(name);
    return answered;
}

// Whether a port's board is open in a tab of this program.
bool openHere(const BoardNumbers &numbers, const QString &name)
{
    const int comno = numbers.numberOf(name);
    return comno >= 0 && openInThisProgram(comno);
}
} // namespace

std::optional<QStringList> immediatePortList() { return std::nullopt; }

QString refreshCaption() { return MainWindowTexts::tr("Searching for serial ports..."); }

PortListResult refreshPorts(BoardNumbers &numbers, const CancelFlag &cancelFlag)
{
    PortListResult result;
    for (const SerialPortEntry &port : availableSerialPorts()) {
        if (cancelFlag->load())
            break;
        if (!port.busy || openHere(numbers, port.name))
            result.ports.append(port.name);
    }
    return result;
}

PortListResult searchBoards(BoardNumbers &numbers, const CancelFlag &cancelFlag)
{
    PortListResult result;
    for (const SerialPortEntry &port : availableSerialPorts()) {
        if (cancelFlag->load())
            break;
        // A port open here is not probed: its board already answers to its number.
        const bool held = numbers.numberOf(port.name) >= 0;
        const bool found = held ? openHere(numbers, port.name) : !port.busy && answersProbe(numbers, port.name);
        if (found) {
            result.ports.append(port.name);
            addFoundBoard(result, port.name);
        }
    }
    return result;
}

void showSearchOutcome(const PortListResult &result)
{
    if (!result.okPorts.isEmpty())
        showInformation(MainWindowTexts::tr("Information"), foundBoardsText(result));
    else
        showCritical(MainWindowTexts::tr("Error"), MainWindowTexts::tr("ZIRVO card not found!"));
}
