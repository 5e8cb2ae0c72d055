// Serial program: the system's serial ports, probed through the board library.
#include "portlist.h"

#include "boardnumbers.h"
#include "messagebox.h"
#include "serialports.h"
#include "zirvo_board.h"


namespace {
// A busy port counts only when this program holds it: then its board number answers.
bool openInThisProgram(int comno)
{
    return iolb_board_getcurframeno(static_cast<int16_t>(comno), nullptr) == 0;
}

// Opens and closes the board right away; the port stays free for the user's Open.
bool answersProbe(const QString &name, int comno)
{
    const auto number = static_cast<uint16_t>(comno);
    if (iolb_board_open(name.toUtf8().constData(), number) != 0)
        return false;
    iolb_board_close(number);
    return true;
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
        const int comno = numbers.numberFor(port.name);
        if (!port.busy || openInThisProgram(comno))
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
        const int comno = numbers.numberFor(port.name);
        const bool found = port.busy ? openInThisProgram(comno) : answersProbe(port.name, comno);
        if (found)
            result.ports.append(port.name);
    }
    result.okPorts = result.ports.join(QLatin1Char(','));
    return result;
}

void showSearchOutcome(const PortListResult &result)
{
    if (!result.okPorts.isEmpty())
        showInformation(MainWindowTexts::tr("Information"),
                        MainWindowTexts::tr("The board number of the ZIRVO card has been found:\n\r") + result.okPorts);
    else
        showCritical(MainWindowTexts::tr("Error"), MainWindowTexts::tr("ZIRVO card not found!"));
}
