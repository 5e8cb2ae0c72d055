// What a running command works with: its parsed command line, the console,
// and the board of --net, --serial or --pcie, opened on first use.
#pragma once

#include "board.h"
#include "console.h"
#include "target.h"

#include <QCommandLineParser>

#include <memory>
#include <optional>

struct Command;
class Interruption;

class CommandRun
{
public:
    CommandRun(const Command &command, const QCommandLineParser &parser, Console &console, Format format,
               std::optional<Target> target, const QString &libraryFile, const QString &programDir);
    ~CommandRun();

    const Command &command() const { return command_; }
    QStringList arguments() const { return parser_.positionalArguments(); }
    bool isSet(const QString &option) const { return parser_.isSet(option); }
    QString value(const QString &option) const { return parser_.value(option); }

    Console &console() { return console_; }
    Format format() const { return format_; }
    bool json() const { return format_ == Format::Json; }
    Interruption &interruption() const;
    // For commands that run until told (watch, loop): a signal ends them
    // normally, not with the exit code of an interruption.
    void endOnInterruption() { interruptionIsTheEnd_ = true; }
    bool interruptionIsTheEnd() const { return interruptionIsTheEnd_; }

    // Opens the board on the first call; throws a board or system failure.
    Board &board();
    // The transport's board library, or the one --library names.
    BoardLibrary library(Transport transport) const;

private:
    const Command &command_;
    const QCommandLineParser &parser_;
    Console &console_;
    Format format_;
    std::optional<Target> target_;
    QString libraryFile_;
    QString programDir_;
    std::unique_ptr<Board> board_;
    bool interruptionIsTheEnd_ = false;
};
