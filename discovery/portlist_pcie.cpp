// PCIe program: board numbers 0 to 15, probed through the board library.
#include "portlistbodies.h"

#include "zirvo_board.h"

QStringList allPcieBoardNumbers()
{
    QStringList numbers;
    for (int comno = 0; comno < ZIRVO_MAX_BOARDS; ++comno)
        numbers.append(QString::number(comno));
    return numbers;
}

PortListResult searchBoards(MainWindow &, const CancelFlag &cancelFlag)
{
    PortListResult result;
    for (int comno = 0; comno < ZIRVO_MAX_BOARDS; ++comno) {
        if (cancelFlag->load())
            break;
        const auto number = static_cast<uint16_t>(comno);
        if (iolb_board_open("PCIE", number) != 0)
            continue;
        iolb_board_close(number);
        result.ports.append(QString::number(comno));
    }
    result.okPorts = result.ports.join(QLatin1Char(','));
    return result;
}
