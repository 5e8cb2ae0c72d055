/*
 * Collects found boards into a comma-joined list capped at maxListedBoards, counts any further
 * ones, and builds the operator's message from both.
 */
#include "portlist.h"

void addFoundBoard(PortListResult &result, const QString &entry)
{
    // With 25 boards found, 20 are named and unlisted ends at 5.
    if (result.listed >= maxListedBoards) {
        ++result.unlisted;
        return;
    }
    if (result.listed > 0)
        result.okPorts += QLatin1Char(',');
    result.okPorts += entry;
    ++result.listed;
}

QString foundBoardsText(const PortListResult &result)
{
    QString text = MainWindowTexts::tr("The board number of the ZIRVO card has been found:\n\r") + result.okPorts;
    if (result.unlisted > 0)
        text += QLatin1Char('\n') + MainWindowTexts::tr("%1 more were found.").arg(result.unlisted);
    return text;
}
