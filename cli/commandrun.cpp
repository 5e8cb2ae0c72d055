/*
 * Holds what one command run needs and opens its board lazily. On its first call, board() builds a
 * Board from the target and the library that library() loads, and every later call returns that
 * same object.
 */
#include "commandrun.h"

#include "command.h"
#include "failure.h"
#include "interruption.h"

CommandRun::CommandRun(const Command &command, const QCommandLineParser &parser, Console &console, Format format,
                       std::optional<Target> target, const QString &libraryFile, const QString &programDir)
    : command_(command), parser_(parser), console_(console), format_(format), target_(std::move(target)),
      libraryFile_(libraryFile), programDir_(programDir)
{
}

CommandRun::~CommandRun() = default;

Interruption &CommandRun::interruption() const { return Interruption::instance(); }

Board &CommandRun::board()
{
    if (!board_) {
        // A command that never calls board() runs fine without a target; only the first call here
        // fails when none was given.
        if (!target_)
            throw Failure::usage(QStringLiteral("%1 needs a board: --net, --serial or --pcie").arg(command_.name));
        board_ = std::make_unique<Board>(library(target_->transport), *target_);
    }
    return *board_;
}

BoardLibrary CommandRun::library(Transport transport) const
{
    return loadBoardLibrary(transport, programDir_, libraryFile_);
}
