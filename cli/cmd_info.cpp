// info: what the board says about itself.
#include "commandrun.h"
#include "commands.h"

#include <QJsonObject>

namespace {

QList<QCommandLineOption> noOptions() { return {}; }

int runInfo(CommandRun &run)
{
    // run.board() opens the board for this command. Its card information was read on open, so only
    // the frame counter and connection state are asked here.
    Board &board = run.board();
    const BoardInfo &info = board.info();
    uint8_t frame = 0;
    // Unlike confirmAnswering, this passes a place for the frame number and uses the value,
    // throwing when the read fails.
    board.check(board.api().frameNumber(static_cast<int16_t>(board.comno()), &frame),
                QStringLiteral("cannot read the frame counter"));
    // Any nonzero answer counts as connected.
    const bool connected = board.api().isConnected(board.comno()) != 0;
    // Text shows unknown for a card type the table lacks, while JSON keeps the empty name.
    const QString cardName = info.cardName.isEmpty() ? QStringLiteral("unknown") : info.cardName;

    if (run.json()) {
        run.console().printJson({{"transport", transportName(board.target().transport)},
                                 {"board", board.target().shown},
                                 {"card_type", info.cardType},
                                 {"card_type_name", info.cardName},
                                 {"inputs", info.inputs},
                                 {"outputs", info.outputs},
                                 {"firmware", info.firmware},
                                 {"frame", frame},
                                 {"connected", connected},
                                 {"library", board.library().path},
                                 {"library_version", board.library().version}});
        return 0;
    }
    const QList<QPair<QString, QString>> rows{
        {"board", QStringLiteral("%1 %2").arg(transportName(board.target().transport), board.target().shown)},
        {"card type", QStringLiteral("%1 (%2)").arg(cardName).arg(info.cardType)},
        {"inputs", QString::number(info.inputs)},
        {"outputs", QString::number(info.outputs)},
        {"firmware", QString::number(info.firmware)},
        {"frame", QString::number(frame)},
        {"connected", connected ? QStringLiteral("yes") : QStringLiteral("no")},
        {"library", QStringLiteral("%1 (%2)").arg(board.library().path, board.library().version)},
    };
    for (const auto &row : rows)
        run.console().printLine(QStringLiteral("%1%2").arg(row.first + QLatin1Char(':'), -12).arg(row.second));
    return 0;
}

} // namespace

const Command infoCommand{
    "info",
    "card type, input and output counts, firmware, frame counter, connection state",
    "The counts come from the card type; an unknown type counts as 32 inputs and 32 outputs.",
    "",
    true,
    "text json",
    noOptions,
    runInfo,
};
